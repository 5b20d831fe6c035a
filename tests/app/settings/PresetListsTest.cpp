// The preset lists in the settings store: the first start's import of the
// factory lists, reading a list (gaps, counts, clamps, special presets and
// their built-in defaults, ordering), saving it, and merging the presets an
// update delivers.

#include "app/settings/Preset.h"
#include "app/shell/CALYRAApp.h"
#include "platform/vcl/IniFiles.h"
#include "shared/RegistryPaths.h"
#include "tests/app/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

using settingstest::SettingsWorld;

// Sections of CALYRA.INI appear as subkeys of this key, so [Preset2] is looked up as kKey +
// "\\Preset2" and the counts as values of "\\CALYRA".
const std::string kKey = "Software\\Halvorstead\\Calyra\\CALYRA.INI";

// Gives only the lines below a section's header, which the caller puts in front. An order of 0
// leaves the "Order" line out, so the reader has to place the preset without one.
std::string PresetSection(const std::string& name, const std::string& channels, int order = 0) {
    std::string text = "Name=" + name + "\nChannel0=" + channels + "\n";
    if (order) {
        text += "Order=" + std::to_string(order) + "\n";
    }
    return text;
}

// The tests here work in two ways: they start an app with MakeApp and look at what reached the
// registry, or they hand ReadPresets a file made by Ini and look at the lists in memory.
class PresetListsTest : public SettingsWorld {
protected:
    // Every call overwrites the same lists.ini, so a test finishes reading one list before it asks
    // for the next. The unnamed stream is closed at the end of its statement, which puts the text
    // on disk before TIniFile opens the path.
    std::unique_ptr<VCL::TIniFile> Ini(const std::string& text) const {
        const auto path = Root / "lists.ini";
        std::ofstream(path, std::ios::binary) << text;
        return std::make_unique<VCL::TIniFile>(path.string());
    }
    // Keeps the order of the pointers, so a comparison checks the sorting as well as the names.
    // Null entries are not allowed.
    static std::vector<std::string> Names(const std::vector<TPreset*>& presets) {
        std::vector<std::string> names;
        for (const TPreset* preset : presets) {
            names.push_back(preset->GetName());
        }
        return names;
    }
};

// Runs the import through MakeApp, then takes the factory lists away and loads again.
TEST_F(PresetListsTest, FirstStartStoresBothFactoryListsAndTheRegistryAnswersAfterwards) {
    WriteProgramFile("CALYRA.INI", "[CALYRA]\nNumPresets=2\nNumPresetsM=1\n"
                                   "[Preset1]\n" +
                                       PresetSection("EMG Rest", "4,1,TA-R") + "[Preset2]\n" +
                                       PresetSection("Opening", "0,1,A/P") + "[PresetM1]\n" +
                                       PresetSection("Legs", "9,1,Bf-R"));
    auto app = MakeApp();
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\CALYRA", "NumPresets"), "2");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\CALYRA", "NumPresetsM"), "1");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\Preset2", "Name"), "Opening");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\PresetM1", "Channel0"), "9,1,Bf-R");
    // The built-in special presets are stored too.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\T-Scan", "Name"), "T-Scan");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\EMGActivityPreset", "Channel0"), "4,10,TA-R");

    // With the program file emptied, the names found below can only come from the registry.
    WriteProgramFile("CALYRA.INI", "");
    // LoadPresets takes the list to read from PresetListKind, so the kind is set before each call:
    // 0 reads the [Preset<n>] sections, 1 the [PresetM<n>] sections.
    app->PresetListKind = 0;
    app->LoadPresets();
    ASSERT_EQ(app->PresetList->size(), 2u);
    EXPECT_EQ(app->PresetList->at(1)->GetName(), "Opening");
    // The id is 150 plus the section number, here 150 + 2.
    EXPECT_EQ(app->PresetList->at(1)->GetId(), 152);
    app->PresetListKind = 1;
    app->LoadPresets();
    ASSERT_EQ(app->PresetList->size(), 1u);
    EXPECT_EQ(app->PresetList->at(0)->GetName(), "Legs");
}

