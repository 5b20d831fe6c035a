// The recording preset: reading a store section (defaults, channel lines,
// options, usability), writing it back, the channel slots and the
// description.

#include "app/settings/Preset.h"
#include "app/settings/PresetStrings.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Module.h"
#include "platform/vcl/IniFiles.h"
#include "tests/app/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

using settingstest::SettingsWorld;

// Feeds small INI texts to TPreset::Read and checks what the preset then holds, first by its
// defaults, then line by line. The fixture installs a module with the preset strings for the
// length of a test and numbers its INI files, so a test can hold several stores at once. Read
// returns whether the section is usable, and the tests look at other getters mainly after a true
// result. Later cases build a preset through its setters, write it to a registry store and a file
// store, and read it back into a fresh object.
class PresetTest : public SettingsWorld {
protected:
    void SetUp() override {
        SettingsWorld::SetUp();
        savedModule_ = GetClyModule();
        // The installed module is a member of the fixture, so the global pointer must be put back
        // in TearDown; otherwise it would dangle once the fixture is destroyed.
        SetClyModule(&module_);
    }
    void TearDown() override {
        SetClyModule(savedModule_);
        SettingsWorld::TearDown();
    }
    // The counter goes up before each use, so two calls in one test give preset1.ini and
    // preset2.ini and neither overwrites the other. The stream is a temporary that closes at the
    // end of its statement, so the text is on disk before TIniFile gets the path.
    std::unique_ptr<VCL::TIniFile> Ini(const std::string& text) {
        const auto path = Root / ("preset" + std::to_string(++files_) + ".ini");
        std::ofstream(path, std::ios::binary) << text;
        return std::make_unique<VCL::TIniFile>(path.string());
    }

private:
    OWL::TModule module_{"PresetTest", [](win::ResourceModule& r) { calyra::AddPresetStrings(r); }};
    OWL::TModule* savedModule_ = nullptr;
    int files_ = 0;
};

TEST_F(PresetTest, EmptySectionReadsItsDefaultsAndIsNotUsable) {
    auto ini = Ini("[Other]\nX=1\n");
    TPreset preset(151, "Kept");
    preset.SetSampleRate(2000);
    // The section is absent, so its defaults apply, and they hold no recordable channel. The rate
    // of 2000 set above differs from the default of 1000, which is how the next check can tell
    // that a refused read leaves the object alone.
    EXPECT_FALSE(preset.Read(*ini, "Preset1"));
    // An unusable section changes nothing of the preset.
    EXPECT_EQ(preset.GetSampleRate(), 2000);
    EXPECT_EQ(preset.GetSection(), "");
    EXPECT_FALSE(preset.IsEnabled());

    // The same defaults with one recordable channel added.
    auto usable = Ini("[Preset1]\nChannel0=4,1,TA-R\n");
    // The same object is read again and now takes the defaults over its earlier values: the rate
    // goes from 2000 to 1000. The section has no NumChannels key, yet one channel is expected.
    ASSERT_TRUE(preset.Read(*usable, "Preset1"));
    EXPECT_EQ(preset.GetPrompt(), "");
    EXPECT_EQ(preset.GetSampleRate(), 1000);
    EXPECT_EQ(preset.GetSampleLength(), 10000);
    EXPECT_EQ(preset.GetOrder(), 0);
    EXPECT_EQ(preset.GetDisplayType(), 'B');
    EXPECT_EQ(preset.GetLabelCount(), 11);
    EXPECT_EQ(preset.GetNumChannels(), 1);
    EXPECT_TRUE(preset.GetEraseAhead());
    EXPECT_TRUE(preset.GetWrap());
    EXPECT_TRUE(preset.IsEnabled());
    EXPECT_TRUE(preset.GetMusclesA());
    EXPECT_EQ(preset.GetSection(), "Preset1");
}

