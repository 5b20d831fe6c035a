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
// databases there); and FIREBIRD_LOCK at a private folder of the user.
// Both live under one fixed per-user folder,
// "/tmp/calyra-firebird-<uid>", so that every process of the user finds the
// same ones whatever its TMPDIR.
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

// Shuts the client library and the embedded engine down (its threads and
// shared-memory mappings), waiting at most `timeoutMs`; a program calls it
// once, after every database is detached and before it exits, so that
// nothing of the engine runs while the process unloads it. True when the
// shutdown completed in time.
CLY_EXPORT bool ShutdownEngine(unsigned int timeoutMs);

} // namespace IBPP
