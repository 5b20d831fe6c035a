#pragma once

// A Firebird server of a test's own: the installation's server program on a
// free loopback port, with a server root in the test's folder, and a login
// of the test's own in the security database.

#include "tests/support/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace calytest {

// A TCP port of the loopback interface that nothing listened on a moment
// ago.
int FreeLoopbackPort();

// True when something accepts connections on `port` of the loopback
// interface.
bool IsListening(int port);

// A login "<prefix><process id>_<number>" with a random password, added to the
// security database and removed again when the object goes.
class FirebirdLogin {
public:
    explicit FirebirdLogin(const std::string& prefix);
    ~FirebirdLogin();
    FirebirdLogin(const FirebirdLogin&) = delete;
    FirebirdLogin& operator=(const FirebirdLogin&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Password() const { return password_; }

private:
    std::string name_;
    std::string password_;
};

// Held by a test process while it changes the installation's security
// database (logins), for as long as it keeps that database open. Test
// programs run their embedded engines with lock folders of their own, so
// the engines cannot see each other's work on that one file: two logins
// added at once would each write the page they read, and one would be
// lost. The lock is one file shared by every test process on the machine.
class SecurityDatabaseLock {
public:
    SecurityDatabaseLock();
    ~SecurityDatabaseLock();
    SecurityDatabaseLock(const SecurityDatabaseLock&) = delete;
    SecurityDatabaseLock& operator=(const SecurityDatabaseLock&) = delete;

private:
    int fd_ = -1;
};

class FirebirdTestServer {
public:
    static constexpr const char* Program = "/usr/sbin/firebird";

    // True when the server program can run and the security database takes
    // new logins.
    static bool Available();

    FirebirdTestServer() = default;
    // Stops the server.
    ~FirebirdTestServer();
    FirebirdTestServer(const FirebirdTestServer&) = delete;
    FirebirdTestServer& operator=(const FirebirdTestServer&) = delete;

    // Makes the server root `root` from the client's installation (plugins,
    // messages, character sets; SuperClassic bound to 127.0.0.1, so its
    // engines share files with the embedded ones of this process, whose
    // lock folder it uses) and starts the server on a free loopback port.
    // The root keeps a "databases.conf" the caller put there; otherwise it
    // gets the installation's. False when the server does not accept
    // connections within five seconds.
    bool Start(const std::filesystem::path& root);

    // "127.0.0.1/<port>": the server part of a database or service name.
    const std::string& Name() const { return name_; }

private:
    std::unique_ptr<ChildProcess> process_;
    std::string name_;
};

// A Firebird server that shares nothing with the installation or with the
// embedded engines of the test process: the installation's server program
// run as a plain process of the test's user, with a Firebird root of its own
// (FIREBIRD) holding a firebird.conf that names a free loopback port, the
// loopback address, its own security database and temporary folder, and
// with its own lock folder (FIREBIRD_LOCK). The security database is made
// when the server starts, with the administrator SYSDBA under a random
// password; no password of the installation is used or needed. The server
// runs in Firebird's default mode, which opens every database file
// exclusively, so no embedded engine can write a file the server has open.
class PrivateFirebirdServer {
public:
    static constexpr const char* Program = "/usr/sbin/firebird";
    // The installation's isql, which makes the security database.
    static constexpr const char* Isql = "/usr/bin/isql-fb";
    static constexpr const char* Administrator = "SYSDBA";

    PrivateFirebirdServer() = default;
    // Stops the server.
    ~PrivateFirebirdServer();
    PrivateFirebirdServer(const PrivateFirebirdServer&) = delete;
    PrivateFirebirdServer& operator=(const PrivateFirebirdServer&) = delete;

    // Builds the server's root, security database and folders in `folder`
    // (a private folder of the test's own), starts the server and waits
    // until the administrator's login is accepted. Empty when the server
    // runs; otherwise what went wrong, for the test's failure message.
    std::string Start(const std::filesystem::path& folder);

    // "127.0.0.1/<port>": the server part of a database or service name.
    const std::string& Name() const { return name_; }
    const std::string& Password() const { return password_; }

private:
    std::unique_ptr<ChildProcess> process_;
    std::string name_;
    std::string password_;
};

} // namespace calytest
