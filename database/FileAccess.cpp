/*
 * Carries the group and the permission bits of one file over to another that is to take its place.
 * Both files are examined first, then the group is changed and the mode last, each only where the
 * two differ.
 */
#include "database/FileAccess.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clyrdb {

namespace {

std::string GroupName(gid_t gid) {
    // getgrgid returns null for a group without an entry, and the bare number then stands in, so
    // group 1005 reads as "1005".
    if (const group* entry = getgrgid(gid)) {
        return entry->gr_name;
    }
    return std::to_string(gid);
}

} // namespace

std::optional<std::string> KeepFileAccess(const std::string& original, const std::string& replacement) {
    struct stat from {};
    struct stat to {};
    if (stat(original.c_str(), &from) != 0) {
        return std::nullopt;
    }
    if (stat(replacement.c_str(), &to) != 0) {
        return "the new file " + replacement + " cannot be examined (" + std::strerror(errno) + ")";
    }
    // Only a file's owner or root may change its mode, so for another user's file neither change
    // is tried.
    if (to.st_uid != geteuid() && geteuid() != 0) {
        return std::nullopt;
    }
    // The group first: changing it may clear the set-group-id bit.
    if (to.st_gid != from.st_gid && chown(replacement.c_str(), static_cast<uid_t>(-1), from.st_gid) != 0) {
        // The reason is read before the group's name: looking the name up
        // may change errno.
        const std::string reason = std::strerror(errno);
        const std::string group = GroupName(from.st_gid);
        return "the database belongs to the group \"" + group + "\", which cannot be given to the new file (" +
               reason + "): the users and the automatic backup that use the database through " +
               "that group would lose it. Only a member of the group \"" + group +
               "\" (or an administrator) can do this";
    }
    // The mask leaves out the file type: 0100660 becomes 0660.
    if ((to.st_mode & 07777) != (from.st_mode & 07777) && chmod(replacement.c_str(), from.st_mode & 07777) != 0) {
        return "the database's permissions cannot be given to the new file (" + std::string(std::strerror(errno)) +
               ")";
    }
    return std::nullopt;
}

} // namespace clyrdb
