#pragma once

// How a data-aware form of the patient and trace forms makes its own
// connection from the login its caller passes: dialect 3,
// character set UTF8, the local protocol when the configuration is not the
// local one and names no server, TCP/IP otherwise.

#include "app/patients/DatabaseLogin.h"
#include "platform/ibo/IB_Connection.h"

#include <string>

namespace calyra {


// The protocol rule above.
IBO::TIB_Protocol FormProtocol(const TDatabaseLogin& login);

// Gives `connection` the login (through its BeforeConnect) and connects;
// client failures pass as IBPP::Exception.
void ConnectForm(IBO::TIB_Connection& connection, const TDatabaseLogin& login);

// Closes the connection, ignoring a broken attachment.
void DisconnectForm(IBO::TIB_Connection& connection);

} // namespace calyra
