// The catalogue of the settings store: every section round-trips through
// the registry, values outside their rules are brought into range, the
// lists, colour schemes, print templates and image libraries follow their
// reading and writing rules.

#include "app/settings/ClyColorScheme.h"
#include "app/shell/CALYRAApp.h"
#include "docview/DisplaySettings.h"
#include "platform/vcl/IniFiles.h"
#include "shared/RegistryPaths.h"
#include "tests/app/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using settingstest::SettingsWorld;

namespace {

// Starts the application object against a prepared store, lets it read and save its settings, and
// then checks either its members or the raw values in the store. Settings reach it from the
// registry, from a factory file in the program folder, or from an INI file handed to ReadSettings.
// Part of what it saves lives outside the object, in the global display settings of the view
// library, which outlast it. Values that must be seen at start-up therefore have to be stored
// before MakeApp is called, and members must be changed before SaveSettings.
const std::string kKey = "Software\\Halvorstead\\Calyra\\CALYRA.INI";
// The section root used when the ZQVMode value is set under the local machine key; it goes with
// its own factory file.
const std::string kZQVKey = "Software\\Halvorstead\\Calyra\\CALYRAZQV.INI";

class SettingsCatalogueTest : public SettingsWorld {
protected:
    // Each call rewrites the same direct.ini, so a store made earlier should be done with before
    // the next one is asked for.
    std::unique_ptr<VCL::TIniFile> IniWith(const std::string& text) const {
        const fs::path path = Root / "direct.ini";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return std::make_unique<VCL::TIniFile>(path.string());
    }
    // Gives the stored value as text, numbers included, without going through the application. A
    // value that isn't there reads "<missing>", which tells it from an empty one.
    static std::string Value(const std::string& section, const char* name) {
        return GetValue(HKEY_CURRENT_USER, kKey + "\\" + section, name);
    }
};

// Everything the catalogue keeps, changed from its default, survives a
// save and a fresh start that reads it back from the registry.
TEST_F(SettingsCatalogueTest, EverySectionRoundTripsThroughTheStore) {
    auto app = MakeApp();
    app->MetronomeSpeed = 900;
    app->MetronomeSpeedSlow = 1900;
    app->MetronomeSound = 1;
    app->EGN12BitRecordFilter = 31;
    app->EGN12BitBiteRegFilter = 13;
    app->EMGBiteRegFilter = 29;
    // Fractions show that these values are not kept as whole numbers; the 5000.25 below does the
    // same for the gains.
    app->EGNScale = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
    app->EMGGain = {1000.0, 2000.0, 3000.0, 4000.0, 5000.25, 6000.0, 7000.0, 8000.0};
    app->NumDAQInterfaces = 2;
    app->DAQInterfaceType = 7;
    app->DAQInterface = {11, 12};
    app->Magnet = 3;
    app->EMGRealTimeFilter = true;
    app->CalibrationLimits = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12.5};
    app->MainWindowRect = OWL::TRect(5, 6, 700, 500);
    app->EMailAddress = "dr@example.org";
    // The byte FC lies outside ASCII and must come back unchanged. The password further down does
    // the same for a quote and a backslash, which need care in any quoted text.
    app->EMailName = "Dr. M\xFCller";
    app->HomePage = "https://example.org/home";
    app->InstaCalPage = "https://example.org/daq";
    app->HelpDeskPage = "https://example.org/faq";
    app->WebPage = "https://example.org/events";
    app->ReportAccount = "clinic";
    app->ReportPassword = "p\"a\\ss";
    app->StayOnTop = true;
    app->SkipTutorial = true;
    app->ShowPatientName = false;
    app->AutoZoom = false;
    app->AutoRecord = false;
    app->AutoPause = true;
    app->AutoMirrorQuery = false;
    app->LargeIcons = false;
    app->ShowWebPage = false;
    app->ShowWebDocs = true;
    app->ImageFolder = (Root / "pictures").string() + "/";
    // The path of the library is left empty here. Reading builds it from ImageFolder and the
    // library's folder, which is why the restored entry has one.
    app->ImageLibraries.emplace_back("Skulls", "skulls/", "", 171);
    app->TraceComments = {"pain left", "clicking"};
    // These fractions have exact binary forms, so the float comparison after the restart doesn't
    // depend on rounding.
    app->PrintMargins = {0.5f, 0.25f, 1.0f, 1.5f, 0.125f};
    app->PrintTile = 2;
    app->PrintSequence = true;
    app->SinglePageReports = false;
    app->UseTemplates = false;
    app->PrintOrientation = 1;
    // Two pages with one region each, so that the comparison of whole templates covers both lists.
    TPrintTemplate sheet("Two views");
    sheet.AddPageOrientation(TPageOrientation(1, 1));
    sheet.AddPageOrientation(TPageOrientation(2, 2));
    sheet.AddRegion(TPrintRegion("EMG Sweep", 1, 1, 1));
    sheet.AddRegion(TPrintRegion("Zoom", 2, 1, 2));
    app->PrintTemplates = {sheet};
    app->ColorScheme.SetName("Mine");
    app->ColorScheme.SetCount(27);
    for (int i = 0; i < 27; ++i) {
        // Three different multiples make each entry distinct and show swapped components: entry 26
        // is 26, 52, 78.
        app->ColorScheme.Color(i) = OWL::TColor(i, 2 * i, 3 * i);
    }
    // The display settings the catalogue keeps in the view libraries.
    Noisebust_Frequency(50);
    GlobalStartingCycleNumber(3);
    GlobalDefaultNumberOfCycles(9);
    GlobalOcclusalThreshold(0.45);
    GlobalStandardDeviationThreshold(1.75);
    FontName("Liberation Serif");
    FontSize(-11);
    FontStyle(400);
    NarrativeFontName("Liberation Mono");
    NarrativeFontSize(-12);
    NarrativeFontStyle(700);
    SummaryFontName("Liberation Sans");
    SummaryFontSize(-13);
    SummaryFontStyle(700);
    AnteriorToLeft(false);
    FacesOn(false);
    SetJVACutoffFrequency(250);
    SetJVAClipFrequency(900);
    DisplayXYVelocity(false);
    DisplayXYHorizontal(false);
    DisplayXYRotations(false);
    DisplayXYMeasurements(false);
    MetronomeFace(false);
    DefaultZoomWidth(512);
    VorqBiteRegCursor(true);
    app->SaveSettings();
    // The first application goes before the second one starts, so the values checked below can't
    // come from its members.
    app.reset();
    // Display settings changed after the save must come back from the store.
    FontName("Arial");
    DefaultZoomWidth(1);
    AnteriorToLeft(true);

