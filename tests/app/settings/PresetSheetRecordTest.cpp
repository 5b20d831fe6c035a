// Between a preset and the preset sheet's record: the record a preset
// fills, and the preset an accepted record writes back (its channels
// rebuilt from the default channel table).

#include "app/settings/PresetSheetRecord.h"
#include "app/settings/Preset.h"
#include "platform/owl/ComboBoxData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Lists the numbers in slot order, so comparing the result also checks the order in which channels
// were stored.
std::vector<int> ChannelNumbers(const TPreset& preset) {
    std::vector<int> numbers;
    for (int i = 0; i < preset.GetNumChannels(); ++i) {
        numbers.push_back(preset.GetChannel(i).ChannelNumber());
    }
    return numbers;
}

// A preset with every group of channels and distinct gains.
TPreset FullPreset() {
    // The name has 18 characters, more than the 14 the sheet's record keeps, so the tests can see
    // it being cut.
    TPreset preset(153, "A rather long name");
    preset.SetPrompt("Bite");
    preset.SetSampleLength(10000);
    preset.SetSampleRate(2000);
    int slot = 0;
    // Pairs of channel number and gain. Channels 8 and 11 are left out, so neither vibrations nor
    // muscle pair 5 + 8 is present. The label "L" plus the number shows later which channel a text
    // came from.
    const std::pair<int, int> channels[] = {{1, 16}, {0, 32}, {3, 48}, {2, 16}, {12, 0}, {13, 32},
                                            {4, 48}, {7, 48}, {5, 48}, {6, 48}, {9, 16}, {10, 16}};
    for (const auto& [number, gain] : channels) {
        preset.SetChannel(slot++,
                          ChannelRecord(number, gain, 1, ("L" + std::to_string(number)).c_str()));
    }
    // The groups come from the channels already in the preset, so this has to follow the loop.
    preset.DeriveChannelGroups();
    preset.SetEnabled(true);
    preset.SetSlowMetronome(true);
    preset.SetSwallow(true);
    // This and ROM are both set on purpose, though the record can hold only one of the two tasks.
    preset.SetJTTENS(true);
    preset.SetROM(true);
    preset.SetWrap(false);
    preset.SetInterpreter(true);
    return preset;
}

// Fills a record from the full preset and compares it with the values given there.
TEST(PresetSheetRecord, FillsEveryFieldFromThePreset) {
    OWL::TComboBoxData rates;
    PresetSheetRecord record;
    // The preset is a temporary and gone after this line, so the record must hold copies of its
    // texts. The rate list is different: the record points to "rates", which therefore has to
    // outlive it.
    FillPresetSheetRecord(FullPreset(), record, rates, 12, true);
    EXPECT_STREQ(record.Name, "A rather long ");
    // The record holds the length as text in thousands: a sample length of 10000 becomes "10", and
    // storing multiplies it back.
    EXPECT_STREQ(record.LengthText, "10");
    EXPECT_STREQ(record.Instructions, "Bite");
    EXPECT_EQ(record.SampleRate, 2000);
    EXPECT_EQ(rates.GetStrings(),
              (std::vector<std::string>{"1000", "2000", "3000", "4000", "5000"}));
    // Filling selects no entry, although 2000 is in the list; the current rate travels in
    // SampleRate.
    EXPECT_EQ(rates.GetSelIndex(), -1);
    EXPECT_EQ(record.RateChoices, &rates);
    EXPECT_EQ(record.MatScanLabels, 1);
    EXPECT_EQ(record.InterfaceChannels, 12);
    EXPECT_EQ(record.ShowSweep, 1);
    // AutoStop is the opposite of the preset's wrap setting, which is false here.
    EXPECT_EQ(record.AutoStop, 1);
    EXPECT_EQ(record.MetronomeSlow, 1);
    EXPECT_EQ(record.MetronomeOff, 0);
    EXPECT_EQ(record.TaskSwallow, 1);
    EXPECT_EQ(record.JTTens, 1); // before ROM
    EXPECT_EQ(record.Rom, 0);
    EXPECT_EQ(record.Interpreter, 1);
    // Adding the three flags checks them at once. Pair 5 + 8 stays off because its channels 8 and
    // 11 are missing.
    EXPECT_EQ(record.MusclePair14 + record.MusclePair23 + record.MusclePair67, 3);
    EXPECT_EQ(record.MusclePair58, 0);
    EXPECT_EQ(record.EmgMagnification, 16); // the last group's channel decides
    // The label index is the channel number minus 4: index 0 is channel 4, index 3 is channel 7
    // and index 6 is channel 10.
    EXPECT_STREQ(record.Labels[0], "L4");
    EXPECT_STREQ(record.Labels[3], "L7");
    EXPECT_STREQ(record.Labels[6], "L10");
    // These six gains belong to channels 1, 0, 3, 2, 12 and 13, in that order.
    EXPECT_EQ(record.VerticalMagnification, 16);
    EXPECT_EQ(record.APMagnification, 32);
    EXPECT_EQ(record.LateralMagnification, 48);
    EXPECT_EQ(record.HorizontalMagnification, 16);
    EXPECT_EQ(record.FrontalMagnification, 0);
    EXPECT_EQ(record.SagittalMagnification, 32);
    // Three translations, three rotations and three muscle pairs of two channels: 3 + 3 + 6 = 12.
    EXPECT_EQ(RecordChannelCount(record), 12);
}

