// The settings catalogue: every key of the sections "HARDWARE", "CALYRA",
// "IMAGE_LIBRARIES", "Trace Comments", "Summary Titles", "FONT", "MARGINS",
// "PrintTemplate<n>" and "COLORSCHEME<n>", with its default and the rule
// applied when it is read.

#include "app/settings/SettingsCatalogue.h"

#include "app/reports/ReportAccountStore.h"

#include "app/settings/SettingsPaths.h"
#include "app/shell/CALYRAApp.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Window.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "platform/win/WinMessages.h"
#include "shared/HexDigit.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace calyra {

const char* const kDefaultHomePage = "https://www.halvorstead.com/";
const char* const kDefaultInstaCalPage = "https://www.halvorstead.com/support/daq-setup/";
const char* const kDefaultVideoPage = "https://www.halvorstead.com/videos/";
const char* const kDefaultHelpDeskPage = "https://www.halvorstead.com/support/faq/";
const char* const kDefaultWebPage = "https://www.halvorstead.com/events/";
const char* const kDefaultAccountSetupPage = "https://reports.halvorstead.com/account/setup/";
// Stored texts that ReadProgramValues replaces by kDefaultHelpDeskPage and kDefaultWebPage. The
// comparison is exact, so a character changed here would let the stored address through; any other
// page the user has set is kept.
const char* const kFormerHelpDeskPage = "http://www.halvorstead.com/helpdesk.htm";
const char* const kFormerWebPage = "http://www.halvorstead.com/info.htm";

namespace {

constexpr const char* kHardware = "HARDWARE";
constexpr const char* kProgram = "CALYRA";
constexpr const char* kFont = "FONT";
constexpr const char* kMargins = "MARGINS";
constexpr const char* kImageLibraries = "IMAGE_LIBRARIES";

// Used when W or H is missing and also when the stored value is 1 or less.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 300;
// ReadPrintTemplates looks at the sections PrintTemplate1 to PrintTemplate6 and at none beyond.
constexpr int kPrintTemplateSections = 6;

// The 3D calibration limits "VexaLimit1" to "VexaLimit12".
constexpr std::array<double, 12> kDefaultCalibrationLimits{3.0, 1.3, 2.1, 0.0, 0.9, -0.9,
                                                           2.5, 0.8, 2.1, 0.0, 0.9, -0.9};

// The App Paths keys of the partner programs (string table texts 5088 and 5092).
constexpr const char* kTScanAppPath =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tscan.exe";
constexpr const char* kMatScanAppPath =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\clinres.exe";


// Stored names count from 1 while the arrays count from 0, so callers pass i + 1:
// Numbered("EGNScale", 1) gives "EGNScale1", the key of EGNScale[0].
std::string Numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// Switches are stored as integers. A value other than 0 is on, so 2 and -1 count as on too;
// WriteSwitch stores just 1 or 0.
bool ReadSwitch(VCL::TCustomIniFile& store, const char* section, const char* key, bool defaultOn) {
    return store.ReadInteger(section, key, defaultOn ? 1 : 0) != 0;
}

void WriteSwitch(VCL::TCustomIniFile& store, const char* section, const char* key, bool on) {
    store.WriteInteger(section, key, on ? 1 : 0);
}

// A partner program named by its App Paths key: kept when it can be
// opened, otherwise a warning.
bool FindPartnerProgram(const char* appPathKey, const char* warning, std::string& program) {
    const std::string path = RegistryString(HKEY_LOCAL_MACHINE, appPathKey, nullptr);
    if (path.empty()) {
        return false;
    }
    // The path is handed out before the file is tried, so after a failed open the caller's string
    // still names it although the result is false. Without a registry entry the string stays
    // unchanged and no warning appears.
    program = path;
    // Opening for reading only tests that the file can be reached; nothing is read from it.
    // O_CLOEXEC keeps the descriptor from passing to a program started in the meantime.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        char text[600];
        // The warning serves as the format, so it must contain exactly one %s, for the path. A
        // text longer than 599 characters is cut to fit.
        std::snprintf(text, sizeof text, warning, path.c_str());
        MessageBeep(MB_OK);
        MessageBox(nullptr, text, "Warning", MB_OK);
        return false;
    }
    close(fd);
    return true;
}

