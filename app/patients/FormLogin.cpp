/*
 * Opens and closes a form's own connection, with the login supplied through a callback rather than
 * set directly.
 */
#include "app/patients/FormLogin.h"

namespace calyra {

IBO::TIB_Protocol FormProtocol(const TDatabaseLogin& login) { return LoginProtocol(login); }

void ConnectForm(IBO::TIB_Connection& connection, const TDatabaseLogin& login) {
    connection.Protocol = FormProtocol(login);
    connection.CharSet = "UTF8";
    // The login is captured by value, so the callback does not depend on the caller's copy; the
    // connection is captured by reference and must outlive it.
    connection.BeforeConnect = [&connection, login] {
        connection.Server = login.Server;
        connection.DatabaseName = login.DatabasePath;
        connection.Username = login.UserName;
        connection.Password = login.Password;
    };
    connection.Connect();
}

void DisconnectForm(IBO::TIB_Connection& connection) {
    try {
        connection.Disconnect();
    } catch (const IBPP::Exception&) {
        // The attachment is gone with its handle.
    }
}

} // namespace calyra
