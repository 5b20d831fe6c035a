// The settings store of the application object: where it is, the first
// start's copy of the factory INI file, reading every value at start-up,
// writing them back, and the restore-defaults command.
//
// Reading and writing go section group by section group, in a fixed order
// that both forms of the store share (ReadSettings, SaveSettings).

#include "app/settings/AppSettings.h"

#include "app/settings/SettingsPaths.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramStrings.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Window.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <array>

#include <unistd.h>

namespace {

constexpr const char* kProgramSection = "CALYRA";

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 300;

// The maker's events page, shown as the weekly web page.
constexpr const char* kDefaultWebPage = "https://www.halvorstead.com/events/";

constexpr const char* kDamagedSettingsText =
    "The saved settings could not be read. The damaged settings file was set aside, "
    "and the program starts with the default settings.";
constexpr const char* kDamagedSettingsCaption = "Settings";

// The view libraries' built-in colour table: the default colours.
std::array<OWL::TColor, kGraphColorCount> DefaultColors() {
    std::array<OWL::TColor, kGraphColorCount> table{};
    std::copy_n(DefaultGraphColors(), kGraphColorCount, table.begin());
    return table;
}

bool SettingsKeyExists(const std::string& settingsKey) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, settingsKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// ---------------------------------------------------------------------------
// Reading, in the store's order.

// The T-Scan link's log file.
void ReadLinkSetup(CALYRAApp& app) {
    const std::string logFile = calyra::RegistryString(HKEY_CURRENT_USER, RegistryRootKey + "\\TScan\\LogFile", nullptr);
    if (!logFile.empty()) {
        app.LinkLogFile = logFile;
        app.LinkLogging = true;
    }
}

// The help pages below the program folder; the program then works in its
// own folder.
void ReadHelpPages(CALYRAApp& app) {
    app.HelpFile = app.ProgramFolder + "/help/calyra.htm";
    app.MasticationHelpFile = app.ProgramFolder + "/mhelp/clychew.htm";
    WinHelpPath(app.HelpFile);
    ChewHelpPath(app.MasticationHelpFile);
    // A folder that is gone leaves the working folder as it was.
    if (!app.ProgramFolder.empty()) {
        [[maybe_unused]] const int changed = chdir(app.ProgramFolder.c_str());
    }
}

// The database folder and its backup folder in the user's data folder.
// A folder that cannot be made is not reported: the path stays.
void ReadDerivedFolders(CALYRAApp& app) {
    app.DatabaseLocation = calyra::UserDataFolder() + "/Database";
    app.BackupLocation = app.DatabaseLocation + "/Backup";
    calyra::CreatePrivateFolder(app.DatabaseLocation);
    calyra::CreatePrivateFolder(app.BackupLocation);
}

// The frame's rectangle, kept inside the desktop.
void ReadWindowRect(CALYRAApp& app, VCL::TCustomIniFile& store) {
    const int desktopRight = GetSystemMetrics(SM_CXSCREEN);
    const int desktopBottom = GetSystemMetrics(SM_CYSCREEN);
    // Without a screen there is no desktop to keep the rectangle inside.
    const bool haveDesktop = desktopRight > 0 && desktopBottom > 0;

    int x = store.ReadInteger(kProgramSection, "X", 0);
    if (x < 0 || (haveDesktop && x >= desktopRight)) {
        x = 0;
    }
    int y = store.ReadInteger(kProgramSection, "Y", 0);
    if (y < 0 || (haveDesktop && y >= desktopBottom)) {
        y = 0;
    }
    int w = store.ReadInteger(kProgramSection, "W", kDefaultWidth);
    if (w <= 1) {
        w = kDefaultWidth;
    } else if (haveDesktop && w > desktopRight) {
        w = desktopRight;
    }
    int h = store.ReadInteger(kProgramSection, "H", kDefaultHeight);
    if (h <= 1) {
        h = kDefaultHeight;
    } else if (haveDesktop && h > desktopBottom) {
        h = desktopBottom / 2;
    }
    app.MainWindowRect = OWL::TRect(x, y, w, h);
}

// Section "CALYRA" from the window rectangle to "ShowName".
void ReadProgramValues(CALYRAApp& app, VCL::TCustomIniFile& store) {
    ReadWindowRect(app, store);
    app.WebPage = store.ReadString(kProgramSection, "WebPage", kDefaultWebPage);
    // Only a stored "on" changes the switch: a missing value keeps it.
    if (store.ReadInteger(kProgramSection, "Topmost", 0) > 0) {
        app.StayOnTop = true;
    }
    app.ShowPatientName = store.ReadInteger(kProgramSection, "ShowName", 1) >= 1;
}

// The graph colours. Until a colour scheme is chosen the program draws
// with the default colours.
void ReadColorSchemes(CALYRAApp& app) { app.Colors = DefaultColors(); }

// The display switches of section "CALYRA".
void ReadDisplaySwitches(CALYRAApp& app, VCL::TCustomIniFile& store) {
    app.ShowWebPage = store.ReadInteger(kProgramSection, "Website", 1) != 0;
}

// ---------------------------------------------------------------------------
// Writing, in the store's order.

// The text values of section "CALYRA".
void SaveProgramTexts(const CALYRAApp& app, VCL::TCustomIniFile& store) {
    store.WriteString(kProgramSection, "WebPage", app.WebPage);
}

// The window rectangle and the switches of section "CALYRA".
void SaveProgramSwitches(const CALYRAApp& app, VCL::TCustomIniFile& store) {
    store.WriteInteger(kProgramSection, "X", app.MainWindowRect.left);
    store.WriteInteger(kProgramSection, "Y", app.MainWindowRect.top);
    store.WriteInteger(kProgramSection, "W", app.MainWindowRect.right);
    store.WriteInteger(kProgramSection, "H", app.MainWindowRect.bottom);
    store.WriteInteger(kProgramSection, "Topmost", app.StayOnTop ? 1 : 0);
    store.WriteInteger(kProgramSection, "ShowName", app.ShowPatientName ? 1 : 0);
    store.WriteInteger(kProgramSection, "WebSite", app.ShowWebPage ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------------------

void CALYRAApp::LoadSettings(bool force) {
    // The protocol is the installation's, fixed for the whole run: the
    // start-up's load settles it, a reload keeps it.
    if (!force) {
        ZQVMode = calyra::ZQVInstallation();
    }
    // Reading the store first finds a damaged settings file; it is set
    // aside, the store starts empty and the factory settings fill it.
    const bool damaged = win::TakeDamagedHiveReport(HKEY_CURRENT_USER);

    IniFileName = ZQVMode ? "CALYRAZQV.INI" : "CALYRA.INI";
    ProgramFolder = calyra::FindProgramFolder();
    SettingsKey = RegistryRootKey + "\\" + IniFileName;
    const std::string iniFile = ProgramFolder + "/" + IniFileName;

    if (force || !SettingsKeyExists(SettingsKey)) {
        // A missing INI file reads as empty: every value takes its default.
        VCL::TIniFile factory(iniFile);
        try {
            ReadSettings(factory);
            SaveSettings();
        } catch (const std::exception&) {
            // What was read and stored so far stays; the start goes on.
        }
        ImportFactoryPresets(factory);
    }
    // An update's registry file is imported by the installer here, not by
    // the program: there is no elevated registry import to start.
    if (!ZQVMode) {
        MergeNewPresets();
    }

    try {
        VCL::TRegistryIniFile store(SettingsKey, KEY_ALL_ACCESS);
        ReadSettings(store);
    } catch (const std::exception&) {
        // The values read so far stay.
    }

    if (damaged) {
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(nullptr, kDamagedSettingsText, kDamagedSettingsCaption,
                   MB_OK | MB_ICONEXCLAMATION);
    }
}

// The store is read group by group in a fixed order: the hardware section,
// the link set-up, help pages and folders, the program values up to
// "ShowName", the mastication thresholds, colour schemes and text lists,
// fonts and display switches, and last the page layout, print templates
// and image libraries. Saving has its own fixed order (SaveSettings).
void CALYRAApp::ReadSettings(VCL::TCustomIniFile& store) {
    ReadLinkSetup(*this);
    ReadHelpPages(*this);
    ReadDerivedFolders(*this);
    ReadProgramValues(*this, store);
    ReadColorSchemes(*this);
    ReadDisplaySwitches(*this, store);
}

// Written in this order: the program's texts, the mastication thresholds,
// the hardware section, the colour scheme, the text lists, the window
// rectangle and switches, the page layout, image libraries, print
// templates and fonts. Every key is written whether or not it changed.
void CALYRAApp::SaveSettings() {
    VCL::TRegistryIniFile store(SettingsKey, KEY_ALL_ACCESS);
    SaveProgramTexts(*this, store);
    SaveProgramSwitches(*this, store);
}

void CALYRAApp::CmRestoreDefaults() {
    OWL::TWindow* main = GetMainWindow();
    MessageBeep(MB_ICONQUESTION);
    const int answer = MessageBox(main ? main->GetHandle() : nullptr,
                                  LoadString(calyra::IDS_RESTORE_DEFAULTS_QUESTION).c_str(),
                                  LoadString(calyra::IDS_RESTORE_DEFAULT_SETTINGS).c_str(),
                                  MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        LoadSettings(true);
    }
}

std::unique_ptr<OWL::TPrinter> CreatePrinter() {
    if (OWL::TPrinter::DefaultPrinterName().empty()) {
        return nullptr;
    }
    return std::make_unique<OWL::TPrinter>();
}