// The frame's rectangle, kept inside the desktop.
void ReadWindowRect(CALYRAApp& app, VCL::TCustomIniFile& store) {
    const int desktopRight = GetSystemMetrics(SM_CXSCREEN);
    const int desktopBottom = GetSystemMetrics(SM_CYSCREEN);
    // Without a screen there is no desktop to keep the rectangle inside.
    const bool haveDesktop = desktopRight > 0 && desktopBottom > 0;

    // A left edge below 0 or not left of the desktop's right edge goes back to 0: on a desktop
    // 1920 wide, 1919 is kept and 1920 becomes 0. The top edge follows the same rule.
    int x = store.ReadInteger(kProgram, "X", 0);
    if (x < 0 || (haveDesktop && x >= desktopRight)) {
        x = 0;
    }
    int y = store.ReadInteger(kProgram, "Y", 0);
    if (y < 0 || (haveDesktop && y >= desktopBottom)) {
        y = 0;
    }
    int w = store.ReadInteger(kProgram, "W", kDefaultWidth);
    // A width of 1 or less becomes 800 with or without a screen. One wider than the desktop is cut
    // to it: 2500 on a desktop of 1920 gives 1920.
    if (w <= 1) {
        w = kDefaultWidth;
    } else if (haveDesktop && w > desktopRight) {
        w = desktopRight;
    }
    int h = store.ReadInteger(kProgram, "H", kDefaultHeight);
    if (h <= 1) {
        h = kDefaultHeight;
    } else if (haveDesktop && h > desktopBottom) {
        // Too large a height falls to half the desktop, not to the whole of it as the width does:
        // 1200 on a desktop of 1080 gives 540.
        h = desktopBottom / 2;
    }
    // The last two members carry the width and height, not the right and bottom edges.
    // SaveProgramSwitches relies on this when it writes right as "W" and bottom as "H", so the two
    // places have to change together.
    app.MainWindowRect = OWL::TRect(x, y, w, h);
}

// A colour of a "COLORSCHEME<n>" section: hexadecimal COLORREF text, read
// as far as it is hexadecimal.
OWL::TColor ParseSchemeColor(const std::string& text) {
    // Each digit shifts the value by four bits: "1F" gives 1 and then 31. An empty text, or one
    // that starts with a character that is no hexadecimal digit, leaves 0, which is black.
    unsigned long value = 0;
    for (char c : text) {
        const int digit = calyra::HexDigitValue(c);
        if (digit < 0) {
            break;
        }
        // The mask holds the value to 32 bits where unsigned long is wider, so of a longer text
        // the last eight digits count. The top byte is dropped after the loop: "FF102030" ends as
        // 0x102030.
        value = ((value << 4) | static_cast<unsigned long>(digit)) & 0xFFFFFFFFul;
    }
    return OWL::TColor(static_cast<COLORREF>(value & 0x00FFFFFFul));
}

} // namespace

// ---------------------------------------------------------------------------
// Reading.

void ReadHardware(CALYRAApp& app, VCL::TCustomIniFile& store) {
    // With an argument Noisebust_Frequency takes the value; without one, as in SaveHardware, it
    // returns it. The font and threshold functions below are used in the same two ways.
    Noisebust_Frequency(store.ReadInteger(kHardware, "NoiseBustFrequency", 60));
    app.MetronomeSpeed = store.ReadInteger(kHardware, "MetronomeSpeed", 1500);
    // The default of ReadInteger covers just a missing key, so a stored 0 needs this second step
    // to become 1500. The slow speed is treated alike, with 2500.
    if (app.MetronomeSpeed == 0) {
        app.MetronomeSpeed = 1500;
    }
    app.MetronomeSpeedSlow = store.ReadInteger(kHardware, "MetronomeSpeedSlow", 2500);
    if (app.MetronomeSpeedSlow == 0) {
        app.MetronomeSpeedSlow = 2500;
    }
    app.MetronomeSound = store.ReadInteger(kHardware, "MetronomeSound", 2);
    app.EGN12BitRecordFilter = store.ReadInteger(kHardware, "EGN12BitRecordFilter", 30);
    app.EGN12BitBiteRegFilter = store.ReadInteger(kHardware, "EGN12BitBiteRegFilter", 12);
    app.EMGBiteRegFilter = store.ReadInteger(kHardware, "EMGBiteRegFilter", 30);
    for (int i = 0; i < 6; ++i) {
        app.EGNScale[static_cast<std::size_t>(i)] =
            store.ReadFloat(kHardware, Numbered("EGNScale", i + 1), 1.0);
    }
    for (int i = 0; i < 8; ++i) {
        app.EMGGain[static_cast<std::size_t>(i)] =
            store.ReadFloat(kHardware, Numbered("EMGGain", i + 1), 5000.0);
    }
    // A stored 5 counts as 2 and -1 as 0, which bounds the index in the loop below. Entries of
    // DAQInterface past the count keep what they held.
    app.NumDAQInterfaces = std::clamp(store.ReadInteger(kHardware, "NumDAQInterfaces", 0), 0, 2);
    app.DAQInterfaceType = store.ReadInteger(kHardware, "DAQInterfaceType", 0);
    for (int i = 0; i < app.NumDAQInterfaces; ++i) {
        app.DAQInterface[static_cast<std::size_t>(i)] =
            store.ReadInteger(kHardware, Numbered("DAQInterface", i + 1), 0);
    }
    app.Magnet = store.ReadInteger(kHardware, "Magnet", 0);
    app.AcquisitionBoard = store.ReadString(kHardware, "AcquisitionBoard", "");
    app.EMGRealTimeFilter = ReadSwitch(store, kHardware, "EMG_RT_Filter", false);
    // Limits stored before "JTLimitsUpdated" reached 3 were of an older
    // calibration: they give way to today's defaults.
    const bool limitsCurrent = store.ReadInteger(kHardware, "JTLimitsUpdated", 0) > 2;
    // When limitsCurrent is false the stored limits are not read at all. When it is true, a single
    // missing limit still falls back to the default at its own index.
    for (int i = 0; i < 12; ++i) {
        const auto at = static_cast<std::size_t>(i);
        app.CalibrationLimits[at] = limitsCurrent
                                        ? store.ReadFloat(kHardware, Numbered("VexaLimit", i + 1),
                                                          kDefaultCalibrationLimits[at])
                                        : kDefaultCalibrationLimits[at];
    }
}

