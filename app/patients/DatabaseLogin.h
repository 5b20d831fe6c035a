#pragma once

// The login data that a data-aware form's caller passes: server, database
// path, user name, password and whether the configuration is a remote one.

#include "platform/ibo/IB_Connection.h"

#include <string>

namespace calyra {

struct TDatabaseLogin {
    std::string Server;
    std::string DatabasePath;
    std::string UserName;
    std::string Password; // never shown or logged
    bool RemoteDatabase = false;
};

// The local protocol when the database is remote and has no server name,
// TCP/IP otherwise.
inline IBO::TIB_Protocol LoginProtocol(const TDatabaseLogin& login) {
    return login.RemoteDatabase && login.Server.empty() ? IBO::TIB_Protocol::Local : IBO::TIB_Protocol::TCP_IP;
}

// Gives `connection` the login data and its protocol (LoginProtocol).
inline void ApplyLogin(IBO::TIB_Connection& connection, const TDatabaseLogin& login) {
    connection.Server = login.Server;
    connection.DatabaseName = login.DatabasePath;
    connection.Username = login.UserName;
    connection.Password = login.Password;
    connection.Protocol = LoginProtocol(login);
}

} // namespace calyra
