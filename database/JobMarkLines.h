#pragma once

// The lines of a job's mark "<database>.job" (InterruptedJob.h) as the
// recovery reads them back. The mark is a file beside the database that
// anyone who can write the database's folder can write, so its paths are
// outside bytes: only the database's own companion files are taken from it,
// the names its jobs give their working files ("<database>.restoring",
// "<database>.upgrading", ...) and the second names of its original
// ("<stem>.copy1.fdb"). Any other path, in another folder, through "..", the
// database file itself, is left out, so a forged mark deletes nothing else.

#include "shared/Export.h"

#include <string>
#include <vector>

namespace clyrdb {

struct JobMarkLines {
    std::vector<std::string> work;   // working files of the job, to be removed
    std::vector<std::string> asides; // second names the job gave the database's original
};

// True when `path` names a companion file of the database file `database`:
// a file directly in the database's folder, written as the database's path
// writes its folder, whose name begins with the database's name up to its
// last "." and a "." (all of the name when it has no "."), and that is not
// the database itself.
CLY_EXPORT bool IsDatabaseCompanion(const std::string& path, const std::string& database);

// The "work" and "aside" lines of the mark text `text` of `database` whose
// paths are its companion files, in their order; every other line is left out.
CLY_EXPORT JobMarkLines ReadJobMarkLines(const std::string& text, const std::string& database);

} // namespace clyrdb
