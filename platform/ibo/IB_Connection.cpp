#include "platform/ibo/IB_Connection.h"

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
    if (BeforeConnect) {
        BeforeConnect();
    }
    const std::string server = Protocol == TIB_Protocol::Local ? std::string() : Server;
    db_ = IBPP::DatabaseFactory(server, DatabaseName, Username, Password, "", CharSet, "");
    db_->Connect();
    if (AfterConnect) {
        AfterConnect();
    }
}

void TIB_Connection::Disconnect() {
    if (db_.intf() != nullptr) {
        db_->Disconnect();
    }
}

bool TIB_Connection::Connected() const {
    return db_.intf() != nullptr && db_->Connected();
}

} // namespace IBO