TEST_F(PresetListsTest, CountsAndGapsDecideWhichSectionsAreRead) {
    auto app = MakeApp();
    std::string sections;
    // Leaves out 7, 14, 21 and 28, so 26 of the 30 sections can be read.
    for (int n = 1; n <= 30; ++n) {
        if (n % 7 == 0) {
            continue; // a gap: no "Name"
        }
        sections +=
            "[Preset" + std::to_string(n) + "]\n" + PresetSection("P" + std::to_string(n), "4,1,x");
    }
    // "program" holds the lines put into [CALYRA]; the other fields are what the app must show
    // after reading.
    struct Case {
        const char* program;
        int maxPresets;
        std::size_t presets;
        int lastId;
    };
    // In the second case the limit of 10 becomes 16 and cuts NumPresets=25 down to it: sections 1
    // to 16 without 7 and 14 make 14 presets, the last with id 150 + 16 = 166. The first case has
    // no MaxPresets line, so the 16 set in the loop stays, yet a count of 0 still reads on to
    // section 30.
    const Case cases[] = {
        {"NumPresets=0\n", 16, 26, 180},                 // 0 reads sections 1 to 30
        {"MaxPresets=10\nNumPresets=25\n", 16, 14, 166}, // clamped up to 16
        {"MaxPresets=50\nNumPresets=30\n", 30, 26, 180}, // clamped down to 30
        {"MaxPresets=20\nNumPresets=3\n", 20, 3, 153},
    };
    for (const Case& c : cases) {
        // ReadPresets changes this member, so it is set back to keep one case's limit out of the
        // next.
        app->MaxPresets = 16;
        auto ini = Ini(std::string("[CALYRA]\n") + c.program + sections);
        app->ReadPresets(*ini, 0);
        EXPECT_EQ(app->MaxPresets, c.maxPresets) << c.program;
        ASSERT_EQ(app->PresetList->size(), c.presets) << c.program;
        EXPECT_EQ(app->PresetList->back()->GetId(), c.lastId) << c.program;
        // Gaps keep the ids of the others at 150 + section number.
        if (c.presets > 6) {
            // Index 6 is the seventh preset read. Section 7 is a gap, so that is section 8 with id
            // 158, not 157. The condition keeps the case with three presets from reaching past its
            // list.
            EXPECT_EQ(app->PresetList->at(6)->GetId(), 158) << c.program;
        }
    }
}

