// Converting an old flat-file patient database (wizard task 2): a new
// database is made, the old folder's index is rebuilt from its patient
// folders, the patients and their recordings are converted with a progress
// form that can stop the run, and the new database is listed and, when
// asked for, connected.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseOperations.h"
#include "app/patients/NewDatabase.h"
#include "app/patients/OldPatientDatabase.h"
#include "app/patients/RegistryKey.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/MessageDialogs.h"
#include "app/shell/ProgramStrings.h"
#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "platform/owl/Frame.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <filesystem>
#include <memory>

using namespace calyra;
namespace fs = std::filesystem;

namespace {

// Paths are compared as the file system sees them: the same text, or two
// names of one existing file.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    if (a == b)
        return true;
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// The name under which the local database list holds `path`; the path
// itself when it is not listed.
std::string ListedName(const std::string& path) {
    const RegistryKey list = RegistryKey::Open(HKEY_CURRENT_USER, LocalDatabaseListKey, false);
    for (const std::string& sub : list.SubKeyNames()) {
        const RegistryKey entry = RegistryKey::Open(list.Handle(), sub, false);
        const std::string name = entry.ReadString("Name").value_or("");
        if (!name.empty() && entry.ReadString("Path").value_or("") == path)
            return name;
    }
    return path;
}

} // namespace

bool CALYRAApp::ConvertOldDatabase(const std::string& source, const std::string& destination) {
    HWND owner = FormOwner();
    // A network client's new database is a local file opened without a
    // server; the connection's server changes only if it becomes the
    // database in use.
    const std::string server = DatabaseType == NetworkServerDatabase ? std::string() : DatabaseServer;
    const std::string oldFolder = OldDatabaseFolder(source);
    const std::string file = NewDatabaseFile(destination);

    // The database in use, and any database another program has open, is
    // refused before anything changes (BuildNewDatabase): the connection
    // stays. The current database's file is replaced only while it is not
    // open, and then reconnected below.
    const bool replacesCurrent = SameFile(file, DatabasePath);
    if (!BuildNewDatabase(server, file, true))
        return false;

    auto target = std::make_unique<FirebirdDatabase>(server, file, DatabaseUser, DatabasePassword,
                                                     DatabaseCharSet);
    try {
        target->Connect();
    } catch (const DBConnectException&) {
        MessageBeep(MB_ICONEXCLAMATION);
        const std::string text = clyrdb::FormatText(LoadString(IDS_UNABLE_TO_CONNECT).c_str(), win::Utf8ToCp1252(file).c_str());
        MessageBox(owner, text.c_str(), LoadString(IDS_DATABASE_CREATION_ERROR).c_str(),
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    } catch (const DBVersionException&) {
        // The new database is attached all the same.
    }

    // The old index is rebuilt from the patient folders; its patients are
    // what the conversion reads.
    std::string patientsFile;
    int patientFolders = 0;
    {
        TClyDataBase reader(oldFolder, false, false, GetResources().Handle());
        if (!reader.IsOpen())
            return false;
        bool rebuilt = false;
        {
            std::unique_ptr<TMessageDialog> scanning =
                TMessageDialog::ShowOver(GetMainWindow(), LoadString(IDS_SCANNING_OLD_DATABASE), this);
            rebuilt = reader.RebuildPatientIndex(patientFolders);
            if (scanning)
                scanning->Destroy();
        }
        if (!reader.IsOpen() || patientFolders == 0) {
            MessageBeep(MB_ICONSTOP);
            const std::string text =
                clyrdb::FormatText(LoadString(IDS_OLD_DATABASE_NOT_READ).c_str(), win::Utf8ToCp1252(oldFolder).c_str());
            MessageBox(owner, text.c_str(), LoadString(IDS_CONVERSION_ERROR).c_str(), MB_OK | MB_ICONSTOP);
            if (!rebuilt)
                return false;
        }
        patientsFile = reader.GetIndexPath();
    }

    bool converted = false;
    {
        TImportProgressScope progress(owner, LoadString(IDS_CONVERTING_DATABASE), true);
        progress.SetTotal(patientFolders);
        try {
            converted = target->ConvertDB(patientsFile.c_str(), UpdateImportProgress);
        } catch (const IBPP::Exception&) {
            // A database failure that ended the run: the new file is kept
            // but not listed.
            converted = false;
        }
    }
    target.reset();
    if (!converted)
        return false;

    bool result = false;
    NewDatabaseChoice choice;
    if (replacesCurrent) {
        // No form asks: the entry of the replaced database keeps its name.
        choice.name = ListedName(file);
    } else {
        choice = AskNewDatabaseName(nullptr);
        result = choice.asked;
    }
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, choice.name, file, choice.connect, false);
    if ((choice.connect || replacesCurrent) && UseNewLocalDatabase(server, file))
        result = true;
    return result;
}