void ReadLinkSetup(CALYRAApp& app) {
    // Names and numbers are paired by index, so tscan::kMessageNames needs an entry for each
    // element of TScanMessages. The numbers are given out at run time and cannot be replaced by
    // constants.
    for (std::size_t i = 0; i < app.TScanMessages.size(); ++i) {
        app.TScanMessages[i] = RegisterWindowMessage(tscan::kMessageNames[i]);
    }
    app.TScanInstalled = FindPartnerProgram(
        kTScanAppPath, "The T-Scan program %s is not accessable.", app.TScanProgramPath);
    app.MatScanInstalled = FindPartnerProgram(
        kMatScanAppPath, "The MatScan program %s is not accessable.", app.MatScanProgramPath);
    const std::string logFile =
        RegistryString(HKEY_CURRENT_USER, RegistryRootKey + "\\TScan\\LogFile", nullptr);
    // A log file named in the registry is what turns logging on. Without one, both the path and
    // the switch stay as they were.
    if (!logFile.empty()) {
        app.TScanLogPath = logFile;
        app.TScanLogging = true;
    }
}

void ReadFoldersAndHelp(CALYRAApp& app, VCL::TCustomIniFile& store) {
    // The video folder: the program's class key first, then the user's.
    std::string movies =
        RegistryString(HKEY_CLASSES_ROOT, "Calyra.Application\\Videos\\Path", nullptr);
    if (movies.empty()) {
        movies = RegistryString(HKEY_CURRENT_USER, RegistryRootKey + "\\Videos\\Path", nullptr);
    }
    if (!movies.empty()) {
        app.MovieFolder = movies;
    }

    // Both help paths are built from ProgramFolder, which must be set before this call. The same
    // texts go to WinHelpPath and ChewHelpPath, so that the members and those functions agree.
    app.HelpFile = app.ProgramFolder + "/help/calyra.htm";
    app.MasticationHelpFile = app.ProgramFolder + "/mhelp/clychew.htm";
    WinHelpPath(app.HelpFile);
    ChewHelpPath(app.MasticationHelpFile);
    // A folder that is gone leaves the working folder as it was.
    if (!app.ProgramFolder.empty()) {
        [[maybe_unused]] const int changed = chdir(app.ProgramFolder.c_str());
    }

    // An empty or missing entry leaves the DataPath that the application already has.
    const std::string dataPath = store.ReadString(kProgram, "DataPath", "");
    if (!dataPath.empty()) {
        app.DataPath = dataPath;
    }
    // The shared documents of the design are the user's data folder here.
    // A folder that cannot be made is not reported: the path stays.
    const std::string base = UserDataFolder();
    CreatePrivateFolder(base);
    // The order goes from parent to child: the data folder is made above, then Database, then
    // Backup inside it. The two document folders at the end are only named here, not created.
    app.DatabaseLocation = base + "/Database";
    app.BackupLocation = app.DatabaseLocation + "/Backup";
    CreatePrivateFolder(app.DatabaseLocation);
    CreatePrivateFolder(app.BackupLocation);
    app.WebDocumentsFolder = base + "/Calyra Documents";
    app.InsuranceFolder = base + "/Insurance";
}

