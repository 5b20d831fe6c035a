#pragma once

// The pieces of the database configuration that need no application
// object: the default connection character set, the server name each
// connection kind uses, and the text of the connection status.

#include <string>

namespace OWL {
class TModule;
}

namespace calyra {

// Connection kinds (the registry value `Type`).
enum DatabaseKind {
    LocalServerDatabase = 0,   // a Firebird server on this computer, "localhost"
    NetworkServerDatabase = 1, // a network server, database given by alias
    LocalFileDatabase = 2,     // a database file opened without a server name
};

inline constexpr const char* DefaultDatabaseAlias = "CALYRA";
inline constexpr const char* DefaultDatabaseFile = "CALYRA.FDB";
inline constexpr const char* DefaultDatabaseUser = "SYSDBA";
// There is no default password: the embedded engine needs none, and a
// server's login is the practice's own, typed in by the user and kept only
// in the user's own settings (a file only that user can read).

// The first start after an installation, as the installer marks it in
// `NewInstallation`; read and cleared by the connection at start-up.
extern int NewInstallationState;

// Firebird character set of a Windows code page: the table of the
// configuration, "UTF8" for every other page.
std::string CharSetForCodePage(int codePage);
// The code page that stands for a locale's character encoding name (as
// nl_langinfo(CODESET) gives it); 65001 for UTF-8 and every encoding
// without a counterpart.
int CodePageForCodeset(const std::string& codeset);
// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG).
std::string GetDefaultCharSet();

// The server name a connection kind uses: "localhost" for kind 0, none for
// kind 2, the stored one for kind 1.
std::string ServerForKind(int kind, const std::string& stored);

// "Database connection: " followed by "SERVER" (a database on a server
// other than this computer), "LOCAL" (any other database) or "NONE".
std::string DatabaseStatusText(const OWL::TModule& strings, bool hasDatabase,
                               const std::string& server);

} // namespace calyra