TEST_F(PresetListsTest, SpecialPresetsTakeTheirSectionsOrBuiltInDefaultsAndEverythingIsOrdered) {
    auto app = MakeApp();
    // "First" has no order, "Early" ties with it at 1, and "Unusable" has channel 1 alone. T-Scan,
    // MatScan and EMG Activity have no section here and must come from their built-in defaults.
    auto ini = Ini("[CALYRA]\nNumPresets=3\n"
                   "[Preset1]\n" +
                   PresetSection("First", "4,1,a") + "[Preset2]\n" +
                   PresetSection("Unusable", "1,1,Vert") + "[Preset3]\n" +
                   PresetSection("Early", "0,1,A/P", 1) + "[Bite Registration]\n" +
                   PresetSection("Bite", "0,1,A/P", 2) + "[AnimationPreset]\nName=***\n");
    app->ReadPresets(*ini, 0);
    // Section 2 is not usable: dropped. Orders: First 1, Early 1, Bite 2,
    // then T-Scan and MatScan take their places at the end (4 and 5).
    EXPECT_EQ(Names(app->OrderedPresets),
              (std::vector<std::string>{"First", "Early", "Bite", "T-Scan", "MatScan"}));
    // Orders are rewritten as positions without ties or holes: "Early" goes from 1 to 2 and "Bite"
    // from 2 to 3.
    for (std::size_t i = 0; i < app->OrderedPresets.size(); ++i) {
        EXPECT_EQ(app->OrderedPresets[i]->GetOrder(), static_cast<int>(i) + 1);
    }
    // Special presets have ids of their own, outside the 150 + section number scheme.
    EXPECT_EQ(app->BiteRegistrationPreset->GetId(), 23569);
    // A section whose name is "***" and which has no channel leaves the pointer null, so users of
    // AnimationPreset must be ready for that.
    EXPECT_EQ(app->AnimationPreset, nullptr);
    EXPECT_EQ(app->TScanPreset->GetId(), 202);
    EXPECT_EQ(app->TScanPreset->GetSampleLength(), 40000);
    EXPECT_EQ(app->TScanPreset->GetPrompt(), "Bite on T-Scan sensor");
    EXPECT_FALSE(app->TScanPreset->GetWrap());
    EXPECT_EQ(app->MatScanPreset->GetNumChannels(), 8);
    // This preset exists too, although it is not among the five names in OrderedPresets above.
    ASSERT_NE(app->EMGActivityPreset, nullptr);
    EXPECT_EQ(app->EMGActivityPreset->GetName(), "EMG Activity");
    // Channels are stored as the pairs 4, 7 and 5, 6, not in ascending order, so code that goes by
    // slot must not assume sorted numbers.
    const int expected[] = {4, 7, 5, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(app->EMGActivityPreset->GetChannel(i).ChannelNumber(), expected[i]);
        EXPECT_EQ(app->EMGActivityPreset->GetChannel(i).ChannelGain(), 48);
    }

    // A held special preset stays when its section is not usable; a stored
    // one replaces it.
    TPreset* heldBite = app->BiteRegistrationPreset.get();
    auto next = Ini("[CALYRA]\nNumPresets=1\n[Preset1]\n" + PresetSection("Only", "4,1,a") +
                    "[Bite Registration]\n" + PresetSection("Broken", "1,1,Vert") + "[T-Scan]\n" +
                    PresetSection("My T-Scan", "5,1,b"));
    app->ReadPresets(*next, 0);
    EXPECT_EQ(app->BiteRegistrationPreset.get(), heldBite);
    EXPECT_EQ(app->TScanPreset->GetName(), "My T-Scan");
}

TEST_F(PresetListsTest, SavingWritesTheListErasesTheRestAndKeepsDisabledSections) {
    auto app = MakeApp();
    std::string text = "[CALYRA]\nNumPresets=5\n";
    for (int n = 1; n <= 5; ++n) {
        text +=
            "[Preset" + std::to_string(n) + "]\n" + PresetSection("P" + std::to_string(n), "4,1,x");
    }
    // The temporary file object lives until the call returns; the presets are used after that and
    // must not depend on it.
    app->ReadPresets(*Ini(text), 0);
    // Marks all 30 sections with old names first, so that afterwards a section shows whether it
    // was rewritten, left alone or erased.
    for (int n = 1; n <= 30; ++n) {
        SetString(HKEY_CURRENT_USER, kKey + "\\Preset" + std::to_string(n), "Name",
                  "old" + std::to_string(n));
    }
    // Index 2 is section 3. Being disabled, it is skipped by the save and keeps "old3", but it
    // still counts towards NumPresets, which stays 5.
    app->PresetList->at(2)->SetEnabled(false);
    app->PresetList->at(0)->SetName("Renamed");
    app->SavePresets(0);
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\CALYRA", "NumPresets"), "5");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\Preset1", "Name"), "Renamed");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\Preset3", "Name"), "old3");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kKey + "\\Preset6"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kKey + "\\Preset29"));
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\Preset30", "Name"), "old30");

    // A demonstration outside ZQV mode writes nothing at all.
    app->DemoMode = true;
    // Both a list preset and a special preset are changed in memory, so a write of either kind
    // would show in the registry.
    app->PresetList->at(0)->SetName("Demo");
    app->TScanPreset->SetName("Demo T-Scan");
    app->SavePresets(0);
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\Preset1", "Name"), "Renamed");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\T-Scan", "Name"), "T-Scan");
}