void ReadProgramValues(CALYRAApp& app, VCL::TCustomIniFile& store) {
    ReadWindowRect(app, store);
    app.EMailAddress = store.ReadString(kProgram, "EMail Address", "");
    app.EMailName = store.ReadString(kProgram, "EMail Name", "Halvorstead");
    app.HomePage = store.ReadString(kProgram, "Home Page", kDefaultHomePage);
    // This page is stored under the key "FTP Site", here and in SaveProgramTexts. Renaming the key
    // would lose an address the user has stored.
    app.InstaCalPage = store.ReadString(kProgram, "FTP Site", kDefaultInstaCalPage);
    app.VideoPage = store.ReadString(kProgram, "Video Page", kDefaultVideoPage);
    app.HelpDeskPage = store.ReadString(kProgram, "Help Desk", kDefaultHelpDeskPage);
    // The replacement happens in memory; the new address reaches the store when SaveProgramTexts
    // next runs.
    if (app.HelpDeskPage == kFormerHelpDeskPage) {
        app.HelpDeskPage = kDefaultHelpDeskPage;
    }
    app.WebPage = store.ReadString(kProgram, "WebPage", kDefaultWebPage);
    if (app.WebPage == kFormerWebPage) {
        app.WebPage = kDefaultWebPage;
    }
    app.ReportAccount = store.ReadString(kProgram, "Report Account", "");
    // The password lives in its private file; a value the settings store
    // still holds from earlier versions moves there (and is cleared from
    // the store when the settings are next written).
    app.ReportPassword = calyra::reports::ReadReportPassword();
    // The stored password is taken over just when the private file gave none, so that it cannot
    // replace a newer one kept there.
    if (const std::string former = store.ReadString(kProgram, "Report Password", "");
        !former.empty() && app.ReportPassword.empty()) {
        calyra::reports::WriteReportPassword(former);
        app.ReportPassword = former;
    }
    app.AccountSetupPage = store.ReadString(kProgram, "Account Setup", kDefaultAccountSetupPage);
    // Only a stored "on" changes the switch: a missing value keeps it.
    if (store.ReadInteger(kProgram, "Topmost", 0) > 0) {
        app.StayOnTop = true;
    }
    // A negative value counts as off here, whereas ReadSwitch would take it as on. The same holds
    // for "ShowName", which is on when missing.
    app.SkipTutorial = store.ReadInteger(kProgram, "SkipTutorial", 0) >= 1;
    app.ShowPatientName = store.ReadInteger(kProgram, "ShowName", 1) >= 1;
}

void ReadMasticationThresholds(VCL::TCustomIniFile& store) {
    // These values live behind global functions and not in CALYRAApp, which is why no application
    // is passed. SaveMasticationThresholds fetches them from the same functions under the same
    // keys.
    GlobalStartingCycleNumber(store.ReadInteger(kProgram, "Starting Cycle", 1));
    GlobalDefaultNumberOfCycles(store.ReadInteger(kProgram, "Chewing Cycles", 15));
    GlobalOcclusalThreshold(store.ReadFloat(kProgram, "Occlusion", 0.3));
    GlobalStandardDeviationThreshold(store.ReadFloat(kProgram, "StdDev", 2.0));
}