    // The image libraries come from the factory file: it lists the same one.
    WriteProgramFile("CALYRA.INI", "[IMAGE_LIBRARIES]\nLibrary1=Skulls, skulls/, 171\n");
    auto back = MakeApp();
    EXPECT_EQ(back->MetronomeSpeed, 900);
    EXPECT_EQ(back->MetronomeSpeedSlow, 1900);
    EXPECT_EQ(back->MetronomeSound, 1);
    EXPECT_EQ(back->EGN12BitRecordFilter, 31);
    EXPECT_EQ(back->EGN12BitBiteRegFilter, 13);
    EXPECT_EQ(back->EMGBiteRegFilter, 29);
    // The outer parentheses keep the commas of the braced list from being taken as separators of
    // macro arguments.
    EXPECT_EQ(back->EGNScale, (std::array<double, 6>{1.5, 2.5, 3.5, 4.5, 5.5, 6.5}));
    EXPECT_EQ(back->EMGGain[4], 5000.25);
    EXPECT_EQ(back->NumDAQInterfaces, 2);
    EXPECT_EQ(back->DAQInterfaceType, 7);
    EXPECT_EQ(back->DAQInterface, (std::array<int, 2>{11, 12}));
    EXPECT_EQ(back->Magnet, 3);
    EXPECT_TRUE(back->EMGRealTimeFilter);
    EXPECT_EQ(back->CalibrationLimits[11], -12.5);
    EXPECT_EQ(back->CalibrationLimits[0], 1.0);
    EXPECT_EQ(back->MainWindowRect.left, 5);
    EXPECT_EQ(back->EMailAddress, "dr@example.org");
    EXPECT_EQ(back->EMailName, "Dr. M\xFCller");
    EXPECT_EQ(back->HomePage, "https://example.org/home");
    EXPECT_EQ(back->InstaCalPage, "https://example.org/daq");
    EXPECT_EQ(back->HelpDeskPage, "https://example.org/faq");
    EXPECT_EQ(back->WebPage, "https://example.org/events");
    EXPECT_EQ(back->ReportAccount, "clinic");
    EXPECT_EQ(back->ReportPassword, "p\"a\\ss");
    EXPECT_TRUE(back->StayOnTop);
    EXPECT_TRUE(back->SkipTutorial);
    EXPECT_FALSE(back->ShowPatientName);
    EXPECT_FALSE(back->AutoZoom);
    EXPECT_FALSE(back->AutoRecord);
    EXPECT_TRUE(back->AutoPause);
    EXPECT_FALSE(back->AutoMirrorQuery);
    // AutoMirrorQuery is also handed on to this global setting, so both must show the restored
    // value.
    EXPECT_FALSE(MirrorQuery());
    EXPECT_FALSE(back->LargeIcons);
    EXPECT_FALSE(back->ShowWebPage);
    EXPECT_TRUE(back->ShowWebDocs);
    EXPECT_EQ(back->ImageFolder, (Root / "pictures").string() + "/");
    ASSERT_EQ(back->ImageLibraries.size(), 1u);
    EXPECT_EQ(back->ImageLibraries[0].GetPath(), (Root / "pictures" / "skulls").string() + "/");
    EXPECT_EQ(back->TraceComments, (std::vector<std::string>{"pain left", "clicking"}));
    EXPECT_EQ(back->PrintMargins, (std::array<float, 5>{0.5f, 0.25f, 1.0f, 1.5f, 0.125f}));
    EXPECT_EQ(back->PrintTile, 2);
    EXPECT_TRUE(back->PrintSequence);
    EXPECT_FALSE(back->SinglePageReports);
    EXPECT_FALSE(back->UseTemplates);
    EXPECT_EQ(back->PrintOrientation, 1);
    ASSERT_EQ(back->PrintTemplates.size(), 1u);
    EXPECT_EQ(back->PrintTemplates[0].GetName(), "Two views");
    EXPECT_EQ(back->PrintTemplates[0], sheet);
    EXPECT_EQ(back->ColorScheme.GetName(), "Mine");
    // The application's own colour table is filled from the scheme when the settings are read; its
    // last entry stands for the whole run.
    EXPECT_EQ(back->Colors[26], OWL::TColor(26, 52, 78));
    EXPECT_EQ(Noisebust_Frequency(), 50);
    EXPECT_EQ(GlobalStartingCycleNumber(), 3);
    EXPECT_EQ(GlobalDefaultNumberOfCycles(), 9);
    EXPECT_EQ(GlobalOcclusalThreshold(), 0.45);
    EXPECT_EQ(GlobalStandardDeviationThreshold(), 1.75);
    EXPECT_STREQ(FontName(), "Liberation Serif");
    EXPECT_EQ(FontSize(), -11);
    EXPECT_EQ(FontStyle(), 400);
    EXPECT_STREQ(NarrativeFontName(), "Liberation Mono");
    EXPECT_EQ(NarrativeFontStyle(), 700);
    EXPECT_STREQ(SummaryFontName(), "Liberation Sans");
    EXPECT_EQ(SummaryFontSize(), -13);
    EXPECT_FALSE(AnteriorToLeft());
    EXPECT_FALSE(FacesOn());
    EXPECT_EQ(GetJVACutoffFrequency(), 250);
    EXPECT_EQ(GetJVAClipFrequency(), 900);
    EXPECT_FALSE(DisplayXYVelocity());
    EXPECT_FALSE(DisplayXYHorizontal());
    EXPECT_FALSE(DisplayXYRotations());
    EXPECT_FALSE(DisplayXYMeasurements());
    EXPECT_FALSE(MetronomeFace());
    EXPECT_EQ(DefaultZoomWidth(), 512);
    EXPECT_TRUE(VorqBiteRegCursor());
}