TEST(PresetChannelLine, ParsesNumberGainAndLabel) {
    struct Case {
        const char* line;
        int number;
        int gain;
        const char* label;
    };
    // The second field is a gain code, not the gain: 1 gives 0, 2 gives 16, 5 gives 32 and 10
    // gives 48, while 7 gives 0. A number that can't be read becomes 255, but the gain and label
    // behind it are still taken. The label is what follows the second comma, further commas
    // included, cut to nine characters: "ABCDEFGHIJKL" becomes "ABCDEFGHI".
    const Case cases[] = {
        {"0,1,A/P", 0, 0, "A/P"},
        {"", 255, 0, ""},
        {"abc,5,X", 255, 32, "X"},
        {"8,2,TMJ-R", 8, 16, "TMJ-R"},
        {"9,10,ABCDEFGHIJKL", 9, 48, "ABCDEFGHI"},
        {"12,7,Fron", 12, 0, "Fron"},
        {"13", 13, 0, ""},
        {"5,5", 5, 32, ""},
        {"4,1,a,b", 4, 0, "a,b"},
    };
    for (const Case& c : cases) {
        const ChannelRecord channel = ParseChannelLine(c.line);
        EXPECT_EQ(channel.ChannelNumber(), c.number) << c.line;
        EXPECT_EQ(channel.ChannelGain(), c.gain) << c.line;
        EXPECT_STREQ(channel.ChannelLabel(), c.label) << c.line;
    }
}

TEST_F(PresetTest, ChannelCountAboveSixteenReadsSixteenLinesEmptySlotsIncluded) {
    std::string text = "[P]\nNumChannels=20\n";
    for (int i = 0; i < 20; ++i) {
        text += "Channel" + std::to_string(i) + "=" + (i == 3 ? "abc,5,X" : "4,1,M") + "\n";
    }
    auto ini = Ini(text);
    TPreset preset;
    ASSERT_TRUE(preset.Read(*ini, "P"));
    EXPECT_EQ(preset.GetNumChannels(), 16);
    EXPECT_EQ(preset.GetChannel(3).ChannelNumber(), 255);
    EXPECT_EQ(preset.GetChannel(3).ChannelGain(), 32);
    EXPECT_STREQ(preset.GetChannel(3).ChannelLabel(), "X");
}

TEST_F(PresetTest, OptionsNeedAnUpperCaseYAndAnEmptyValueRefusesTheSection) {
    // "Yes" switches an option on, so a leading upper-case Y is enough, while "y" switches Wrap
    // off although its default is on. EraseAhead has no key here and keeps its default. In Q and R
    // the channel is good, so the refusal comes from the key that is present but empty.
    auto ini = Ini("[P]\nChannel0=0,1,A/P\nWrap=y\nMetronome=Yes\nClench=N\n"
                   "[Q]\nChannel0=0,1,A/P\nSwallow=\n"
                   "[R]\nChannel0=0,1,A/P\nDisplayType=\n");
    TPreset preset;
    ASSERT_TRUE(preset.Read(*ini, "P"));
    EXPECT_FALSE(preset.GetWrap());
    EXPECT_TRUE(preset.GetMetronome());
    EXPECT_FALSE(preset.GetClench());
    EXPECT_TRUE(preset.GetEraseAhead());

    TPreset q;
    EXPECT_FALSE(q.Read(*ini, "Q"));
    TPreset r;
    EXPECT_FALSE(r.Read(*ini, "R"));
}