// Each type is turned into flags and, with the record unchanged, back into a type.
TEST(PresetSheetRecord, DisplayTypesMapBothWays) {
    struct Case {
        char type;
        bool sweep, overlapped, xy, levels, mastication, speech;
        char back;
    };
    // Mastication turns the XY type into 'M' and the sweep type into 'N'; speech on top of 'M'
    // gives 'O'. The unknown type 'Z' is shown as a sweep and so comes back as 'B', while the
    // other seven return unchanged.
    const Case cases[] = {
        {'A', 0, 0, 1, 0, 0, 0, 'A'}, {'B', 1, 0, 0, 0, 0, 0, 'B'}, {'C', 0, 1, 0, 0, 0, 0, 'C'},
        {'F', 0, 0, 0, 1, 0, 0, 'F'}, {'M', 0, 0, 1, 0, 1, 0, 'M'}, {'N', 1, 0, 0, 0, 1, 0, 'N'},
        {'O', 0, 0, 1, 0, 1, 1, 'O'}, {'Z', 1, 0, 0, 0, 0, 0, 'B'},
    };
    for (const Case& c : cases) {
        TPreset preset = FullPreset();
        preset.SetDisplayType(c.type);
        OWL::TComboBoxData rates;
        PresetSheetRecord record;
        FillPresetSheetRecord(preset, record, rates, 12, false);
        EXPECT_EQ(record.ShowSweep, c.sweep) << c.type;
        EXPECT_EQ(record.ShowOverlapped, c.overlapped) << c.type;
        EXPECT_EQ(record.ShowXY, c.xy) << c.type;
        EXPECT_EQ(record.ShowLevels, c.levels) << c.type;
        EXPECT_EQ(record.Mastication, c.mastication) << c.type;
        EXPECT_EQ(record.Speech, c.speech) << c.type;
        StorePresetSheetRecord(record, preset);
        EXPECT_EQ(preset.GetDisplayType(), c.back) << c.type;
    }
    // Overlapped clears erase-ahead, sweep sets it again.
    TPreset preset = FullPreset();
    OWL::TComboBoxData rates;
    PresetSheetRecord record;
    FillPresetSheetRecord(preset, record, rates, 12, false);
    // The two stores share one record and one preset. The first must leave erase-ahead off, or the
    // check after the second would not show that sweep turns it on.
    record.ShowSweep = 0;
    record.ShowOverlapped = 1;
    StorePresetSheetRecord(record, preset);
    EXPECT_EQ(preset.GetDisplayType(), 'C');
    EXPECT_FALSE(preset.GetEraseAhead());
    record.ShowOverlapped = 0;
    record.ShowSweep = 1;
    StorePresetSheetRecord(record, preset);
    EXPECT_EQ(preset.GetDisplayType(), 'B');
    EXPECT_TRUE(preset.GetEraseAhead());
}

