#pragma once

// The service's own system user and group: the unit runs the service as
// them (its User= and Group= lines), and "calyrabackup --install" creates
// them when they are missing, with groupadd and useradd run as argument
// lists.

#include <functional>
#include <string>
#include <vector>

namespace calyrabackup {

struct ServiceAccount {
    std::string user;
    std::string group;
    std::string supplementaryGroup; // SupplementaryGroups=: the database engine's group
};

// The User=, Group= and SupplementaryGroups= of a unit's text (empty when
// a line is missing).
ServiceAccount UnitAccount(const std::string& unitText);
// Those of the unit built into the program.
ServiceAccount ShippedUnitAccount();

// The commands that create what is missing, group first: a system group
// `group`; a system user `user` in it without a home folder or a login
// shell (`shell`, the system's nologin), also a member of the supplementary
// group when that exists (`supplementaryExists`).
std::vector<std::vector<std::string>> AccountCommands(const ServiceAccount& account, bool groupExists,
                                                      bool userExists, const std::string& shell,
                                                      bool supplementaryExists = false);

// Runs one command (an argument list) and returns its exit code.
using CommandRunner = std::function<int(std::vector<std::string>)>;

// Creates the account's group and user when they are missing. Only root
// can: otherwise a missing one is logged and the result is false. False,
// logged, when a command fails; true when both exist afterwards.
bool EnsureServiceAccount(const ServiceAccount& account, bool asRoot, const CommandRunner& run);

// Hands the machine settings to the account's user and group
// (HandMachineSettingsTo); false, logged, when that fails or the account
// does not exist.
bool HandMachineSettingsToAccount(const ServiceAccount& account);

} // namespace calyrabackup