TEST_F(SettingsCatalogueTest, StoredValuesOutsideTheirRulesAreBroughtIntoRange) {
    auto app = MakeApp();
    // Most values here break a rule. A metronome speed of 0 falls back to 1500, or 2500 for the
    // slow one, and of five interfaces two are kept. A tile of 0 becomes 1. The orientation 65537
    // is 0x10001, whose low 16 bits are 1.
    auto ini = IniWith(
        "[HARDWARE]\nMetronomeSpeed=0\nMetronomeSpeedSlow=0\nEMG_RT_Filter=2\n"
        "NumDAQInterfaces=5\nDAQInterface1=21\nDAQInterface2=22\nDAQInterface3=23\n"
        "VexaLimit1=9.5\n"
        "[CALYRA]\nImagePath=/srv/images\nHelp Desk=http://www.halvorstead.com/helpdesk.htm\n"
        "WebPage=http://www.halvorstead.com/info.htm\nSkipTutorial=-3\n"
        "[MARGINS]\nTile=0\nOrientation=65537\nSequence=-1\n");
    app->ReadSettings(*ini);
    EXPECT_EQ(app->MetronomeSpeed, 1500);
    EXPECT_EQ(app->MetronomeSpeedSlow, 2500);
    EXPECT_TRUE(app->EMGRealTimeFilter);
    EXPECT_EQ(app->NumDAQInterfaces, 2);
    EXPECT_EQ(app->DAQInterface, (std::array<int, 2>{21, 22}));
    // Without "JTLimitsUpdated" stored limits are of an older calibration.
    EXPECT_EQ(app->CalibrationLimits[0], 3.0);
    EXPECT_EQ(app->ImageFolder, "/srv/images/");
    // The two stored page addresses are replaced by newer ones when they are read.
    EXPECT_EQ(app->HelpDeskPage, "https://www.halvorstead.com/support/faq/");
    EXPECT_EQ(app->WebPage, "https://www.halvorstead.com/events/");
    // Flags don't share one rule for odd numbers: -3 reads as false here, while the sequence's -1
    // reads as true.
    EXPECT_FALSE(app->SkipTutorial);
    EXPECT_EQ(app->PrintTile, 1);
    EXPECT_EQ(app->PrintOrientation, 1); // kept in 16 bits
    EXPECT_TRUE(app->PrintSequence);

    app->SaveSettings();
    // Saving writes the value as it was understood, so the 2 that was read as "on" goes back as 1,
    // and the image path has gained its closing slash.
    EXPECT_EQ(Value("HARDWARE", "EMG_RT_Filter"), "1");
    EXPECT_EQ(Value("HARDWARE", "JTLimitsUpdated"), "3");
    EXPECT_EQ(Value("HARDWARE", "DAQInterface3"), "<missing>");
    EXPECT_EQ(Value("CALYRA", "ImagePath"), "/srv/images/");

    // Limits edited after "JTLimitsUpdated" reached 3 survive.
    auto current = IniWith("[HARDWARE]\nJTLimitsUpdated=3\nVexaLimit1=9.5\n");
    app->ReadSettings(*current);
    EXPECT_EQ(app->CalibrationLimits[0], 9.5);
}

