#pragma once

// A data-aware form's own database connection: login data given by the
// form's caller, SQL dialect 3, character set UTF8 (the client converts the
// program's code page 1252 text). A database without a server name opens
// through the embedded engine.

#include "platform/ibpp/ibpp.h"
#include "shared/Export.h"

#include <functional>
#include <string>

namespace IBO {

class TIB_SqlLog;

// TCP/IP reaches the server named in Server (the embedded engine when it is
// empty); the local protocol always opens the file through the embedded
// engine.
enum class TIB_Protocol { TCP_IP, Local };

class CLY_EXPORT TIB_Connection {
public:
    TIB_Connection() = default;
    ~TIB_Connection();
    TIB_Connection(const TIB_Connection&) = delete;
    TIB_Connection& operator=(const TIB_Connection&) = delete;

    std::string Server;
    std::string DatabaseName;
    std::string Username;
    std::string Password;
    std::string CharSet = "UTF8";
    TIB_Protocol Protocol = TIB_Protocol::TCP_IP;

    // The form's SQL log, not owned; null when logging is off. The login
    // data never reach it.
    TIB_SqlLog* SqlLog = nullptr;
    // Adds a statement that runs on this connection to the SQL log.
    void LogStatement(const std::string& sql) const;

    // Run before the attachment (to fill in the login data) and after it.
    std::function<void()> BeforeConnect;
    std::function<void()> AfterConnect;

    // Attaches; client-library failures pass as IBPP::Exception.
    void Connect();
    void Disconnect();
    bool Connected() const;
    // The attachment; an empty handle before Connect.
    IBPP::Database Database() const { return db_; }

private:
    IBPP::Database db_;
};

} // namespace IBO