void ReadColorSchemes(CALYRAApp& app, VCL::TCustomIniFile& store) {
    const auto& defaults = ClyDefaultColors();
    // The stored choice is read first so that a section with "Default" set to "Y" can replace it
    // in the loop. With several such sections the last one wins.
    std::string current = ClyColorScheme::ReadCurrentName();
    // Schemes delivered with the INI file replace stored ones of their name.
    for (int n = 1;; ++n) {
        const std::string section = Numbered("COLORSCHEME", n);
        const std::string name = store.ReadString(section, "Name", "");
        // The first number without a name ends the search: with COLORSCHEME1 and COLORSCHEME3 in
        // the store, the third is not reached.
        if (name.empty()) {
            break;
        }
        // The table holds 27 colours: more are not taken.
        const int count = std::clamp(store.ReadInteger(section, "Count", kSchemeColorCount), 0,
                                     kSchemeColorCount);
        ClyColorScheme scheme;
        scheme.SetName(name);
        scheme.SetCount(count);
        for (int i = 0; i < count; ++i) {
            const std::string text = store.ReadString(section, Numbered("Color", i + 1), "");
            const auto at = static_cast<std::size_t>(i);
            // app.Colors is only scratch space here; the loop at the end fills it again from the
            // scheme finally chosen. A missing colour takes the default at its own index, not
            // black.
            app.Colors[at] = text.empty() ? defaults[at] : ParseSchemeColor(text);
            scheme.Color(i) = app.Colors[at];
        }
        scheme.Save();
        if (store.ReadString(section, "Default", "N") == "Y") {
            current = name;
        }
    }
    // Without a name the scheme the application already holds stays, and the count check below
    // decides whether it can be used.
    if (!current.empty()) {
        app.ColorScheme = ClyColorScheme(current);
    }
    // A scheme without colours is replaced by "Classic", built from the defaults and saved, so
    // that a scheme of that name exists when SaveColorScheme makes it the current one.
    if (app.ColorScheme.GetCount() == 0) {
        app.ColorScheme.SetName("Classic");
        app.ColorScheme.SetCount(kSchemeColorCount);
        for (int i = 0; i < kSchemeColorCount; ++i) {
            app.ColorScheme.Color(i) = defaults[static_cast<std::size_t>(i)];
        }
        app.ColorScheme.Save();
    }
    // A scheme may hold fewer colours than the table: with 20 of 27, indexes 0 to 19 come from the
    // scheme and 20 to 26 from the defaults. A larger count is cut to the table.
    const int taken = std::min(app.ColorScheme.GetCount(), kSchemeColorCount);
    for (int i = 0; i < kSchemeColorCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        app.Colors[at] = i < taken ? app.ColorScheme.Color(i) : defaults[at];
    }
}

void ReadTextList(VCL::TCustomIniFile& store, const std::string& section, const std::string& prefix,
                  std::vector<std::string>& list) {
    // Texts are added to what the list already holds, and one that is already there is skipped.
    // Reading stops at the first missing or empty number, so entries behind a gap are not found.
    for (int n = 1;; ++n) {
        const std::string text = store.ReadString(section, prefix + std::to_string(n), "");
        if (text.empty()) {
            break;
        }
        if (std::find(list.begin(), list.end(), text) == list.end()) {
            list.push_back(text);
        }
    }
}

void ReadFonts(VCL::TCustomIniFile& store) {
    // The three groups of keys differ in one default: the style is 700 for the first and 400 for
    // the narrative and summary fonts.
    FontName(store.ReadString(kFont, "Name", "Arial").c_str());
    FontSize(store.ReadInteger(kFont, "Size", -14));
    FontStyle(store.ReadInteger(kFont, "Style", 700));
    NarrativeFontName(store.ReadString(kFont, "NarrativeName", "Arial").c_str());
    NarrativeFontSize(store.ReadInteger(kFont, "NarrativeSize", -14));
    NarrativeFontStyle(store.ReadInteger(kFont, "NarrativeStyle", 400));
    SummaryFontName(store.ReadString(kFont, "SummaryName", "Arial").c_str());
    SummaryFontSize(store.ReadInteger(kFont, "SummarySize", -14));
    SummaryFontStyle(store.ReadInteger(kFont, "SummaryStyle", 400));
}

void ReadDisplaySwitches(CALYRAApp& app, VCL::TCustomIniFile& store) {
    AnteriorToLeft(ReadSwitch(store, kProgram, "APSense", true));
    FacesOn(ReadSwitch(store, kProgram, "Faces", true));
    SetJVACutoffFrequency(store.ReadInteger(kProgram, "JVACutoff", 300));
    SetJVAClipFrequency(store.ReadInteger(kProgram, "JVAClip", 0));
    DisplayXYVelocity(ReadSwitch(store, kProgram, "XYVelocity", true));
    DisplayXYHorizontal(ReadSwitch(store, kProgram, "XYHorizontal", true));
    DisplayXYRotations(ReadSwitch(store, kProgram, "XYRotations", true));
    DisplayXYMeasurements(ReadSwitch(store, kProgram, "XYNumbers", true));
    MetronomeFace(ReadSwitch(store, kProgram, "MetronomeFace", true));
    app.AutoZoom = ReadSwitch(store, kProgram, "AutoZoom", true);
    app.AutoRecord = ReadSwitch(store, kProgram, "AutoRecord", true);
    app.AutoPause = ReadSwitch(store, kProgram, "AutoPause", false);
    app.AutoMirrorQuery = ReadSwitch(store, kProgram, "AutoMirrorQuery", true);
    // MirrorQuery starts from the stored switch. SaveProgramSwitches later stores
    // app.AutoMirrorQuery, not the value behind this function.
    MirrorQuery(app.AutoMirrorQuery);
    app.LargeIcons = ReadSwitch(store, kProgram, "LargeIcons", true);
    DefaultZoomWidth(store.ReadInteger(kProgram, "ZoomWidth", 256));
    app.ShowWebPage = ReadSwitch(store, kProgram, "Website", true);
    app.ShowWebDocs = ReadSwitch(store, kProgram, "Webdocs", false);
    VorqBiteRegCursor(ReadSwitch(store, kProgram, "NewStyleBiteRegCursor", false));
}

