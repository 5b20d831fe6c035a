#pragma once

// The Firebird environment of this process.
//
// Every process that opens a database file through the embedded engine must
// agree with the others on two things: the lock folder (FIREBIRD_LOCK), where
// the engines coordinate page access, and the engine's server mode. With
// Firebird's default mode an embedded attachment locks the file exclusively
// and a second process fails with "Database already opened with engine
// instance, incompatible with current". So each process points FIREBIRD at a
// Firebird root of our own whose firebird.conf sets "ServerMode = Classic"
// and whose other entries (plugins, intl, messages, configuration files,
// security database) link to the system's installation, except the alias
// file databases.conf, which is the user's own (the program registers its
// databases there). The root lives in a private folder of the user: in its
// runtime folder ($XDG_RUNTIME_DIR/calyra-firebird) when it has one, else
// "/tmp/calyra-firebird-<uid>", so that every process of the user finds the
// same one whatever its TMPDIR; when another user made that name first, in
// a folder of a unique name beside it. FIREBIRD_LOCK points at one folder for the
// whole machine, "/tmp/calyra-firebird-lock" (sticky, open to all, and
// trusted only when it belongs to root, as tmpfiles.d/calyra.conf makes it
// at boot, or to the user): two
// users' engines with lock folders of their own would both write one file,
// each unaware of the other, and corrupt it.
//
// The engine keeps its lock files readable by their owner and the firebird
// group only, so the engines of two users cannot share a file anyway: a
// database file open embedded by one user is refused to every other user
// with a clear message (ClaimDatabaseFile), whatever their FIREBIRD_LOCK.
//
// A FIREBIRD or FIREBIRD_LOCK that is already set in the environment is left
// alone: whoever set it chose another installation or lock folder on
// purpose, and every process started from that environment inherits the
// same choice.
//
// The database classes call PrepareEnvironment before their first attachment;
// a program may call it earlier (before starting threads) to fix the moment.

#include "shared/Export.h"

#include <string>

namespace IBPP {

struct EnvironmentInfo {
    std::string root;       // FIREBIRD in effect
    std::string lockFolder; // FIREBIRD_LOCK in effect
    bool rootFromUser = false;
    bool lockFromUser = false;
};

// Sets the environment up once per process (thread-safe) and returns what is
// in effect. Throws LogicException when the private folders cannot be made
// safely.
CLY_EXPORT const EnvironmentInfo& PrepareEnvironment();

// Claims the database file at `path` for this user for as long as the
// returned descriptor is open (ReleaseDatabaseFile); other processes of the
// same user share the claim. The claim is a write lock in the user's own
// claim file of the machine's lock folder, readable by every user; a claim
// left by a process that ended is no one's claim. Throws LogicException
// naming the other user when someone else has the file open embedded, and
// naming the file in the way when a claim or engine lock file cannot be
// used (nothing of the failed claim is left). -1 when there is nothing to
// claim (no such file yet, or an alias that the engine resolves).
CLY_EXPORT int ClaimDatabaseFile(const std::string& path);
CLY_EXPORT void ReleaseDatabaseFile(int claim);

// True when the file at `path` (by its identity: any name of it, links
// included) is a database file that a process of this computer has open
// now, this process included: through its embedded engine (its claim in the
// lock folder says so even before the engine opens the file), or any
// program's engine, a server's and the engine's own tools' included (every
// engine locks each database file it attaches, and the file cannot be held
// alone, see HoldDatabaseFileAlone).
CLY_EXPORT bool DatabaseFileInUse(const std::string& path);

// Holds the database file at `path` so that no engine can attach it while
// the returned descriptor is open (ReleaseDatabaseFileHold): the file is
// then free to be copied, renamed or removed. -1 when some engine has the
// file attached now, or when it cannot be opened to tell.
CLY_EXPORT int HoldDatabaseFileAlone(const std::string& path);
CLY_EXPORT void ReleaseDatabaseFileHold(int hold);

// True when a process of another user of this computer has the database
// file at `path` open through its embedded engine now (a claim that cannot
// be read counts as none: the attachment then says what is in the way).
CLY_EXPORT bool DatabaseFileOpenByAnotherUser(const std::string& path);

// True when `a` and `b` both exist and are one file (the same device and
// inode), whatever the names: hard links, symbolic links, "./" and "..".
CLY_EXPORT bool SameDatabaseFile(const std::string& a, const std::string& b);

// What the file at `path` (a link followed) holds, by its first page.
enum class FileContent {
    Missing,    // no file there
    Database,   // a database of the engine: its header page says so, whoever has it open
    Other,      // anything else: a backup, a text, an empty file, a folder
    Unreadable, // there, but this user cannot read it
};
CLY_EXPORT FileContent ContentOfFile(const std::string& path);

// The program ends itself on SIGTERM, SIGINT and SIGHUP (its own handlers,
// installed before the first attachment). The client library catches
// SIGTERM and SIGINT too and would shut every connection down at once, under
// the program's feet; after this call it leaves them alone and the program's
// own end detaches. Only sets a flag: safe to call first thing in main.
CLY_EXPORT void LeaveEndSignalsToProgram();

// Shuts the client library and the embedded engine down (its threads and
// shared-memory mappings), waiting at most `timeoutMs`; a program calls it
// once, after every database is detached and before it exits, so that
// nothing of the engine runs while the process unloads it. True when the
// shutdown completed in time.
CLY_EXPORT bool ShutdownEngine(unsigned int timeoutMs);

} // namespace IBPP
