// The database configuration of the application object: reading it at
// start-up and showing the kind of connection.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/RegistryKey.h"
#include "app/shell/CALYRAApp.h"
#include "platform/owl/Gadgets.h"
#include "platform/owl/StatusBar.h"

#include <filesystem>

using namespace calyra;

namespace {

// The status bar's text gadget that shows the kind of connection.
constexpr int DatabaseStatusGadget = 80;

} // namespace

// Puts usable defaults in place first, then replaces them from the registry, so a failed open
// leaves a local file database with the default user. The order matters: the installer's marker
// may fill the user's key, and DatabaseType must be known before the server is worked out.
void CALYRAApp::LoadDatabaseConfig() {
    // What the program works with when the user's key cannot be opened.
    DatabaseType = LocalFileDatabase;
    DatabaseUser = DefaultDatabaseUser;
    DatabasePassword.clear();
    DatabaseCharSet = GetDefaultCharSet();

    const RegistryKey user = RegistryKey::Create(HKEY_CURRENT_USER, DatabaseKey);
    if (!user.IsOpen())
        return;

    // The installer's marker: the user's own, else the machine's.
    bool fromMachine = false;
    // A marker under the user's key wins even when it is 0, so once 0 has been written below,
    // later starts do not look at the machine's marker.
    if (const auto state = user.ReadInteger("NewInstallation")) {
        NewInstallationState = *state;
    } else {
        const RegistryKey machine = RegistryKey::Open(HKEY_LOCAL_MACHINE, DatabaseKey, false);
        if (const auto machineState = machine.ReadInteger("NewInstallation")) {
            NewInstallationState = *machineState;
            fromMachine = true;
        }
    }
    // State 3 found under the machine's key copies that key's contents to the user's. This must
    // come before the reads below, which then find the copied values, and before the user's marker
    // is reset.
    if (NewInstallationState == 3 && fromMachine) {
        const RegistryKey machine = RegistryKey::Open(HKEY_LOCAL_MACHINE, DatabaseKey, false);
        if (machine.IsOpen())
            CopyKeyContents(machine.Handle(), user.Handle());
    }
    // Resets the stored marker only; NewInstallationState keeps its value for the rest of this
    // run.
    if (NewInstallationState > 0)
        user.WriteInteger("NewInstallation", 0);

    // The kind is the installer's choice; the user's copy is only written.
    DatabaseType = RegistryKey::Open(HKEY_LOCAL_MACHINE, DatabaseKey, false)
                       .ReadInteger("Type")
                       .value_or(LocalFileDatabase);
    user.WriteInteger("Type", DatabaseType);

    // For the other kinds ServerDatabase and Offline keep the values they had.
    if (DatabaseType == NetworkServerDatabase) {
        ServerDatabase = user.ReadString("ServerDB").value_or("");
        if (ServerDatabase.empty())
            ServerDatabase = DefaultDatabaseAlias;
        Offline = user.ReadInteger("offline").value_or(0) != 0;
    }
    DatabaseServer = ServerForKind(DatabaseType, user.ReadString("Server").value_or(""));

    DatabasePath = user.ReadString("Path").value_or("");
    DatabaseUser = user.ReadString("UserName").value_or("");
    if (DatabaseUser.empty())
        DatabaseUser = DefaultDatabaseUser;
    DatabasePassword = user.ReadString("Password").value_or("");
    if (DatabasePassword.empty())
        DatabasePassword.clear();
    DatabaseCharSet = user.ReadString("CharSet").value_or("");
    if (DatabaseCharSet.empty())
        DatabaseCharSet = GetDefaultCharSet();

    // A missing value counts as 1, so both are on until a 0 is stored.
    OpenSummary = user.ReadInteger("OpenSummary").value_or(1) != 0;
    OpenReport = user.ReadInteger("OpenReport").value_or(1) != 0;

    // With "/data" stored, backups go to "/data/Backup". An empty value leaves both locations
    // unchanged, and a folder that cannot be created is not reported here.
    const std::string location = user.ReadString("Location").value_or("");
    if (!location.empty()) {
        DatabaseLocation = location;
        BackupLocation = location + "/Backup";
        std::error_code ignored;
        std::filesystem::create_directories(BackupLocation, ignored);
    }

    // The schedule is read from the machine's key. Without that key the members stay as they are;
    // with it, each missing value gets its own default, such as hour 6, minute 0 and 10 backups
    // kept.
    const RegistryKey schedule = RegistryKey::Open(HKEY_LOCAL_MACHINE, AutoBackupKey, false);
    if (schedule.IsOpen()) {
        AutoBackupActive = schedule.ReadInteger("Active").value_or(0) != 0;
        AutoBackupDay = schedule.ReadInteger("Day").value_or(2);
        AutoBackupHour = schedule.ReadInteger("Hour").value_or(6);
        AutoBackupMinute = schedule.ReadInteger("Minute").value_or(0);
        MaxAutobackups = schedule.ReadInteger("MaxAutobackups").value_or(10);
    }
}

void CALYRAApp::ShowDatabaseStatus() {
    SetDatabaseStatusText(DatabaseStatusText(*this, Database != nullptr, DatabaseServer));
}

void CALYRAApp::SetDatabaseStatusText(const std::string& text) {
    if (!StatusBar)
        return;
    // The cast gives null for a missing gadget or one of another class, and the text is then
    // dropped.
    if (auto* gadget = dynamic_cast<OWL::TTextGadget*>(StatusBar->GadgetWithId(DatabaseStatusGadget)))
        gadget->SetText(text.c_str());
}