TEST_F(SettingsCatalogueTest, WithoutInterfacesNoneOfTheirKeysIsWrittenAndStoredOnesStay) {
    // An interface number without its count. The application therefore starts with no interfaces,
    // and saving must neither write these keys nor remove this one.
    SetDword(HKEY_CURRENT_USER, kKey + "\\HARDWARE", "DAQInterface1", 44);
    auto app = MakeApp();
    ASSERT_EQ(app->NumDAQInterfaces, 0);
    app->SaveSettings();
    EXPECT_EQ(Value("HARDWARE", "NumDAQInterfaces"), "<missing>");
    EXPECT_EQ(Value("HARDWARE", "DAQInterfaceType"), "<missing>");
    EXPECT_EQ(Value("HARDWARE", "DAQInterface1"), "44");
}

TEST_F(SettingsCatalogueTest, ImageLibrariesAreTakenApartByCommas) {
    auto app = MakeApp();
    const std::string longTitle(45, 'T');
    struct Case {
        std::string stored;
        std::string title;
        std::string folder;
        int id;
    };
    // The fields are title, folder and number. Blanks after a comma are dropped, a missing folder
    // is empty, a missing number is 0, and a negative number is kept.
    const Case cases[] = {
        {"Skulls, skulls/, 171", "Skulls", "skulls/", 171},
        {"Teeth,teeth/,-4", "Teeth", "teeth/", -4},
        {"Plain", "Plain", "", 0},
        {"Title,folder", "Title", "folder", 0},
        // A title of more than 40 characters: the rest becomes the folder,
        // and the stored folder is read as the number.
        {longTitle + ",jaws/,9", std::string(40, 'T'), "TTTTT", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Library2 is left out, so the list ends there and Library3 is never reached. The expected
        // size of one also shows that each read replaces the list of the case before.
        auto ini = IniWith("[IMAGE_LIBRARIES]\nLibrary1=" + c.stored +
                           "\nLibrary3=gap ends the list,x/,1\n");
        app->ImageFolder = "/img/";
        app->ReadImageLibraries(*ini);
        ASSERT_EQ(app->ImageLibraries.size(), 1u);
        EXPECT_EQ(app->ImageLibraries[0].GetTitle(), c.title);
        EXPECT_EQ(app->ImageLibraries[0].GetFolder(), c.folder);
        EXPECT_EQ(app->ImageLibraries[0].GetPath(), "/img/" + c.folder);
        EXPECT_EQ(app->ImageLibraries[0].GetId(), c.id);
    }
    app->ImageLibraries = {TLibraryRecord("Skulls", "skulls/", "/img/skulls/", 171)};
    app->SaveSettings();
    // The path is not stored, since it follows from the image folder; the three fields are written
    // without blanks.
    EXPECT_EQ(Value("IMAGE_LIBRARIES", "Library1"), "Skulls,skulls/,171");
}

TEST_F(SettingsCatalogueTest, TextListsStopAtAGapMergeWithoutDuplicatesAndAreRewrittenWhole) {
    SetString(HKEY_CURRENT_USER, kKey + "\\Trace Comments", "C1", "pain left");
    SetString(HKEY_CURRENT_USER, kKey + "\\Trace Comments", "C2", "clicking");
    // C3 is missing, so reading stops after C2.
    SetString(HKEY_CURRENT_USER, kKey + "\\Trace Comments", "C4", "after the gap");
    auto app = MakeApp();
    EXPECT_EQ(app->TraceComments, (std::vector<std::string>{"pain left", "clicking"}));
    // Reading a second store adds to the list. "clicking" is there already and is skipped, while
    // "Clicking" counts as a different text because case matters.
    auto ini = IniWith("[Trace Comments]\nC1=clicking\nC2=Clicking\n");
    app->ReadSettings(*ini);
    EXPECT_EQ(app->TraceComments, (std::vector<std::string>{"pain left", "clicking", "Clicking"}));
    app->TraceComments = {"only one"};
    app->SaveSettings();
    EXPECT_EQ(Value("Trace Comments", "C1"), "only one");
    EXPECT_EQ(Value("Trace Comments", "C2"), "<missing>");
    // C4 was never read into the list, yet it is gone, so saving clears the section before writing
    // it and doesn't just drop the entries it knew.
    EXPECT_EQ(Value("Trace Comments", "C4"), "<missing>");
    // Outside ZQV mode the summary titles are neither read nor written.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kKey + "\\Summary Titles"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, RegistryRootKey + ZQVSummariesSubKey));
}

TEST_F(SettingsCatalogueTest, ZQVModeKeepsSummaryTitlesAndTheirMirror) {
    // The mode is read from the local machine key at start-up, so it has to be stored before the
    // application is made.
    SetDword(HKEY_LOCAL_MACHINE, RegistryRootKey, "ZQVMode", 1);
    WriteProgramFile("CALYRAZQV.INI", "[Summary Titles]\nT1=Baseline\nT2=After TENS\n");
    // The mirror is rewritten as a whole, so this title from an earlier list must disappear.
    SetString(HKEY_CURRENT_USER, RegistryRootKey + ZQVSummariesSubKey, "T9", "stale");
    auto app = MakeApp();
    EXPECT_EQ(app->SummaryTitles, (std::vector<std::string>{"Baseline", "After TENS"}));
    // No SaveSettings has been called; the titles of the factory file reach the store and the
    // mirror during the start itself.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kZQVKey + "\\Summary Titles", "T2"), "After TENS");
    const std::string mirror = RegistryRootKey + ZQVSummariesSubKey;
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, mirror, "T1"), "Baseline");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, mirror, "T9"), "<missing>");
    // The mirror holds the characters without a terminating NUL.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, mirror.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    // A null buffer asks for the size alone. "Baseline" has eight characters, so a terminating NUL
    // would make it nine.
    ASSERT_EQ(RegQueryValueEx(key, "T1", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    RegCloseKey(key);
}

TEST_F(SettingsCatalogueTest, PrintTemplatesSkipUnnamedSectionsAndAreRenumberedOnSave) {
    SetString(HKEY_CURRENT_USER, kKey + "\\PrintTemplate1", "Name", "First");
    // Has no name and is skipped, but reading goes on to the third section; here a gap doesn't end
    // the list as it does for comments.
    SetString(HKEY_CURRENT_USER, kKey + "\\PrintTemplate2", "PageOrientations", "1P,");
    SetString(HKEY_CURRENT_USER, kKey + "\\PrintTemplate3", "Name", "Third");
    SetString(HKEY_CURRENT_USER, kKey + "\\PrintTemplate3", "Region1", "Zoom,1,2,3");
    auto app = MakeApp();
    ASSERT_EQ(app->PrintTemplates.size(), 2u);
    EXPECT_EQ(app->PrintTemplates[1].GetName(), "Third");
    app->SaveSettings();
    // "Third" was second in the list and is now written as PrintTemplate2, region included.
    EXPECT_EQ(Value("PrintTemplate2", "Name"), "Third");
    EXPECT_EQ(Value("PrintTemplate2", "Region1"), "Zoom,1,2,3");
    EXPECT_EQ(Value("PrintTemplate3", "Name"), "Third"); // beyond the list: stays
}

TEST_F(SettingsCatalogueTest, ColourSchemesOfTheFactoryFileAreStoredAndOneMayBecomeCurrent) {
    ClyColorScheme mine;
    mine.SetName("Mine");
    mine.SetCount(27);
    mine.Save();
    ClyColorScheme::WriteCurrentName("Mine");
    SetDword(HKEY_CURRENT_USER, kKey + "\\CALYRA", "X", 0); // the store exists: no first start
    auto app = MakeApp();
    ASSERT_EQ(app->ColorScheme.GetName(), "Mine");

    // A colour is hexadecimal text with red in the lowest byte, so "FF0000" is blue. Digits are
    // read up to the first character that is none: "12g" gives 0x12. "Default=Y" makes the scheme
    // current, and the empty name of the second ends the reading before the third.
    auto ini = IniWith("[COLORSCHEME1]\nName=Ten\nCount=10\nColor3=FF0000\nColor4=zz\nColor5=12g\n"
                       "Default=Y\n"
                       "[COLORSCHEME2]\nName=\n"
                       "[COLORSCHEME3]\nName=Never read\n");
    app->ReadSettings(*ini);
    EXPECT_EQ(app->ColorScheme.GetName(), "Ten");
    EXPECT_EQ(app->ColorScheme.GetCount(), 10);
    const auto& defaults = ClyDefaultColors();
    EXPECT_EQ(app->Colors[0], defaults[0]);            // empty: the item's default
    EXPECT_EQ(app->Colors[2], OWL::TColor(0, 0, 255)); // third byte: blue
    EXPECT_EQ(app->Colors[3], OWL::TColor(0, 0, 0));   // no hexadecimal digit: black
    EXPECT_EQ(app->Colors[4], OWL::TColor(0x12, 0, 0));
    EXPECT_EQ(app->Colors[10], defaults[10]); // beyond the scheme's count
    // A scheme built from a name loads itself from the store, so a count of 0 means that no such
    // scheme was saved.
    EXPECT_EQ(ClyColorScheme("Never read").GetCount(), 0);
    app->SaveSettings();
    // The new name replaces "Mine" as the stored current scheme once the settings are saved.
    EXPECT_EQ(ClyColorScheme::ReadCurrentName(), "Ten");

    // More than 27 colours: the table takes 27.
    auto wide = IniWith("[COLORSCHEME1]\nName=Wide\nCount=40\nDefault=Y\n");
    app->ReadSettings(*wide);
    EXPECT_EQ(app->ColorScheme.GetCount(), 27);
}

TEST_F(SettingsCatalogueTest, ColourSchemeRecordLoadsSavesAssignsAndDeletes) {
    ClyColorScheme classic;
    classic.SetName("Classic");
    classic.SetCount(27);
    classic.Save();
    const std::string key = ClyColorScheme::SchemesKey() + "\\Classic";
    HKEY handle = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle), ERROR_SUCCESS);
    DWORD values = 0;
    RegQueryInfoKey(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                    nullptr, nullptr, nullptr);
    RegCloseKey(handle);
    // The 27 colours and the Count value.
    EXPECT_EQ(values, 28u);

    ClyColorScheme unnamed;
    unnamed.SetCount(3);
    // Without a name there is no key to write to, so saving must leave the list of schemes as it
    // was.
    unnamed.Save();
    HKEY schemes = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, ClyColorScheme::SchemesKey().c_str(), 0, KEY_READ,
                           &schemes),
              ERROR_SUCCESS);
    DWORD subKeys = 0;
    RegQueryInfoKey(schemes, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(schemes);
    EXPECT_EQ(subKeys, 1u); // "Classic" alone

    ClyColorScheme missing("Nothing here");
    // A scheme that isn't stored is no error: loading succeeds and leaves it empty.
    EXPECT_TRUE(missing.Load());
    EXPECT_EQ(missing.GetCount(), 0);

    // The count now promises 28 colours where 27 are stored. Load reports failure, but the count
    // it has read stays in the record, so a caller has to check the result.
    SetDword(HKEY_CURRENT_USER, key, "Count", 28); // one colour value short
    ClyColorScheme shortOne;
    shortOne.SetName("Classic");
    EXPECT_FALSE(shortOne.Load());
    EXPECT_EQ(shortOne.GetCount(), 28);

    ClyColorScheme target;
    target.SetCount(27);
    // Remembers the address of the colours, so that the next check can tell reuse from a new
    // array. Pointers into the array stay valid across an assignment of the same count.
    const OWL::TColor* array = target.Data();
    target = classic;
    EXPECT_EQ(target.Data(), array); // same count: the array stays
    ClyColorScheme empty;
    // Here the counts differ, 0 against 27, so the target has to take over size, colours and name.
    empty = classic;
    EXPECT_EQ(empty.GetCount(), 27);
    EXPECT_EQ(empty.GetName(), "Classic");

    // Deleting clears the record in memory as well as its key in the store.
    classic.Delete();
    EXPECT_EQ(classic.GetName(), "");
    EXPECT_EQ(classic.GetCount(), 0);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key));
}

} // namespace