TEST_F(PresetTest, GroupFlagsFollowTheChannels) {
    struct Case {
        const char* channels; // lines "n,1,L" separated by blanks
        bool vibrations;
        bool usable;
        bool a, b, c, d, translations, rotations;
    };
    // The flags are derived from the channel numbers together with JointVibrations. Channels 8 and
    // 11 set group C without vibrations and no muscle group with them, yet the section is usable
    // both ways. Channel 1 alone is not enough, but 0, 1 and 3 together give translations.
    const Case cases[] = {
        {"1", false, false, false, false, false, false, false, false},
        {"255 255", false, false, false, false, false, false, false, false},
        {"8 11", true, true, false, false, false, false, false, false},
        {"8 11", false, true, false, false, true, false, false, false},
        {"0 1 3", false, true, false, false, false, false, true, false},
        {"13", false, true, false, false, false, false, false, true},
        {"4 5 9", false, true, true, true, false, true, false, false},
        {"14 200", false, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        std::string text = "[P]\n";
        int count = 0;
        std::string channels = c.channels;
        std::size_t start = 0;
        // Splits the list at blanks and numbers the lines from 0: "8 11" gives "Channel0=8,1,L"
        // and "Channel1=11,1,L". For the last item end is the text's length, so start lands past
        // it and the loop stops.
        while (start < channels.size()) {
            std::size_t end = channels.find(' ', start);
            if (end == std::string::npos) {
                end = channels.size();
            }
            text += "Channel" + std::to_string(count++) + "=" +
                    channels.substr(start, end - start) + ",1,L\n";
            start = end + 1;
        }
        text += "NumChannels=" + std::to_string(count) +
                "\nJointVibrations=" + (c.vibrations ? "Y" : "N") + "\n";
        auto ini = Ini(text);
        TPreset preset;
        EXPECT_EQ(preset.Read(*ini, "P"), c.usable) << c.channels;
        // A refused read does not fill the preset, so there are no flags to compare.
        if (!c.usable) {
            continue;
        }
        EXPECT_EQ(preset.GetMusclesA(), c.a) << c.channels;
        EXPECT_EQ(preset.GetMusclesB(), c.b) << c.channels;
        EXPECT_EQ(preset.GetMusclesC(), c.c) << c.channels;
        EXPECT_EQ(preset.GetMusclesD(), c.d) << c.channels;
        EXPECT_EQ(preset.GetTranslationData(), c.translations) << c.channels;
        EXPECT_EQ(preset.GetRotationData(), c.rotations) << c.channels;
    }
}

TEST_F(PresetTest, WriteAndReadBackThroughBothFormsOfTheStore) {
    TPreset preset(152, "Opening");
    preset.SetPrompt("Open wide, then close");
    preset.SetSampleRate(2000);
    preset.SetSampleLength(12000);
    preset.SetOrder(3);
    preset.SetDisplayType('N');
    preset.SetChannel(0, ChannelRecord(1, 0, 1, "Vert"));
    preset.SetChannel(1, ChannelRecord(0, 16, 1, "A/P"));
    preset.SetChannel(2, ChannelRecord(3, 48, 1, "Lat"));
    preset.SetMetronome(true);
    preset.SetWrap(false);
    preset.SetVelocity(true);
    preset.SetLabel(0, "Open");
    preset.SetLabel(1, "Close");
    // Set so that the IsModified check in the loop can show Write clearing the mark.
    preset.SetModified(true);

    // Writes an empty unnamed value, so the key is in the store before TRegistryIniFile is given
    // its path.
    SetString(HKEY_CURRENT_USER, "Software\\Test\\Store", nullptr, "");
    VCL::TRegistryIniFile registry("Software\\Test\\Store", KEY_ALL_ACCESS);
    auto ini = Ini("");
    // The casts give both pointers the base type; a braced list in a range-based for can't be
    // deduced from two different pointer types.
    for (VCL::TCustomIniFile* store : {static_cast<VCL::TCustomIniFile*>(&registry),
                                       static_cast<VCL::TCustomIniFile*>(ini.get())}) {
        ASSERT_TRUE(preset.Write(*store, "Preset2"));
        EXPECT_FALSE(preset.IsModified());
        // The slots after the channel count are written as "0"; the labels
        // fill up to eleven keys.
        EXPECT_EQ(store->ReadString("Preset2", "Channel1", ""), "0,2,A/P");
        EXPECT_EQ(store->ReadString("Preset2", "Channel2", ""), "3,10,Lat");
        EXPECT_EQ(store->ReadString("Preset2", "Channel3", "?"), "0");
        EXPECT_EQ(store->ReadString("Preset2", "Channel15", "?"), "0");
        EXPECT_EQ(store->ReadString("Preset2", "Label11", "?"), "");
        EXPECT_EQ(store->ReadString("Preset2", "DisplayType", ""), "N");
        EXPECT_EQ(store->ReadString("Preset2", "Wrap", ""), "N");

        TPreset back(152, "Opening");
        ASSERT_TRUE(back.Read(*store, "Preset2"));
        EXPECT_EQ(back.GetPrompt(), "Open wide, then close");
        EXPECT_EQ(back.GetSampleRate(), 2000);
        EXPECT_EQ(back.GetSampleLength(), 12000);
        EXPECT_EQ(back.GetOrder(), 3);
        EXPECT_EQ(back.GetDisplayType(), 'N');
        ASSERT_EQ(back.GetNumChannels(), 3);
        EXPECT_EQ(back.GetChannel(1).ChannelGain(), 16);
        EXPECT_EQ(back.GetChannel(2).ChannelGain(), 48);
        // "Channel3" was stored as "0", which would parse as channel 0. The slot is empty because
        // reading stops at the stored count of three.
        EXPECT_EQ(back.GetChannel(3).ChannelNumber(), 255);
        EXPECT_TRUE(back.GetMetronome());
        EXPECT_FALSE(back.GetWrap());
        EXPECT_TRUE(back.GetVelocity());
        EXPECT_TRUE(back.GetTranslationData());
        EXPECT_EQ(back.GetLabel(0), "Open");
        EXPECT_EQ(back.GetLabel(1), "Close");
        EXPECT_EQ(back.GetLabel(10), "");
    }
}

TEST_F(PresetTest, ChannelSlotsGrowAndShrink) {
    TPreset preset;
    preset.SetChannel(0, ChannelRecord(4, 0, 1, "a"));
    preset.SetChannel(1, ChannelRecord(7, 0, 1, "b"));
    preset.SetChannel(2, ChannelRecord(4, 0, 1, "c"));
    preset.SetChannel(1, ChannelRecord(5, 0, 1, "d")); // a filled slot does not count again
    EXPECT_EQ(preset.GetNumChannels(), 3);
    // The slots hold 4 "a", 5 "d" and 4 "c" here. Removing 4 drops slot 0 and moves the others
    // down, so "d" and "c" remain.
    preset.RemoveChannel(4); // only the first occurrence
    ASSERT_EQ(preset.GetNumChannels(), 2);
    EXPECT_STREQ(preset.GetChannel(0).ChannelLabel(), "d");
    EXPECT_STREQ(preset.GetChannel(1).ChannelLabel(), "c");
    preset.RemoveChannel(9);
    EXPECT_EQ(preset.GetNumChannels(), 2);
    preset.ClearChannels();
    EXPECT_EQ(preset.GetNumChannels(), 0);
    // 255 is the number an empty slot reports. A search running past the count would match such a
    // slot and take the count below zero.
    preset.RemoveChannel(255);
    EXPECT_EQ(preset.GetNumChannels(), 0);
}

TEST_F(PresetTest, DescriptionNamesKindsDisplayAndRate) {
    // S has no DisplayType or SampleRate, so its "Sweep" and 1000 come from the defaults. Type M
    // adds no display word, which leaves two blanks before "at". In J channels 8 and 11 count as
    // JVA because JointVibrations is on, and 13 adds the rotations.
    auto ini =
        Ini("[S]\nNumChannels=4\nChannel0=4,1,a\nChannel1=7,1,b\nChannel2=0,1,c\nChannel3=3,1,d\n"
            "[M]\nDisplayType=M\nChannel0=4,1,a\n"
            "[J]\nDisplayType=A\nSampleRate=2000\nJointVibrations=Y\nNumChannels=3\n"
            "Channel0=8,5,R\nChannel1=11,5,L\nChannel2=13,5,S\n");
    TPreset sweep;
    ASSERT_TRUE(sweep.Read(*ini, "S"));
    EXPECT_EQ(sweep.GetDescription(), "EMG + EGN Sweep at 1000 Hertz");
    TPreset mastication;
    ASSERT_TRUE(mastication.Read(*ini, "M"));
    EXPECT_EQ(mastication.GetDescription(), "EMG  at 1000 Hertz");
    TPreset vibrations;
    ASSERT_TRUE(vibrations.Read(*ini, "J"));
    EXPECT_EQ(vibrations.GetDescription(), "JVA + Rotations X/Y at 2000 Hertz");

    sweep.SetEnabled(false);
    // The text is rebuilt by this call after the flag has changed; a disabled preset has an empty
    // description.
    sweep.UpdateDescription();
    EXPECT_EQ(sweep.GetDescription(), "");
}

} // namespace
