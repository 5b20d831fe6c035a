#include "app/patients/FormLogin.h"

namespace calyra {

IBO::TIB_Protocol FormProtocol(const TFormLogin& login) {
    return login.Remote && login.Server.empty() ? IBO::TIB_Protocol::Local
                                                : IBO::TIB_Protocol::TCP_IP;
}

void ConnectForm(IBO::TIB_Connection& connection, const TFormLogin& login) {
    connection.Protocol = FormProtocol(login);
    connection.CharSet = "UTF8";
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
