/*
 * Opens and closes one IBPP database attachment, running the optional hooks around a connect and
 * logging when SqlLog is set.
 */
#include "platform/ibo/IB_Connection.h"

#include "platform/ibo/IB_SqlLog.h"

namespace IBO {

TIB_Connection::~TIB_Connection() {
    try {
        Disconnect();
    } catch (const IBPP::Exception&) {
        // A broken attachment goes with its handle.
    }
}

void TIB_Connection::Connect() {
    if (Connected()) {
        return;
    }
    // Runs before the settings below are read, so the hook can still change them.
    if (BeforeConnect) {
        BeforeConnect();
    }
    const std::string server = Protocol == TIB_Protocol::Local ? std::string() : Server;
    db_ = IBPP::DatabaseFactory(server, DatabaseName, Username, Password, "", CharSet, "");
    db_->Connect();
    // Reached only if the connect did not throw, so a failed attempt is neither logged nor
    // followed by AfterConnect.
    LogStatement("CONNECT " + DatabaseName);
    if (AfterConnect) {
        AfterConnect();
    }
}

void TIB_Connection::Disconnect() {
    if (db_.intf() != nullptr) {
        if (db_->Connected()) {
            LogStatement("DISCONNECT");
        }
        db_->Disconnect();
    }
}

void TIB_Connection::LogStatement(const std::string& sql) const {
    if (SqlLog != nullptr) {
        SqlLog->Add(sql);
    }
}

// The handle is tested first because it is null until Connect creates it.
bool TIB_Connection::Connected() const {
    return db_.intf() != nullptr && db_->Connected();
}

} // namespace IBO
