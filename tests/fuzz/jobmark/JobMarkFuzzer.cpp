// A job's mark of any bytes, as anyone who can write the database's folder
// may leave it: every path the recovery is given to delete is one of the
// database's four working files, and every path it is given to bring online
// or unlink as a second name is "<stem>.copy<n>.fdb" beside it; never
// another file of the folder, the database itself, a file elsewhere or a
// path through "..".

#include "database/JobMarkLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckWork(const std::vector<std::string>& paths, const std::string& database) {
    for (const std::string& path : paths) {
        bool known = false;
        for (const char* suffix : {".restoring", ".upgrading", ".upgraded", ".upgraded.creating"})
            known = known || path == database + suffix;
        Check(known);
    }
}

void CheckAsides(const std::vector<std::string>& paths, const std::string& folder, const std::string& stem) {
    const std::string head = folder + stem + ".copy";
    for (const std::string& path : paths) {
        Check(path.size() > head.size() + 4 && path.compare(0, head.size(), head) == 0);
        Check(path.compare(path.size() - 4, 4, ".fdb") == 0);
        const std::string number = path.substr(head.size(), path.size() - head.size() - 4);
        Check(!number.empty() && number[0] != '0' && number.find_first_not_of("0123456789") == std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const clyrdb::JobMarkLines absolute = clyrdb::ReadJobMarkLines(text, "/srv/calyra/patients.fdb");
    CheckWork(absolute.work, "/srv/calyra/patients.fdb");
    CheckAsides(absolute.asides, "/srv/calyra/", "patients");
    // A database named relative to the working folder.
    const clyrdb::JobMarkLines relative = clyrdb::ReadJobMarkLines(text, "patients.fdb");
    CheckWork(relative.work, "patients.fdb");
    CheckAsides(relative.asides, "", "patients");
    return 0;
}
