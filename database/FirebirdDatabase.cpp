#include "database/FirebirdDatabase.h"

#include "database/InterruptedJob.h"

#include "database/ErrorBox.h"
#include "database/Transactions.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <cstdint>
#include <vector>

namespace {

// The client-library interface version this gateway is written against.
constexpr uint32_t ClientInterfaceVersion = 0x02050301;

constexpr int SchemaMajor = 3;
constexpr int SchemaMinor = 2;

bool HasHandle(const IBPP::Database& db) {
    return db.intf() != nullptr;
}

} // namespace

FirebirdDatabase::FirebirdDatabase(std::string server, std::string database, std::string user,
                                   std::string password, std::string charset) {
    if (!IBPP::CheckVersion(ClientInterfaceVersion)) {
        MessageBox(GetFocus(), "Incompatible IBPP library version.", clyrdb::DatabaseErrorCaption,
                   MB_OK | MB_ICONERROR);
        return;
    }
    if (server.empty()) {
        user = clyrdb::AdministratorUser;
        password.clear();
    }
    db = IBPP::DatabaseFactory(server, database, user, password, "", charset, "");
}

FirebirdDatabase::~FirebirdDatabase() {
    try {
        Disconnect();
    } catch (const IBPP::Exception&) {
        // Detaching a broken connection cannot be helped here.
    }
    db.clear();
}

void FirebirdDatabase::Connect() {
    connected = false;
    current = false;
    if (!HasHandle(db) || *db->DatabaseName() == '\0')
        throw DBConnectException(DBConnectException::Code, "Unable to connect to database");
    // A job that was cut off (the program killed in an upgrade or a
    // restore) left the database shut down: it is brought back first.
    clyrdb::RecoverInterruptedJob(db->ServerName(), db->DatabaseName(), db->Username(), db->UserPassword());
    try {
        db->Connect();
    } catch (const IBPP::Exception& e) {
        // The client's own reasons (the file open by another user, lock
        // files that are not ours to use) are what the user needs to read.
        throw DBConnectException(DBConnectException::Code, e.ErrorMessage());
    }
    connected = true;

    int major = 0;
    int minor = 0;
    GetVersion(major, minor);
    if (major != SchemaMajor || minor != SchemaMinor)
        throw DBVersionException(major, minor, DBVersionException::Code, "Wrong database version");
    current = true;
    AddMissingIndexes();
}

void FirebirdDatabase::Disconnect() {
    current = false;
    DropTraceReader();
    if (HasHandle(db))
        db->Disconnect();
}

bool FirebirdDatabase::ConnectionOK() {
    if (!connected)
        return false;
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
    } catch (const IBPP::Exception&) {
        connected = false;
    }
    return connected;
}

void FirebirdDatabase::GetVersion(int& major, int& minor) {
    int32_t foundMajor = 0;
    int32_t foundMinor = 0;
    IBPP::Transaction tr;
    IBPP::Statement st;
    try {
        tr = clyrdb::StartTransaction(db);
        st = IBPP::StatementFactory(db, tr);
    } catch (const IBPP::Exception&) {
        return;
    }
    try {
        st->Execute("select VERSIONMAJOR, VERSIONMINOR from VERSION");
        if (st->Fetch()) {
            st->Get(1, foundMajor);
            st->Get(2, foundMinor);
        }
    } catch (const IBPP::Exception&) {
        // An unreadable version reads as what was found so far.
    }
    major = foundMajor;
    minor = foundMinor;
}

std::string FirebirdDatabase::GetCharSet() {
    std::string name;
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute("SELECT a.RDB$CHARACTER_SET_NAME FROM RDB$DATABASE a");
        if (st->Fetch())
            st->Get(1, name);
    } catch (const IBPP::Exception&) {
        // Unknown: whatever was read so far.
    }
    const std::size_t end = name.find_last_not_of(" \t\f\v\n\r");
    name.erase(end == std::string::npos ? 0 : end + 1);
    return name;
}

bool ReadTextBlob(IBPP::Blob blob, std::string& text) {
    bool result = true;
    try {
        blob->Open();
        int size = 0;
        blob->Info(&size, nullptr, nullptr);
        if (size >= 1) {
            std::vector<char> buffer(static_cast<std::size_t>(size));
            const int read = blob->Read(buffer.data(), size);
            text.assign(buffer.data(), static_cast<std::size_t>(read > 0 ? read : 0));
        }
    } catch (const IBPP::Exception&) {
        result = false;
    }
    try {
        blob->Close();
    } catch (const IBPP::Exception&) {
        // Closing a blob that never opened.
    }
    blob.clear();
    return result;
}