// Needs two starts: the first stores the factory list, the second finds the delivered presets and
// merges them. The delivery is written between the two.
TEST_F(PresetListsTest, DeliveredPresetsJoinTheirListUnlessTheNameIsTaken) {
    // The stored lists: "Opening" in list 0.
    WriteProgramFile("CALYRA.INI", "[CALYRA]\nNumPresets=1\nNumPresetsM=0\n[Preset1]\n" +
                                       PresetSection("Opening", "0,1,A/P"));
    // Only the effect on the registry is wanted, so the app is dropped at once.
    MakeApp();
    const std::string delivered = RegistryRootKey + "\\NewPresets";
    // Same name as a stored preset, so it is not added, even though its section number 7 is free.
    SetString(HKEY_CURRENT_USER, delivered + "\\Preset7", "Name", "Opening");
    // Delivered section numbers are not kept: a new preset goes behind the last stored one, so
    // Preset8 becomes Preset2, and PresetM12 below becomes PresetM1 in the empty list.
    SetString(HKEY_CURRENT_USER, delivered + "\\Preset8", "Name", "Closing");
    SetString(HKEY_CURRENT_USER, delivered + "\\Preset8", "Channel0", "4,1,TA-R");
    SetString(HKEY_CURRENT_USER, delivered + "\\PresetM12", "Name", "Legs");
    SetString(HKEY_CURRENT_USER, delivered + "\\Other", "Name", "Ignored");

    auto app = MakeApp();
    // The whole key goes, with the rejected "Opening" and the ignored "Other" in it, so a later
    // start finds nothing left to merge.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, delivered));
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\CALYRA", "NumPresets"), "2");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\CALYRA", "NumPresetsM"), "1");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\Preset2", "Name"), "Closing");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\Preset2", "Channel0"), "4,1,TA-R");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey + "\\PresetM1", "Name"), "Legs");
    app->LoadPresets();
    EXPECT_EQ(Names(app->OrderedPresets),
              (std::vector<std::string>{"Opening", "Closing", "T-Scan", "MatScan"}));
}

} // namespace

namespace {

// Reads the real factory files from the source tree instead of texts made up by the test, so an
// edit to those files can make this test fail.
TEST_F(PresetListsTest, ShippedFactoryFilesHoldUsablePresetsOfEveryKind) {
    auto app = MakeApp();
    VCL::TIniFile normal(std::string(CALYRA_SOURCE_ROOT) + "/app/settings/factory/CALYRA.INI");
    app->ReadPresets(normal, 0);
    ASSERT_EQ(app->PresetList->size(), 5u);
    // Collected over the whole list: each kind must occur at least once, in whichever preset.
    bool emg = false, egn = false, jva = false;
    for (const auto& preset : *app->PresetList) {
        emg = emg || preset->GetMusclesA();
        egn = egn || preset->GetTranslationData();
        jva = jva || preset->GetJointVibrations();
    }
    EXPECT_TRUE(emg && egn && jva);
    app->ReadPresets(normal, 1);
    EXPECT_EQ(app->PresetList->size(), 2u);

    app->ZQVMode = true;
    app->PresetListKind = 0;
    // This form of LoadPresets takes a file path. The string behind c_str() is a temporary that
    // lasts only until the call returns.
    app->LoadPresets(
        (std::string(CALYRA_SOURCE_ROOT) + "/app/settings/factory/CALYRAZQV.INI").c_str());
    TPreset* ultimate = app->FindPreset("ultimate scan");
    ASSERT_NE(ultimate, nullptr);
    EXPECT_EQ(ultimate->GetLabel(0), "Rest");
    EXPECT_EQ(ultimate->GetLabel(4), "Swallow");
    // The preset counts as modified straight after loading, without an edit by the test.
    EXPECT_TRUE(ultimate->IsModified());
}

} // namespace
