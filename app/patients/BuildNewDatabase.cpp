// Making a new, empty patient database: the creation script runs in this
// process through the client library, so the administrator's password
// never goes into a file. The file gets its own name only when it is
// complete, version row included.

#include "app/patients/NewDatabase.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramStrings.h"
#include "database/DatabaseCreation.h"
#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/Environment.h"
#include "platform/owl/Frame.h"
#include "platform/win/Cp1252.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <cstdio>
#include <filesystem>
#include <memory>

using namespace calyra;

namespace {

constexpr const char* kEngineTooOld = "Firebird Database Engine version 2.1 or later must be installed";
constexpr const char* kReplacesDatabaseInUse =
    "The file %s is the patient database in use. A new database cannot replace it while it is open: "
    "choose another file for the new database.";
constexpr const char* kReplacesOpenDatabase =
    "The file %s is a database that is open in another program or by another user. A new database cannot "
    "replace it while it is open: choose another file for the new database.";

bool EngineAtLeast21(int major, int minor) {
    return major > 2 || (major == 2 && minor >= 1);
}

// Writes the version row 3.2 into a new database; false when it cannot be
// connected or written.
bool StampVersion(const std::string& server, const std::string& path, const std::string& user,
                  const std::string& password, const std::string& charSet) {
    try {
        FirebirdDatabase database(server, path, user, password, charSet);
        try {
            database.Connect();
        } catch (const DBVersionException&) {
            // A new database has an empty VERSION table: write its row.
            IBPP::Transaction tr = IBPP::TransactionFactory(database.GetDatabase());
            tr->Start();
            IBPP::Statement st =
                IBPP::StatementFactory(database.GetDatabase(), tr, "insert into VERSION values(?, ?)");
            st->Set(1, 3);
            st->Set(2, 2);
            st->Execute();
            tr->Commit();
        }
        return true;
    } catch (const DBConnectException&) {
        return false;
    } catch (const IBPP::Exception&) {
        return false;
    }
}

} // namespace

bool CALYRAApp::RefuseOpenDatabaseFile(const std::string& path) {
    // The database in use here is recognised by the file's identity, under
    // whatever name the path gives it (a link, "./", ".."); any other
    // program's, or another process's of this one, by the engine's lock.
    const bool current = Database && (path == DatabasePath || IBPP::SameDatabaseFile(path, DatabasePath));
    const char* const open = current                         ? kReplacesDatabaseInUse
                             : IBPP::DatabaseFileInUse(path) ? kReplacesOpenDatabase
                                                             : nullptr;
    if (!open)
        return false;
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr,
               clyrdb::FormatText(open, path.c_str()).c_str(), LoadString(IDS_DATABASE_CREATION_ERROR).c_str(),
               MB_OK | MB_ICONEXCLAMATION);
    return true;
}

bool CALYRAApp::BuildNewDatabase(const std::string& server, const std::string& path, bool stamp) {
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;

    int major = 0;
    int minor = 0;
    GetFirebirdEngineVersion(server, DatabaseUser, DatabasePassword, major, minor);
    if (!EngineAtLeast21(major, minor)) {
        MessageBox(owner, kEngineTooOld, LoadString(IDS_DATABASE_CREATION_ERROR).c_str(),
                   MB_OK | MB_ICONERROR);
        return false;
    }

    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        // A database file that is open is never replaced: its users would
        // go on writing into a file without a name. Said before the
        // question whether to replace it.
        if (RefuseOpenDatabaseFile(path))
            return false;
        MessageBeep(MB_ICONQUESTION);
        const std::string question =
            clyrdb::FormatText(LoadString(IDS_REPLACE_DATABASE_FILE).c_str(), win::Utf8ToCp1252(path).c_str());
        if (MessageBox(owner, question.c_str(), LoadString(IDS_WARNING).c_str(),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        if (!SetAsideDatabaseFile(path)) {
            // Opened while the question was open, or not to be copied.
            RefuseOpenDatabaseFile(path);
            return false;
        }
    }

    // Made under a name of its own and renamed into place once complete;
    // what an interrupted creation left under that name is thrown away.
    const std::string creating = DatabaseCreationName(path);
    std::filesystem::remove(creating, error);
    try {
        clyrdb::CreateDatabaseFromScript(server, creating, DatabasePassword);
    } catch (const IBPP::Exception& failure) {
        MessageBeep(MB_ICONERROR);
        const std::string text = clyrdb::FormatText(LoadString(IDS_COULD_NOT_CREATE_FILE).c_str(),
                                                    win::Utf8ToCp1252(path).c_str(), failure.ErrorMessage());
        MessageBox(GetFocus(), text.c_str(), LoadString(IDS_DATABASE_CREATION_ERROR).c_str(),
                   MB_OK | MB_ICONERROR);
        return false;
    }
    if (!std::filesystem::exists(creating, error))
        return false;
    if ((stamp && !StampVersion(server, creating, DatabaseUser, DatabasePassword, DatabaseCharSet)) ||
        std::rename(creating.c_str(), path.c_str()) != 0) {
        // A database without its version row is no database of ours.
        std::filesystem::remove(creating, error);
        return false;
    }
    return true;
}
