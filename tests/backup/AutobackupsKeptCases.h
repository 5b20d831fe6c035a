#pragma once

// The numbers of automatic backups to keep that the database wizard and
// the backup manager both accept or both refuse: the two tests run this one
// table, so the two programs cannot drift apart again.

#include <string>
#include <vector>

namespace backuptest {

struct AutobackupsKeptCase {
    std::string text;
    bool accepted;
};

inline const std::vector<AutobackupsKeptCase>& AutobackupsKeptCases() {
    static const std::vector<AutobackupsKeptCase> cases = {
        {"0", true}, // keeps every backup
        {"1", true},
        {"42", true},
        {"99", true},
        {"100", false},
        {"999", false},
        {"-1", false},
    };
    return cases;
}

} // namespace backuptest