void ReadMargins(CALYRAApp& app, VCL::TCustomIniFile& store) {
    // The order fixes what the indexes mean: PrintMargins[0] is "Left" and PrintMargins[4] is
    // "Separation". SaveMargins has its own copy of this list, and a change of order in just one
    // of them would swap stored margins.
    const char* keys[5] = {"Left", "Right", "Top", "Bottom", "Separation"};
    for (std::size_t i = 0; i < 5; ++i) {
        app.PrintMargins[i] = static_cast<float>(store.ReadFloat(kMargins, keys[i], 0.0));
    }
    // A stored 0 or negative number becomes 1, while a missing one gives 4.
    app.PrintTile = std::max(1, store.ReadInteger(kMargins, "Tile", 4));
    app.PrintSequence = ReadSwitch(store, kMargins, "Sequence", false);
    app.SinglePageReports = ReadSwitch(store, kMargins, "SinglePageReports", true);
    app.UseTemplates = ReadSwitch(store, kMargins, "UseTemplates", true);
    app.PrintOrientation = static_cast<short>(store.ReadInteger(kMargins, "Orientation", 2));
}

void ReadPrintTemplates(CALYRAApp& app, VCL::TCustomIniFile& store) {
    // Clearing first keeps a second read from adding the same templates again.
    app.PrintTemplates.clear();
    for (int n = 1; n <= kPrintTemplateSections; ++n) {
        const std::string section = Numbered("PrintTemplate", n);
        const std::string name = store.ReadString(section, "Name", "");
        // A nameless section is skipped and the search goes on, so PrintTemplate3 is read even
        // when PrintTemplate2 is missing. The loop over the colour schemes would stop there.
        if (name.empty()) {
            continue;
        }
        TPrintTemplate printTemplate(name);
        printTemplate.Read(store, section);
        app.PrintTemplates.push_back(std::move(printTemplate));
    }
}

void ReadImagePath(CALYRAApp& app, VCL::TCustomIniFile& store) {
    app.ImageFolder = store.ReadString(kProgram, "ImagePath", "");
    // Whichever branch runs, the folder ends in a slash, so a file name can be appended directly:
    // "/data/img" becomes "/data/img/". The default needs ProgramFolder to be set already.
    if (app.ImageFolder.empty()) {
        app.ImageFolder = app.ProgramFolder + "/IMAGES/";
    } else if (app.ImageFolder.back() != '/') {
        app.ImageFolder += '/';
    }
}

// ---------------------------------------------------------------------------
// Writing.

void SaveProgramTexts(const CALYRAApp& app, VCL::TCustomIniFile& store) {
    store.WriteString(kProgram, "ImagePath", app.ImageFolder);
    store.WriteString(kProgram, "EMail Address", app.EMailAddress);
    store.WriteString(kProgram, "EMail Name", app.EMailName);
    store.WriteString(kProgram, "Home Page", app.HomePage);
    store.WriteString(kProgram, "FTP Site", app.InstaCalPage);
    store.WriteString(kProgram, "Help Desk", app.HelpDeskPage);
    store.WriteString(kProgram, "WebPage", app.WebPage);
    store.WriteString(kProgram, "Report Account", app.ReportAccount);
    // The empty text overwrites a password that the store may still hold from before; the password
    // itself goes to its private file in the next step.
    store.WriteString(kProgram, "Report Password", "");
    calyra::reports::WriteReportPassword(app.ReportPassword);
}

