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

// A login "<prefix><process id>" with a random password, added to the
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

} // namespace calytest