// Each case sets the group flags by hand and expects an exact list of channels in slot order.
TEST(PresetSheetRecord, StoringRebuildsTheChannelsFromTheDefaultTable) {
    struct Case {
        const char* what;
        bool vibrations, translations, rotations, metronome, pair14, pair23, pair58, pair67;
        std::vector<int> channels;
        bool jointVibrations;
    };
    // Vibrations take channels 8 and 11, and a metronome puts channel 1 between them unless
    // translations already bring it. Pair 5 + 8 uses the same two channels, so only the flag tells
    // them apart. Pairs 1 + 4 and 2 + 3 push the vibrations out completely, while pair 6 + 7 is
    // added behind them.
    const Case cases[] = {
        {"vibrations alone", 1, 0, 0, 0, 0, 0, 0, 0, {8, 11}, true},
        {"vibrations with a metronome", 1, 0, 0, 1, 0, 0, 0, 0, {8, 1, 11}, true},
        {"vibrations with translations", 1, 1, 0, 1, 0, 0, 0, 0, {8, 1, 0, 3, 11}, true},
        {"vibrations with pair 5 + 8", 1, 0, 0, 0, 0, 0, 1, 0, {8, 11}, false},
        {"vibrations with pair 1 + 4", 1, 0, 0, 0, 1, 0, 0, 0, {4, 7}, false},
        {"vibrations with pair 2 + 3", 1, 0, 0, 0, 0, 1, 0, 0, {5, 6}, false},
        {"vibrations with pair 6 + 7", 1, 0, 0, 0, 0, 0, 0, 1, {8, 11, 9, 10}, true},
        {"everything",
         0,
         1,
         1,
         0,
         1,
         1,
         1,
         1,
         {1, 0, 3, 2, 12, 13, 4, 7, 5, 6, 8, 11, 9, 10},
         false},
    };
    for (const Case& c : cases) {
        PresetSheetRecord record;
        std::strcpy(record.Name, "Name");
        std::strcpy(record.LengthText, "12");
        record.SampleRate = 1000;
        record.ShowSweep = 1;
        record.Vibrations = c.vibrations;
        record.Translations = c.translations;
        record.Rotations = c.rotations;
        record.MetronomeNormal = c.metronome;
        // Kept opposite to MetronomeNormal, so that exactly one of the two is set.
        record.MetronomeOff = !c.metronome;
        record.MusclePair14 = c.pair14;
        record.MusclePair23 = c.pair23;
        record.MusclePair58 = c.pair58;
        record.MusclePair67 = c.pair67;
        record.JvaMagnification = 48;
        record.EmgMagnification = 16;
        record.HorizontalMagnification = 32;
        // Ten characters, one more than a channel label holds; channel 4 must end up with
        // "Temporali".
        std::strcpy(record.Labels[0], "Temporalis");
        TPreset preset(151, "Old");
        // An old channel that most cases do not ask for. It must vanish, which shows that storing
        // replaces the channels instead of adding to them.
        preset.SetChannel(0, ChannelRecord(13, 0, 1, "old"));
        StorePresetSheetRecord(record, preset);
        EXPECT_EQ(ChannelNumbers(preset), c.channels) << c.what;
        EXPECT_EQ(preset.GetJointVibrations(), c.jointVibrations) << c.what;
        EXPECT_EQ(preset.GetSampleLength(), 12000) << c.what;
        EXPECT_TRUE(preset.IsEnabled()) << c.what;
        EXPECT_TRUE(preset.IsModified()) << c.what;
        for (int i = 0; i < preset.GetNumChannels(); ++i) {
            const ChannelRecord& channel = preset.GetChannel(i);
            // The gain comes from JvaMagnification, but the test never enters "TMJ-R": that label
            // comes from the default table.
            if (channel.ChannelNumber() == 8 && c.jointVibrations) {
                EXPECT_EQ(channel.ChannelGain(), 48) << c.what;
                EXPECT_STREQ(channel.ChannelLabel(), "TMJ-R") << c.what;
            }
            // Here channel 1 is present only for the metronome, and its gain must be 0.
            if (channel.ChannelNumber() == 1 && !c.translations) {
                EXPECT_EQ(channel.ChannelGain(), 0) << c.what;
            }
            if (channel.ChannelNumber() == 4) {
                EXPECT_STREQ(channel.ChannelLabel(), "Temporali") << c.what;
                EXPECT_EQ(channel.ChannelGain(), 16) << c.what;
            }
            // Only the "everything" case has channel 2; its gain is the 32 set as
            // HorizontalMagnification.
            if (channel.ChannelNumber() == 2) {
                EXPECT_EQ(channel.ChannelGain(), 32) << c.what;
            }
        }
    }
}

// Fills a record and stores it back unedited. Most settings survive, but the shortened name is
// written into the preset for good.
TEST(PresetSheetRecord, AnEditedPresetKeepsWhatTheSheetDidNotChange) {
    TPreset preset = FullPreset();
    OWL::TComboBoxData rates;
    PresetSheetRecord record;
    FillPresetSheetRecord(preset, record, rates, 12, false);
    StorePresetSheetRecord(record, preset);
    EXPECT_EQ(preset.GetName(), "A rather long ");
    EXPECT_EQ(preset.GetSampleRate(), 2000);
    EXPECT_EQ(preset.GetSampleLength(), 10000);
    EXPECT_TRUE(preset.GetInterpreter());
    EXPECT_TRUE(preset.GetSlowMetronome());
    EXPECT_TRUE(preset.GetSwallow());
    EXPECT_TRUE(preset.GetJTTENS());
    EXPECT_FALSE(preset.GetROM()); // the sheet offers one jaw-tracker task
    EXPECT_FALSE(preset.GetWrap());
    // The rebuilt order equals the order in FullPreset, so slot 1 is still channel 0 with gain 32
    // and slot 6 is still channel 4.
    EXPECT_EQ(ChannelNumbers(preset), (std::vector<int>{1, 0, 3, 2, 12, 13, 4, 7, 5, 6, 9, 10}));
    EXPECT_EQ(preset.GetChannel(1).ChannelGain(), 32);
    EXPECT_STREQ(preset.GetChannel(6).ChannelLabel(), "L4");
}

TEST(PresetChannelList, AssignsAndFindsNumbers) {
    ChannelList list;
    const int numbers[] = {4, 5, 6, 7, 99};
    // The first argument is the number of entries to take, so the fifth number, 99, stays out.
    list.Assign(4, numbers);
    EXPECT_TRUE(list.Contains(7));
    EXPECT_FALSE(list.Contains(99));
    // 0 is a real channel number, so unused places in the list must not be mistaken for it.
    EXPECT_FALSE(list.Contains(0));
}

} // namespace
