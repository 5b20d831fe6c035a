#pragma once

// The working files the program's jobs make beside a database file, and the
// lines of a job's mark "<database>.job" (InterruptedJob.h) as the recovery
// reads them back. The mark is a file beside the database that anyone who
// can write the database's folder can write, so its paths are outside
// bytes: a "work" line is taken only when it names one of the working files
// named here for that database, an "aside" line only when it names a second
// name of the original that the upgrade gives it ("<stem>.copy<n>.fdb").
// Every other path (another file of the folder, whatever its name begins
// with, a file elsewhere, a path through "..", the database itself) is left
// out, so a forged mark deletes nothing else.

#include "shared/Export.h"

#include <string>
#include <vector>

namespace clyrdb {

// "<database>.restoring": a restore's result until it replaces the database.
CLY_EXPORT std::string RestoreWorkingName(const std::string& database);
// "<database>.upgrading": the upgrade's working copy of the original.
CLY_EXPORT std::string UpgradeWorkingName(const std::string& database);
// "<database>.upgraded": the upgraded database until it replaces the original.
CLY_EXPORT std::string UpgradeResultName(const std::string& database);
// "<file>.creating": a new database file while it is made; it is renamed to
// `file` only once complete.
CLY_EXPORT std::string CreationName(const std::string& file);
// "<folder>/<stem>.<kind><number>.fdb": the set-aside name number `number`
// of the database file `database` ("/data/clinic.fdb", "copy", 1 gives
// "/data/clinic.copy1.fdb").
CLY_EXPORT std::string SetAsideFileName(const std::string& database, const char* kind, int number);

struct JobMarkLines {
    std::vector<std::string> work;   // working files of the job, to be removed
    std::vector<std::string> asides; // second names the job gave the database's original
};

// True when `path` is, as written, one of the working files the program's
// jobs make for the database file `database` (the four names above: the
// restore's, the upgrade's copy and result, and the result's creation name).
CLY_EXPORT bool IsJobWorkingFile(const std::string& path, const std::string& database);
// True when `path` is, as written, a second name the upgrade gives the
// original of `database`: SetAsideFileName(database, "copy", n) for an n of
// 1 or more.
CLY_EXPORT bool IsSetAsideOriginal(const std::string& path, const std::string& database);

// The "work" and "aside" lines of the mark text `text` of `database` whose
// paths are those files, in their order; every other line is left out.
CLY_EXPORT JobMarkLines ReadJobMarkLines(const std::string& text, const std::string& database);

} // namespace clyrdb