void SaveMasticationThresholds(VCL::TCustomIniFile& store) {
    store.WriteInteger(kProgram, "Starting Cycle", GlobalStartingCycleNumber());
    store.WriteInteger(kProgram, "Chewing Cycles", GlobalDefaultNumberOfCycles());
    store.WriteFloat(kProgram, "Occlusion", GlobalOcclusalThreshold());
    store.WriteFloat(kProgram, "StdDev", GlobalStandardDeviationThreshold());
}

void SaveHardware(const CALYRAApp& app, VCL::TCustomIniFile& store) {
    store.WriteInteger(kHardware, "NoiseBustFrequency", Noisebust_Frequency());
    store.WriteInteger(kHardware, "MetronomeSpeed", app.MetronomeSpeed);
    store.WriteInteger(kHardware, "MetronomeSpeedSlow", app.MetronomeSpeedSlow);
    store.WriteInteger(kHardware, "MetronomeSound", app.MetronomeSound);
    store.WriteInteger(kHardware, "EGN12BitRecordFilter", app.EGN12BitRecordFilter);
    store.WriteInteger(kHardware, "EGN12BitBiteRegFilter", app.EGN12BitBiteRegFilter);
    store.WriteInteger(kHardware, "EMGBiteRegFilter", app.EMGBiteRegFilter);
    for (int i = 0; i < 6; ++i) {
        store.WriteFloat(kHardware, Numbered("EGNScale", i + 1),
                         app.EGNScale[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < 8; ++i) {
        store.WriteFloat(kHardware, Numbered("EMGGain", i + 1),
                         app.EMGGain[static_cast<std::size_t>(i)]);
    }
    // With no interface none of these keys is written, so a count, type and numbers stored earlier
    // stay in place.
    if (app.NumDAQInterfaces > 0) {
        store.WriteInteger(kHardware, "NumDAQInterfaces", app.NumDAQInterfaces);
        store.WriteInteger(kHardware, "DAQInterfaceType", app.DAQInterfaceType);
        for (int i = 0; i < app.NumDAQInterfaces && i < 2; ++i) {
            store.WriteInteger(kHardware, Numbered("DAQInterface", i + 1),
                               app.DAQInterface[static_cast<std::size_t>(i)]);
        }
    }
    store.WriteInteger(kHardware, "Magnet", app.Magnet);
    WriteSwitch(store, kHardware, "EMG_RT_Filter", app.EMGRealTimeFilter);
    // ReadHardware accepts stored limits only when this number is above 2. Without it the limits
    // written below would give way to the defaults at the next read.
    store.WriteInteger(kHardware, "JTLimitsUpdated", 3);
    for (int i = 0; i < 12; ++i) {
        store.WriteFloat(kHardware, Numbered("VexaLimit", i + 1),
                         app.CalibrationLimits[static_cast<std::size_t>(i)]);
    }
}

void SaveColorScheme(const CALYRAApp& app) {
    // The scheme is stored before its name becomes the current one, so that the name
    // ReadColorSchemes finds refers to a scheme that has been saved.
    app.ColorScheme.Save();
    ClyColorScheme::WriteCurrentName(app.ColorScheme.GetName());
}

void SaveTextList(VCL::TCustomIniFile& store, const std::string& section, const std::string& prefix,
                  const std::vector<std::string>& list) {
    // Erasing first removes the tail of a longer list: after 5 entries, saving 3 would otherwise
    // leave numbers 4 and 5, and ReadTextList would bring them back.
    store.EraseSection(section);
    for (std::size_t i = 0; i < list.size(); ++i) {
        store.WriteString(section, prefix + std::to_string(i + 1), list[i]);
    }
}

void SaveProgramSwitches(const CALYRAApp& app, VCL::TCustomIniFile& store) {
    store.WriteInteger(kProgram, "X", app.MainWindowRect.left);
    store.WriteInteger(kProgram, "Y", app.MainWindowRect.top);
    store.WriteInteger(kProgram, "W", app.MainWindowRect.right);
    store.WriteInteger(kProgram, "H", app.MainWindowRect.bottom);
    WriteSwitch(store, kProgram, "Topmost", app.StayOnTop);
    WriteSwitch(store, kProgram, "SkipTutorial", app.SkipTutorial);
    WriteSwitch(store, kProgram, "ShowName", app.ShowPatientName);
    // Values that are not members of the application come from the functions ReadDisplaySwitches
    // filled. A new switch needs its key in both methods, or it falls back to its default at each
    // read.
    WriteSwitch(store, kProgram, "APSense", AnteriorToLeft());
    WriteSwitch(store, kProgram, "Faces", FacesOn());
    store.WriteInteger(kProgram, "JVACutoff", GetJVACutoffFrequency());
    store.WriteInteger(kProgram, "JVAClip", GetJVAClipFrequency());
    WriteSwitch(store, kProgram, "XYVelocity", DisplayXYVelocity());
    WriteSwitch(store, kProgram, "XYHorizontal", DisplayXYHorizontal());
    WriteSwitch(store, kProgram, "XYRotations", DisplayXYRotations());
    WriteSwitch(store, kProgram, "XYNumbers", DisplayXYMeasurements());
    WriteSwitch(store, kProgram, "MetronomeFace", MetronomeFace());
    WriteSwitch(store, kProgram, "AutoZoom", app.AutoZoom);
    WriteSwitch(store, kProgram, "AutoRecord", app.AutoRecord);
    WriteSwitch(store, kProgram, "AutoPause", app.AutoPause);
    WriteSwitch(store, kProgram, "AutoMirrorQuery", app.AutoMirrorQuery);
    WriteSwitch(store, kProgram, "LargeIcons", app.LargeIcons);
    store.WriteInteger(kProgram, "ZoomWidth", DefaultZoomWidth());
    WriteSwitch(store, kProgram, "WebSite", app.ShowWebPage);
    WriteSwitch(store, kProgram, "Webdocs", app.ShowWebDocs);
    WriteSwitch(store, kProgram, "NewStyleBiteRegCursor", VorqBiteRegCursor());
}

void SaveMargins(const CALYRAApp& app, VCL::TCustomIniFile& store) {
    const char* keys[5] = {"Left", "Right", "Top", "Bottom", "Separation"};
    for (std::size_t i = 0; i < 5; ++i) {
        store.WriteFloat(kMargins, keys[i], static_cast<double>(app.PrintMargins[i]));
    }
    store.WriteInteger(kMargins, "Tile", app.PrintTile);
    WriteSwitch(store, kMargins, "Sequence", app.PrintSequence);
    WriteSwitch(store, kMargins, "SinglePageReports", app.SinglePageReports);
    WriteSwitch(store, kMargins, "UseTemplates", app.UseTemplates);
    store.WriteInteger(kMargins, "Orientation", app.PrintOrientation);
}

void SaveImageLibraries(const CALYRAApp& app, VCL::TCustomIniFile& store) {
    for (std::size_t i = 0; i < app.ImageLibraries.size(); ++i) {
        const TLibraryRecord& library = app.ImageLibraries[i];
        // Each library becomes one text of title, folder and number joined by commas, such as
        // "Scans,/data/scans,4". Whatever reads it back has to expect this order.
        store.WriteString(kImageLibraries, Numbered("Library", static_cast<int>(i + 1)),
                          library.GetTitle() + "," + library.GetFolder() + "," +
                              std::to_string(library.GetId()));
    }
}

bool SavePrintTemplates(const CALYRAApp& app, VCL::TCustomIniFile& store) {
    bool whole = true;
    for (std::size_t i = 0; i < app.PrintTemplates.size(); ++i) {
        const std::string section = Numbered("PrintTemplate", static_cast<int>(i + 1));
        // The section is emptied first so that keys of the template that had this number before
        // cannot mix with the new ones.
        store.EraseSection(section);
        // A false result does not end the loop: the remaining templates are still written, and the
        // caller learns from the return value that something was left out.
        if (!app.PrintTemplates[i].Write(store, section)) {
            std::fprintf(
                stderr,
                "Calyra: print template \"%s\" has more page orientations than its settings hold; "
                "the last ones were not saved\n",
                app.PrintTemplates[i].GetName().c_str());
            whole = false;
        }
    }
    return whole;
}

void SaveFonts(VCL::TCustomIniFile& store) {
    // The keys must be those ReadFonts asks for; under another name a font setting would be stored
    // but its default read.
    store.WriteString(kFont, "Name", FontName());
    store.WriteInteger(kFont, "Size", FontSize());
    store.WriteInteger(kFont, "Style", FontStyle());
    store.WriteString(kFont, "NarrativeName", NarrativeFontName());
    store.WriteInteger(kFont, "NarrativeSize", NarrativeFontSize());
    store.WriteInteger(kFont, "NarrativeStyle", NarrativeFontStyle());
    store.WriteString(kFont, "SummaryName", SummaryFontName());
    store.WriteInteger(kFont, "SummarySize", SummaryFontSize());
    store.WriteInteger(kFont, "SummaryStyle", SummaryFontStyle());
}

} // namespace calyra
