#pragma once

// The login data a data-aware form of the patient and trace forms gets
// from its caller, and how its own connection is made from it: dialect 3,
// character set UTF8, the local protocol when the configuration is not the
// local one and names no server, TCP/IP otherwise.

#include "platform/ibo/IB_Connection.h"

#include <string>

namespace calyra {

struct TFormLogin {
    std::string Server;
    std::string DatabasePath;
    std::string UserName;
    std::string Password;
    bool Remote = false; // the database configuration is not the local one
};

// The protocol rule above.
IBO::TIB_Protocol FormProtocol(const TFormLogin& login);

// Gives `connection` the login (through its BeforeConnect) and connects;
// client failures pass as IBPP::Exception.
void ConnectForm(IBO::TIB_Connection& connection, const TFormLogin& login);

// Closes the connection, ignoring a broken attachment.
void DisconnectForm(IBO::TIB_Connection& connection);

} // namespace calyra
