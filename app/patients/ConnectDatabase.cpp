// Connecting to the patient database at start-up, creating a local
// database, the first-start move of old database files and the common
// connection error.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseForms.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/FirebirdServer.h"
#include "app/patients/NewDatabase.h"
#include "app/patients/RegistryKey.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ExtendedErrorForm.h"
#include "app/shell/PromptForms.h"
#include "app/shell/ProgramStrings.h"
#include "database/ErrorBox.h"
#include "docview/DisplaySettings.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/Environment.h"
#include "platform/owl/Frame.h"
#include "platform/win/Focus.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <filesystem>

using namespace calyra;
namespace fs = std::filesystem;

namespace {

constexpr const char* kConnecting = "Connecting to database";
// The help topic of the connection error.
constexpr int kConnectErrorHelpContext = 3223;
constexpr const char* kServiceNotStarted = "Firebird service not started.";
constexpr const char* kOfferBackupService = "Would you like to start the automatic backup service?";
constexpr const char* kOfferBackupServiceCaption = "Backup service setup";
constexpr const char* kNotOurDatabase =
    "The file %s is not a complete patient database. It was set aside as %s, and a new database is made.";
constexpr const char* kNotSetAside =
    "The file %s is not a complete patient database, and it could not be set aside. No new database is made.";

bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

std::string JoinPath(std::string folder, const std::string& name) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + name;
}

} // namespace

void CALYRAApp::ReplaceDatabase(FirebirdDatabase* database) {
    FirebirdDatabase* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(DatabaseLock);
        old = Database;
        Database = database;
    }
    delete old;
    // The practice software is served from the first database on (a
    // second start hands over and ends instead).
    if (database && !SecondStart) {
        ServeQueries();
    }
}

void CALYRAApp::ShowConnectError(const std::string& path, const std::string& details) {
    // The error's own message waits behind "More Information"; the help
    // topic of the message explains what to check.
    MessageBeep(MB_ICONERROR);
    TExtendedErrorForm form(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr, LoadString(IDS_DATABASE_ERROR),
                            clyrdb::FormatText(LoadString(IDS_UNABLE_TO_CONNECT).c_str(),
                                               win::Utf8ToCp1252(path).c_str()),
                            details, HelpFile, kConnectErrorHelpContext);
    form.ShowModal();
}

bool CALYRAApp::OpenLocalDatabase(const std::string& server) {
    auto* database = new FirebirdDatabase(server, DatabasePath, DatabaseUser, DatabasePassword,
                                          DatabaseCharSet);
    ReplaceDatabase(database);
    try {
        database->Connect();
    } catch (const DBConnectException& error) {
        ReplaceDatabase(nullptr);
        ShowConnectError(DatabasePath, error.message);
        return false;
    } catch (const DBVersionException&) {
        // An older database is offered the upgrade, after a backup.
        return UpgradeDatabase(true);
    }
    return true;
}

bool CALYRAApp::ConnectNetworkDatabase(bool fromCommandLine) {
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    int choice = 1;
    if (fromCommandLine) {
        DatabaseServer = CommandLineServer;
        ServerDatabase = CommandLineDatabase;
        if (DatabaseServer.empty()) {
            DatabasePath = CommandLineDatabase;
            choice = 0;
        } else {
            Offline = false;
        }
    } else if (Offline && NewInstallationState == 0) {
        TClientConnectForm form;
        form.ShowModal();
        choice = form.Choice;
    }
    NewInstallationState = 0;

    if (choice == 2) {
        RunDatabaseWizard(0);
        return false;
    }
    if (choice == 0) {
        DatabaseServer.clear();
        return true;
    }

    // A network installation without a server yet: the user names it.
    // Without a name nothing can be tried, and the user sets the database
    // up in the wizard.
    if (DatabaseServer.empty()) {
        TTextForm form(owner, LoadString(IDS_NETWORK_SERVER_CAPTION), LoadString(IDS_NETWORK_SERVER_PROMPT));
        if (form.ShowModal() == mrOk)
            DatabaseServer = form.Text;
        if (DatabaseServer.empty()) {
            RunDatabaseWizard(0);
            return false;
        }
    }
    auto* database = new FirebirdDatabase(DatabaseServer, ServerDatabase, DatabaseUser,
                                          DatabasePassword, DatabaseCharSet);
    ReplaceDatabase(database);
    try {
        Hourglass(true);
        database->Connect();
        Hourglass(false);
    } catch (const DBConnectException&) {
        Hourglass(false);
        ReplaceDatabase(nullptr);
        MessageBeep(MB_ICONQUESTION);
        if (MessageBox(owner, LoadString(IDS_USE_LOCAL_DATABASE).c_str(),
                       LoadString(IDS_NETWORK_UNAVAILABLE).c_str(),
                       MB_YESNO | MB_ICONERROR) == IDYES) {
            Offline = true;
            WriteDatabaseInteger("offline", 1);
            // The user chooses the local database to work with.
            RunDatabaseWizard(3);
        } else {
            RunDatabaseWizard(0);
        }
        return false;
    } catch (const DBVersionException&) {
        Hourglass(false);
        // The upgrade says why a database on the server is not converted
        // here; without a database the user goes on in the wizard.
        if (!UpgradeDatabase(true))
            RunDatabaseWizard(0);
        return false;
    }

    // The local database of the offline work, whose new data may be sent.
    const std::string localPath = DatabasePath;
    DatabasePath = ServerDatabase;
    if (!fromCommandLine) {
        WriteDatabaseString("Server", DatabaseServer);
        WriteDatabaseString("ServerDB", ServerDatabase);
    }
    if (Offline) {
        Offline = false;
        WriteDatabaseInteger("offline", 0);
        MessageBeep(MB_ICONQUESTION);
        if (MessageBox(owner, LoadString(IDS_SEND_LOCAL_DATA).c_str(),
                       LoadString(IDS_NETWORK_RECONNECTED).c_str(),
                       MB_YESNO | MB_ICONQUESTION) == IDYES)
            SendLocalData(localPath);
    }
    return true;
}

