#pragma once

// The Firebird server beside the program: whether it is installed and
// running, and its alias file, which maps short database names to files.
//
// The alias file is the `databases.conf` of the Firebird root that this
// process's client uses (platform/ibpp's environment), so an alias such as
// "CALYRA" resolves for embedded connections and for a server started on
// the same root alike. It holds one alias a line, "name = path".
//
// Service states follow the Windows numbers: 0 not installed, 1 stopped,
// 4 running.

#include <string>
#include <vector>

namespace calyra {

inline constexpr const char* FirebirdServiceName = "FirebirdServerDefaultInstance";
inline constexpr const char* BackupServiceName = "CalyraBackupService";
inline constexpr int ServiceStopped = 1;
inline constexpr int ServiceRunning = 4;

// Where the server program is installed, and the loopback port it serves.
inline constexpr const char* FirebirdServerProgram = "/usr/sbin/firebird";
inline constexpr int FirebirdServerPort = 3050;

// True when something accepts TCP connections on 127.0.0.1 `port`.
bool IsAcceptingConnections(int port);

// The state of the Firebird server (installed: the program exists;
// running: it accepts connections on its port) or of the backup service
// (not part of this installation: 0); 0 for any other name.
int GetServiceState(const std::string& serviceName);
int GetBackupServiceState();
// True when the Firebird server runs; otherwise warns under "Database
// Configuration Error" and returns false.
bool CheckFirebirdService();

// The alias file of the client's Firebird root; empty when the Firebird
// environment cannot be set up.
std::string FirebirdAliasFile();

// Appends the aliases of `file` (empty: the server's alias file) in file
// order. A missing file adds nothing.
void ReadFirebirdAliases(std::vector<std::string>& names, std::vector<std::string>& paths,
                         const std::string& file);
// Replaces `file` (empty: the server's alias file) by the aliases with a
// non-empty name, one "name = path" line each, atomically. False, with the
// file unchanged, when it cannot be written or when a name or path would
// not read back as written (a line break, a name with "=" or starting with
// "#", blanks around it).
bool WriteFirebirdAliases(const std::vector<std::string>& names,
                          const std::vector<std::string>& paths, const std::string& file);
// Points the alias `name` (ignoring case) of `file` (empty: the server's
// alias file) at `path`, adding it when missing; the other aliases stay.
bool RegisterFirebirdAlias(const std::string& name, const std::string& path,
                           const std::string& file);
// Carries the aliases of an older Firebird installation under `folder`
// (Firebird/Firebird_1_5) into the newer one (Firebird/Firebird_2_5): the
// newer file's aliases stay, the older ones of other names (ignoring case)
// are added after them.
void MigrateFirebirdAliases(const std::string& folder);

} // namespace calyra
