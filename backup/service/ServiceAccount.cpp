/*
 * Reads the service's user and groups from the text of a systemd unit, creates the user and main
 * group where they are missing, and hands the machine settings to them. AccountCommands only
 * builds argument lists; EnsureServiceAccount finds out what exists and runs them through the
 * caller's CommandRunner. HandMachineSettingsToAccount looks up the numeric ids, so the account
 * must have been created before it is called.
 */
#include "backup/service/ServiceAccount.h"

#include "backup/MachineSettings.h"
#include "backup/service/BackupLog.h"
#include "backup/service/CalyraBackupUnit.h"

#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace calyrabackup {

namespace {

bool GroupExists(const std::string& group) {
    return getgrnam(group.c_str()) != nullptr;
}

bool UserExists(const std::string& user) {
    return getpwnam(user.c_str()) != nullptr;
}

// The first of the system's places that holds `name`; the bare name (looked
// up on PATH) when none does.
std::string SystemProgram(const std::string& name) {
    // The sbin folders are often not on an ordinary user's PATH, so full paths are tried before
    // the bare name.
    for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        const std::string path = folder + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return name;
}

// The shell of an account nobody logs in to.
std::string NoLoginShell() {
    const std::string nologin = SystemProgram("nologin");
    // A slash tells a program that was found from the bare name SystemProgram falls back to; an
    // account's shell has to be a full path.
    return nologin.find('/') != std::string::npos ? nologin : "/bin/false";
}

} // namespace

ServiceAccount UnitAccount(const std::string& unitText) {
    ServiceAccount account;
    std::istringstream lines(unitText);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 matches at the start of the line only, so "#User=x" is skipped.
        // The value is the rest of the line, and a later line of the same key replaces an earlier
        // one.
        if (line.rfind("User=", 0) == 0)
            account.user = line.substr(5);
        else if (line.rfind("Group=", 0) == 0)
            account.group = line.substr(6);
        else if (line.rfind("SupplementaryGroups=", 0) == 0)
            account.supplementaryGroup = line.substr(20);
    }
    return account;
}

ServiceAccount ShippedUnitAccount() {
    return UnitAccount(kShippedUnit);
}

std::vector<std::vector<std::string>> AccountCommands(const ServiceAccount& account, bool groupExists,
                                                      bool userExists, const std::string& shell,
                                                      bool supplementaryExists) {
    std::vector<std::vector<std::string>> commands;
    // The group comes first because useradd's --gid names it and fails when it does not exist.
    if (!groupExists)
        commands.push_back({SystemProgram("groupadd"), "--system", account.group});
    if (!userExists) {
        std::vector<std::string> useradd{SystemProgram("useradd"), "--system", "--gid", account.group};
        // useradd also refuses an unknown group after --groups, so a missing supplementary group
        // is left out and the user is created without it.
        if (supplementaryExists && !account.supplementaryGroup.empty())
            useradd.insert(useradd.end(), {"--groups", account.supplementaryGroup});
        useradd.insert(useradd.end(),
                       {"--no-create-home", "--home-dir", "/nonexistent", "--shell", shell, account.user});
        commands.push_back(std::move(useradd));
    }
    return commands;
}

bool EnsureServiceAccount(const ServiceAccount& account, bool asRoot, const CommandRunner& run) {
    if (account.user.empty() || account.group.empty()) {
        Log("The unit names no service user or group.");
        return false;
    }
    const bool groupExists = GroupExists(account.group);
    const bool userExists = UserExists(account.user);
    // An account that is already complete needs no commands, so this succeeds without root as
    // well.
    if (groupExists && userExists)
        return true;
    if (!asRoot) {
        Log("The service's user %s or group %s is missing; only root can create them.", account.user.c_str(),
            account.group.c_str());
        return false;
    }
    const bool supplementaryExists = !account.supplementaryGroup.empty() && GroupExists(account.supplementaryGroup);
    for (const std::vector<std::string>& command :
         AccountCommands(account, groupExists, userExists, NoLoginShell(), supplementaryExists)) {
        const int code = run(command);
        // The first failure ends the loop, so useradd is not tried after a failed groupadd. A
        // group created before useradd failed stays, and the next call then has only the user left
        // to create.
        if (code != 0) {
            Log("%s failed with code %d.", command.front().c_str(), code);
            return false;
        }
    }
    return true;
}

bool HandMachineSettingsToAccount(const ServiceAccount& account) {
    // Both records lie in storage of the C library that a later lookup may overwrite. The ids are
    // therefore copied out as arguments before anything else is looked up.
    const passwd* user = getpwnam(account.user.c_str());
    const group* group = getgrnam(account.group.c_str());
    if (!user || !group) {
        Log("The service's user %s or group %s is missing.", account.user.c_str(), account.group.c_str());
        return false;
    }
    std::string error;
    if (!HandMachineSettingsTo(user->pw_uid, group->gr_gid, error)) {
        Log("The machine settings could not be handed to %s: %s", account.user.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace calyrabackup