void CALYRAApp::OfferAutomaticBackup(bool aliasRegistered) {
    if (!Database || DatabaseType != LocalServerDatabase)
        return;
    const bool offer = AutoBackupActive ? GetBackupServiceState() != ServiceRunning : aliasRegistered;
    if (!offer)
        return;
    MessageBeep(MB_ICONQUESTION);
    if (MessageBox(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr, kOfferBackupService,
                   kOfferBackupServiceCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
        RunDatabaseWizard(13);
}

void CALYRAApp::TakeDefaultDatabaseFile(const std::string& path) {
    bool ours = false;
    std::string failure;
    {
        FirebirdDatabase database(DatabaseServer, path, DatabaseUser, DatabasePassword, DatabaseCharSet);
        try {
            database.Connect();
            ours = true;
        } catch (const DBVersionException& error) {
            // No version row (or no tables at all): a creation that never
            // finished. Another version is ours and goes the usual way.
            ours = error.major != 0 || error.minor != 0;
        } catch (const DBConnectException& error) {
            failure = error.message;
        }
    }
    if (ours) {
        DatabasePath = path;
        AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, LoadString(IDS_DEFAULT_DATABASE_NAME), path, true,
                          false);
        return;
    }
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    if (!failure.empty() && LooksLikeDatabaseFile(path)) {
        // A database that cannot be opened now (another user has it, the
        // engine refuses it): reported, and never replaced.
        ShowConnectError(path, failure);
        return;
    }
    const std::string aside = RenameDatabaseFileAside(path);
    MessageBeep(MB_ICONEXCLAMATION);
    const std::string text = aside.empty() ? clyrdb::FormatText(kNotSetAside, path.c_str())
                                           : clyrdb::FormatText(kNotOurDatabase, path.c_str(), aside.c_str());
    MessageBox(owner, text.c_str(), LoadString(IDS_DATABASE_ERROR).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void CALYRAApp::ConnectDatabase() {
    SetDatabaseStatusText(kConnecting);
    ReplaceDatabase(nullptr);
    bool aliasRegistered = false;

    // The first start: after an installation, or on a computer where no
    // database was ever configured, the first local database is made.
    const bool firstStart = NewInstallationState >= 1 ||
                            (DatabasePath.empty() && CommandLineDatabase.empty());
    if (firstStart && DatabaseType != NetworkServerDatabase) {
        if (NewInstallationState == 3 && !ProgramFolder.empty() &&
            DatabasePath.rfind(JoinPath(ProgramFolder, ""), 0) == 0)
            MoveDatabasesFromProgramFiles();
        // Aliases of an older server installation need no migration here:
        // the alias file belongs to the client's own Firebird root.
        if (DatabasePath.empty() && !DatabaseLocation.empty()) {
            const std::string path = JoinPath(DatabaseLocation, DefaultDatabaseFile);
            if (FileExists(path))
                TakeDefaultDatabaseFile(path);
            if (!FileExists(path))
                CreateLocalDatabase(path);
        }
        if (DatabaseType == LocalServerDatabase && !DatabasePath.empty()) {
            RegisterFirebirdAlias(DefaultDatabaseAlias, DatabasePath, "");
            aliasRegistered = true;
        }
    }

    bool local = true;
    if (DatabaseType != NetworkServerDatabase) {
        NewInstallationState = 0;
        if (!CommandLineDatabase.empty()) {
            DatabasePath = CommandLineDatabase;
            DatabaseServer.clear();
        }
        if (DatabaseType == LocalServerDatabase && DatabaseServer.empty())
            DatabaseServer = "localhost";
    } else {
        if (!ConnectNetworkDatabase(!CommandLineDatabase.empty()))
            return;
        local = Database == nullptr;
    }

    if (local && !Database && !DatabasePath.empty()) {
        if (DatabaseType == LocalServerDatabase && !CheckFirebirdService())
            ShowConnectError(DatabasePath, kServiceNotStarted);
        else
            OpenLocalDatabase(DatabaseServer);
    }
    // Without a database the user chooses or makes one in the wizard.
    if (!Database)
        RunDatabaseWizard(0);
    OfferAutomaticBackup(aliasRegistered);
}

bool CALYRAApp::CreateLocalDatabase(const std::string& path) {
    // A network client's local databases are opened without a server; the
    // connection's server changes only once the new database is the one in
    // use, so that the status and the settings keep telling the truth when
    // the new file is not made or not taken.
    const std::string server = DatabaseType == NetworkServerDatabase ? std::string() : DatabaseServer;
    // The current database is recognised by the file's identity, under
    // whatever name the path gives it (a link, "./", ".."). An open
    // database, this program's or any other's, is never replaced
    // (BuildNewDatabase refuses it); a current one that is not open is.
    const bool replacesCurrent = path == DatabasePath || IBPP::SameDatabaseFile(path, DatabasePath);
    if (!BuildNewDatabase(server, path, true))
        return false;

    const NewDatabaseChoice choice = AskNewDatabaseName(LoadString(IDS_CREATE_DATABASE).c_str());
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, choice.name, path, choice.connect, false);
    if (!choice.connect && !replacesCurrent)
        return false;
    return UseNewLocalDatabase(server, path);
}

CALYRAApp::NewDatabaseChoice CALYRAApp::AskNewDatabaseName(const char* caption) {
    const std::string configured =
        RegistryKey::Open(HKEY_CURRENT_USER, DatabaseKey, false).ReadString("Path").value_or("");
    NewDatabaseChoice choice;
    if (configured.empty()) {
        choice.name = LoadString(IDS_DEFAULT_DATABASE_NAME);
        choice.connect = true;
        return choice;
    }
    TConversionDoneForm form(caption, false);
    form.ShowModal();
    choice.name = form.DatabaseName;
    choice.connect = form.Connect;
    choice.asked = true;
    return choice;
}

bool CALYRAApp::UseNewLocalDatabase(const std::string& server, const std::string& path) {
    DatabaseServer = server;
    DatabasePath = path;
    if (!OpenLocalDatabase(DatabaseServer))
        return false;
    if (DatabaseType == NetworkServerDatabase) {
        Offline = true;
        WriteDatabaseInteger("offline", 1);
    }
    return true;
}

void CALYRAApp::MoveDatabasesFromProgramFiles() {
    const struct {
        const char* list;
        const std::string* folder;
        bool databases;
    } lists[] = {
        {LocalDatabaseListKey, &DatabaseLocation, true},
        {BackupListKey, &BackupLocation, false},
    };
    for (const auto& entry : lists) {
        const RegistryKey list = RegistryKey::Open(HKEY_CURRENT_USER, entry.list, false);
        for (const std::string& sub : list.SubKeyNames()) {
            const RegistryKey key = RegistryKey::Open(list.Handle(), sub, false);
            const std::string name = key.ReadString("Name").value_or("");
            const std::string oldPath = key.ReadString("Path").value_or("");
            if (!FileExists(oldPath))
                continue;
            const std::string newPath = JoinPath(*entry.folder, fs::path(oldPath).filename().string());
            if (entry.databases && DatabaseType == LocalServerDatabase) {
                try {
                    IBPP::Service service =
                        IBPP::ServiceFactory("localhost", DatabaseUser, DatabasePassword);
                    service->Connect();
                    service->Shutdown(oldPath, IBPP::dsForce, 0);
                    service->Disconnect();
                } catch (const IBPP::Exception&) {
                }
            }
            std::error_code error;
            fs::copy_file(oldPath, newPath, fs::copy_options::none, error);
            const bool current = entry.databases && oldPath == DatabasePath;
            if (current)
                DatabasePath = newPath;
            AddDatabaseToList(HKEY_CURRENT_USER, entry.list, name, newPath, current, false);
        }
    }
    if (DatabaseType == LocalServerDatabase) {
        std::vector<std::string> names;
        std::vector<std::string> paths;
        ReadFirebirdAliases(names, paths, "");
        WriteFirebirdAliases(names, paths, "");
    }
}

void CALYRAApp::CmDatabaseCharSet() {
    TCharSetForm form(DatabaseCharSet);
    if (form.ShowModal() != IDOK)
        return;
    if (form.CharSet.empty()) {
        DatabaseCharSet = GetDefaultCharSet();
    } else if (form.CharSet != DatabaseCharSet) {
        DatabaseCharSet = form.CharSet;
        WriteDatabaseString("CharSet", DatabaseCharSet);
    }
}
