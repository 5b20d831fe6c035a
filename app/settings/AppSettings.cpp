// The settings store of the application object: where it is, the first
// start's copy of the factory INI file, the update file, reading every
// value at start-up, writing them back, and the restore-defaults command.
//
// Reading and writing go section group by section group, in fixed orders
// (ReadSettings, SaveSettings); the groups themselves are the catalogue's
// (SettingsCatalogue.cpp).

#include "app/settings/AppSettings.h"

#include "app/settings/FactorySettings.h"
#include "app/settings/RegistryScript.h"
#include "app/settings/SettingsCatalogue.h"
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

#include <cstdlib>

namespace {

constexpr const char* kDamagedSettingsText =
    "The saved settings could not be read. The damaged settings file was set aside, "
    "and the program starts with the default settings.";
constexpr const char* kSettingsCaption = "Settings";

bool SettingsKeyExists(const std::string& settingsKey) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, settingsKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

void ShowStartProblem(const std::string& text) {
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(nullptr, text.c_str(), kSettingsCaption, MB_OK | MB_ICONEXCLAMATION);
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
    // A damaged factory file is not read at all: the built-in defaults
    // stand in for every value it would have given. It is reported when
    // the start would have taken its settings.
    const std::string problem = calyra::CheckFactoryFile(iniFile);
    const std::string factoryFile = problem.empty() ? iniFile : std::string();
    const bool importFactory = force || !SettingsKeyExists(SettingsKey);
    FactoryFileProblem = importFactory ? problem : std::string();

    if (importFactory) {
        // A missing INI file reads as empty: every value takes its default.
        VCL::TIniFile factory(factoryFile);
        win::RegistryBatch batch(HKEY_CURRENT_USER);
        try {
            ReadSettings(factory);
            SaveSettings();
        } catch (const std::exception&) {
            // What was read and stored so far stays; the start goes on.
        }
        // The preset lists 0 and 1 come from the same factory file
        // (ReadPresets, SavePresets for each list).
        ImportFactoryPresets(factory);
    }

    // A settings update left for this user: imported into the user's own
    // settings before they are read, so its values win on this start.
    std::string updateProblem;
    calyra::ImportUpdateFile(RegistryRootKey, updateProblem);

    // Outside ZQV mode the presets an update delivered join the stored lists.
    if (!ZQVMode) {
        MergeNewPresets();
    }

    try {
        VCL::TRegistryIniFile store(SettingsKey, KEY_ALL_ACCESS);
        ReadSettings(store);
    } catch (const std::exception&) {
        // The values read so far stay.
    }
    // The image libraries always come from the program folder's INI file.
    if (!factoryFile.empty()) {
        try {
            VCL::TIniFile factory(factoryFile);
            ReadImageLibraries(factory);
        } catch (const std::exception&) {
        }
    }

    if (damaged) {
        ShowStartProblem(kDamagedSettingsText);
    }
    if (!FactoryFileProblem.empty()) {
        ShowStartProblem(FactoryFileProblem);
    }
    if (!updateProblem.empty()) {
        ShowStartProblem(updateProblem);
    }
}

void CALYRAApp::ReadSettings(VCL::TCustomIniFile& store) {
    calyra::ReadHardware(*this, store);
    calyra::ReadLinkSetup(*this);
    calyra::ReadFoldersAndHelp(*this, store);
    calyra::ReadProgramValues(*this, store);
    calyra::ReadMasticationThresholds(store);
    calyra::ReadColorSchemes(*this, store);
    calyra::ReadTextList(store, "Trace Comments", "C", TraceComments);
    if (ZQVMode) {
        calyra::ReadTextList(store, "Summary Titles", "T", SummaryTitles);
        MirrorSummaryTitles();
    }
    calyra::ReadFonts(store);
    calyra::ReadDisplaySwitches(*this, store);
    calyra::ReadMargins(*this, store);
    calyra::ReadPrintTemplates(*this, store);
    calyra::ReadImagePath(*this, store);
    ReadImageLibraries(store);
}

void CALYRAApp::SaveSettings() {
    // One replacement of the settings file for all of it.
    win::RegistryBatch batch(HKEY_CURRENT_USER);
    VCL::TRegistryIniFile store(SettingsKey, KEY_ALL_ACCESS);
    calyra::SaveProgramTexts(*this, store);
    calyra::SaveMasticationThresholds(store);
    calyra::SaveHardware(*this, store);
    calyra::SaveColorScheme(*this);
    calyra::SaveTextList(store, "Trace Comments", "C", TraceComments);
    if (ZQVMode) {
        calyra::SaveTextList(store, "Summary Titles", "T", SummaryTitles);
    }
    calyra::SaveProgramSwitches(*this, store);
    calyra::SaveMargins(*this, store);
    calyra::SaveImageLibraries(*this, store);
    calyra::SavePrintTemplates(*this, store);
    calyra::SaveFonts(store);
}

void CALYRAApp::ReadImageLibraries(VCL::TCustomIniFile& store) {
    ImageLibraries.clear();
    for (int n = 1;; ++n) {
        std::string value = store.ReadString("IMAGE_LIBRARIES", "Library" + std::to_string(n), "");
        if (value.empty()) {
            break;
        }
        value = value.substr(0, 259);
        std::size_t at = 0;
        std::string title;
        while (at < value.size() && value[at] != ',' && title.size() < 40) {
            title += value[at++];
        }
        if (at < value.size() && value[at] == ',') {
            ++at;
        }
        while (at < value.size() && value[at] == ' ') {
            ++at;
        }
        std::string folder;
        while (at < value.size() && value[at] != ',' && folder.size() < 260) {
            folder += value[at++];
        }
        if (at < value.size() && value[at] == ',') {
            ++at;
        }
        while (at < value.size() && value[at] == ' ') {
            ++at;
        }
        const int id = static_cast<int>(std::strtol(value.c_str() + at, nullptr, 10));
        ImageLibraries.emplace_back(title, folder, ImageFolder + folder, id);
    }
}

void CALYRAApp::MirrorSummaryTitles() {
    HKEY summaries = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, (RegistryRootKey + SummariesSubKey).c_str(), 0, nullptr,
                       REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &summaries, nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegDeleteTree(summaries, "ZQV");
    RegCloseKey(summaries);
    HKEY mirror = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, (RegistryRootKey + ZQVSummariesSubKey).c_str(), 0, nullptr,
                       REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &mirror, nullptr) != ERROR_SUCCESS) {
        return;
    }
    for (std::size_t i = 0; i < SummaryTitles.size(); ++i) {
        const std::string& title = SummaryTitles[i];
        // The title's characters without a terminating NUL.
        RegSetValueEx(mirror, ("T" + std::to_string(i + 1)).c_str(), 0, REG_SZ,
                      reinterpret_cast<const BYTE*>(title.data()), static_cast<DWORD>(title.size()));
    }
    RegCloseKey(mirror);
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

std::unique_ptr<OWL::TPrinter> CreatePrinter() { return std::make_unique<OWL::TPrinter>(); }
