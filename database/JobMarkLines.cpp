/*
 * Builds the names of a job's files from the database path, and reads a mark's text by rebuilding
 * those names and comparing. The checks call the same builders that give the names, so a changed
 * suffix changes both together. Paths are compared as text without looking at the disk, so another
 * spelling of the same file does not match.
 */
#include "database/JobMarkLines.h"

#include <cstddef>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace clyrdb {

namespace {

// The kind of the second name the upgrade gives the original.
constexpr const char* kUpgradeAsideKind = "copy";

} // namespace

std::string RestoreWorkingName(const std::string& database) { return database + ".restoring"; }

std::string UpgradeWorkingName(const std::string& database) { return database + ".upgrading"; }

std::string UpgradeResultName(const std::string& database) { return database + ".upgraded"; }

std::string CreationName(const std::string& file) { return file + ".creating"; }

std::string SetAsideFileName(const std::string& database, const char* kind, int number) {
    const fs::path file(database);
    // Only the last extension is dropped: "/data/clinic.old.fdb" gives
    // "/data/clinic.old.copy1.fdb".
    return (file.parent_path() / file.stem()).string() + "." + kind + std::to_string(number) + ".fdb";
}

bool IsJobWorkingFile(const std::string& path, const std::string& database) {
    // An empty database would otherwise match bare names such as ".restoring".
    if (database.empty())
        return false;
    for (const std::string& name : {RestoreWorkingName(database), UpgradeWorkingName(database),
                                    UpgradeResultName(database), CreationName(UpgradeResultName(database))})
        if (path == name)
            return true;
    return false;
}

bool IsSetAsideOriginal(const std::string& path, const std::string& database) {
    if (database.empty())
        return false;
    // The number is the only part that varies: read it where the name of
    // number 1 has its "1", then compare the whole name.
    const std::string first = SetAsideFileName(database, kUpgradeAsideKind, 1);
    // For "/data/clinic.fdb" the first name has 22 characters, so `at` is 17, the index of its
    // "1".
    const std::size_t at = first.size() - std::string("1.fdb").size();
    // The size test comes first, as it keeps path[at] in range; a leading 0 is refused.
    if (path.size() <= at || path.compare(0, at, first, 0, at) != 0 || path[at] < '1' || path[at] > '9')
        return false;
    int number = 0;
    std::size_t end = at;
    // Nine digits at most keep `number` within a 32-bit int.
    for (; end < path.size() && end - at < 9 && path[end] >= '0' && path[end] <= '9'; ++end)
        number = number * 10 + (path[end] - '0');
    // Rebuilding the name refuses leftovers: "copy12x.fdb" reads as 12 but differs from
    // "copy12.fdb", and so does a tenth digit.
    return path == SetAsideFileName(database, kUpgradeAsideKind, number);
}

JobMarkLines ReadJobMarkLines(const std::string& text, const std::string& database) {
    JobMarkLines lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // Splitting at the first space keeps later spaces in the path.
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string kind = line.substr(0, space);
        std::string path = line.substr(space + 1);
        if (kind == "work" && IsJobWorkingFile(path, database))
            lines.work.push_back(std::move(path));
        else if (kind == "aside" && IsSetAsideOriginal(path, database))
            lines.asides.push_back(std::move(path));
    }
    return lines;
}

} // namespace clyrdb
