// Recording set-up: arming the board with a preset (channel list, data
// kinds, file width, settling, the messages of each status), the header of
// a finished recording and the limiting check.

#include "tests/app/acquisition/RecordingTestSupport.h"

#include "app/acquisition/RecordingChecks.h"
#include "app/settings/Preset.h"
#include "data/RawDataFile.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

using rectest::RecordingTest;

TEST_F(RecordingTest, ArmingBuildsTheChannelListAndAFileOfTheBoardsWidth) {
    // The board copies these settings when it is made, which happens when the patient is selected,
    // so they must be set before that.
    BoardSetup.Resolution = 12;
    TPreset& preset = AddPreset(151, "Gains", [](TPreset& p) {
        p.SetChannel(0, ChannelRecord(4, 0, 1, "A"));
        p.SetChannel(1, ChannelRecord(5, 16, 1, "B"));
        p.SetChannel(2, ChannelRecord(6, 32, 1, "C"));
        p.SetChannel(3, ChannelRecord(7, 48, 1, "D"));
        p.SetJointVibrations(true);
    });
    SelectPatient();
    ASSERT_TRUE(App->StartAcquisition(&preset, true));
    EXPECT_EQ(App->ChannelCount, 4);
    // The second argument of ChannelRecord selects these: 0 gives 1, 16 gives 2, 32 gives 5 and 48
    // gives 10. The same values must reach both the application's list and the file.
    const int magnifications[] = {1, 2, 5, 10};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(App->Channels[slot].ChannelMagnification(), magnifications[slot]) << slot;
        EXPECT_EQ(App->Channels[slot].ChannelGain(), 0) << slot;
        EXPECT_EQ(App->RecordingFile->ChannelMagnification(slot), magnifications[slot]) << slot;
    }
    // Four channels fill slots 0 to 3, and the first slot after them holds 255 in place of a
    // channel.
    EXPECT_EQ(App->Channels[4].ChannelNumber(), 255);
    RawDataFile& file = *App->RecordingFile;
    EXPECT_EQ(file.DataWidth(), 12);
    EXPECT_EQ(file.SampleTotal(), 2000u); // frames: 8000 samples of 4 channels, 2 bytes each
    EXPECT_TRUE(file.MusclesAData());
    EXPECT_TRUE(file.VibrationData());
    EXPECT_EQ(file.QuickScan(), 1); // vibration without jaw tracking
    EXPECT_EQ(file.TraceType(), 'S');
    // The preset in use is a private copy.
    EXPECT_NE(App->CurrentPreset.get(), &preset);
}

// A board resolution in bits and the sample width its file must have.
struct WidthCase {
    int resolution;
    unsigned short width;
};

class FileWidthTest : public RecordingTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(FileWidthTest, TheFileTakesTheBoardsResolution) {
    BoardSetup.Resolution = GetParam().resolution;
    TPreset& preset = AddPreset(151, "Width");
    SelectPatient();
    ASSERT_TRUE(App->StartAcquisition(&preset, true));
    EXPECT_EQ(App->RecordingFile->DataWidth(), GetParam().width);
    // The file still has room for 2000 frames at each width, so its size in bytes has to follow
    // the width.
    EXPECT_EQ(App->RecordingFile->SampleTotal(), 2000u);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, FileWidthTest,
                         ::testing::Values(WidthCase{8, 8}, WidthCase{12, 12}, WidthCase{16, 16}));

TEST_F(RecordingTest, TheActualRateAfterSettlingIsWrittenIntoTheFile) {
    TPreset& preset = AddPreset(151, "Rate");
    SelectPatient();
    // The rate can be set only once the board exists, after the patient is selected. The preset
    // asks for 1000 Hz and the board reports 960.
    Board->InjectActualRate(960);
    ASSERT_TRUE(App->StartAcquisition(&preset, true));
    EXPECT_EQ(App->RecordingFile->SampleRate(), 960);
    // The total follows the reported rate: 2000 ms x 4 channels x 960 / 1000 = 7680 values in
    // place of 8000.
    EXPECT_EQ(App->SampleTotal, 2000u * 4u * 960u / 1000u);
}

TEST_F(RecordingTest, ALongRecordingCountsItsSamplesIn64Bits) {
    // 10 000 Hz x 16 channels x 8 hours passes 2^32 samples.
    TPreset& preset = AddPreset(151, "Long", [](TPreset& p) {
        p.SetSampleRate(10000);
        p.SetSampleLength(8 * 3600 * 1000);
        // Slots 0 to 3 already use channels 4 to 7. Slots 4 to 7 take channels 0 to 3 and the
        // later slots their own number, so the sixteen channels are all different.
        for (int slot = 4; slot < 16; ++slot) {
            p.SetChannel(slot, ChannelRecord(slot < 8 ? slot - 4 : slot, 0, 1, "X"));
        }
    });
    SelectPatient();
    Boxes->Clear();
    EXPECT_FALSE(App->StartAcquisition(&preset, true));
    // 10000 Hz x 28800 s x 16 channels = 4,608,000,000, above the 32-bit limit of 4,294,967,295.
    // The ull suffix keeps the expected product itself from overflowing. The total is set even
    // though arming fails.
    EXPECT_EQ(App->SampleTotal, 10000ull * 8 * 3600 * 16);
    EXPECT_GT(App->SampleTotal, 0xFFFFFFFFull);
    // Such a file cannot be made: said, and nothing half made.
    ASSERT_EQ(Boxes->Count(), 1u);
    EXPECT_EQ(Boxes->Boxes()[0].caption, "Record Error");
    EXPECT_EQ(App->RecordingFile, nullptr);
}

TEST_F(RecordingTest, AZeroSizedPresetCannotBeArmedAndSaysNothing) {
    TPreset& preset = AddPreset(151, "Empty", [](TPreset& p) { p.SetSampleLength(0); });
    SelectPatient();
    Boxes->Clear();
    EXPECT_FALSE(App->StartAcquisition(&preset, true));
    EXPECT_EQ(Boxes->Count(), 0u);
}

// One way for arming to fail. inject prepares the board before the attempt, and settleTimeAfter is
// the value App->SettleTime must hold afterwards.
struct ArmingProblemCase {
    const char* name;
    std::function<void(SimulatedBoard&)> inject;
    const char* text; // null: no message
    int settleTimeAfter;
};

class ArmingProblemTest : public RecordingTest, public ::testing::WithParamInterface<ArmingProblemCase> {};

TEST_P(ArmingProblemTest, EachStatusHasItsMessage) {
    TPreset& preset = AddPreset(151, "Problem");
    SelectPatient();
    ASSERT_NE(Board, nullptr);
    // Set to a known value, so the check at the end can tell whether the failed attempt left a
    // longer time behind.
    App->SettleTime = 250;
    GetParam().inject(*Board);
    Boxes->Clear();
    EXPECT_FALSE(App->StartAcquisition(&preset, true));
    if (GetParam().text) {
        ASSERT_EQ(Boxes->Count(), 1u);
        EXPECT_EQ(Boxes->Boxes()[0].text, GetParam().text);
        EXPECT_EQ(Boxes->Boxes()[0].caption, "Record Error");
    } else {
        EXPECT_EQ(Boxes->Count(), 0u);
    }
    EXPECT_EQ(App->SettleTime, GetParam().settleTimeAfter);
    EXPECT_FALSE(Board->IsAcquiring());
}

// In the NeverSettles case the 100 unsettled starts outlast the application's attempts. Any longer
// time tried on the way is given up and 250 comes back, unlike after a late success.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ArmingProblemTest,
    ::testing::Values(
        ArmingProblemCase{"Absent", [](SimulatedBoard& b) { b.InjectStatus(HardwareInterface::kStatusAbsent); },
                          nullptr, 250},
        ArmingProblemCase{"NotConfigured", [](SimulatedBoard& b) { b.InjectConfigureFailure(true); },
                          "The data acquisition interface is not configured properly. Close Calyra and check all "
                          "connections.",
                          250},
        ArmingProblemCase{"NeverSettles", [](SimulatedBoard& b) { b.InjectUnsettledStarts(100); },
                          "The data acquisition interface did not respond. Close and restart Calyra.", 250}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(RecordingTest, ABoardThatSettlesLateKeepsTheLongerSettleTime) {
    TPreset& preset = AddPreset(151, "Settle");
    SelectPatient();
    App->SettleTime = 250;
    // The time doubles with each attempt: 250 and 500 ms fail, and the third attempt at 1000 ms
    // settles. The value that worked is kept.
    Board->InjectUnsettledStarts(2);
    EXPECT_TRUE(App->StartAcquisition(&preset, true));
    EXPECT_EQ(App->SettleTime, 1000);
}

TEST_F(RecordingTest, WhileTheBoardSettlesTheProgramGoesOn) {
    TPreset& preset = AddPreset(151, "Settle");
    SelectPatient();
    App->SettleTime = 250;
    Board->InjectUnsettledStarts(1); // settled at the second try, 500 ms
    bool returned = false;
    int ticksWhileSettling = 0;
    QTimer ticker;
    // Ticks count only until StartAcquisition has returned, so a later event loop cannot add to
    // them.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksWhileSettling += returned ? 0 : 1; });
    ticker.start(10);
    bool postedWhileSettling = false;
    // Queued before the call, this can run with returned still false only if StartAcquisition
    // handles events while it waits.
    QTimer::singleShot(0, [&] { postedWhileSettling = !returned; });
    EXPECT_TRUE(App->StartAcquisition(&preset, true));
    returned = true;
    EXPECT_TRUE(postedWhileSettling) << "a posted event runs during the test";
    // The 10 ms timer could fire many times during the settling; asking for just two keeps the
    // test steady on a slow machine.
    EXPECT_GE(ticksWhileSettling, 2) << "timers run during the test";
    EXPECT_EQ(App->SettleTime, 500);
}

TEST_F(RecordingTest, ARateTheBoardCannotSampleIsRefused) {
    TPreset& preset = AddPreset(151, "Fast", [](TPreset& p) { p.SetSampleRate(20000); });
    SelectPatient();
    Boxes->Clear();
    EXPECT_FALSE(App->StartAcquisition(&preset, true));
    ASSERT_EQ(Boxes->Count(), 1u);
    EXPECT_EQ(Boxes->Boxes()[0].text, "The data acquisition interface does not support this sample rate.");
}

TEST_F(RecordingTest, TooManyChannelsAreRefused) {
    // Set before the board is made. The preset's four channels exceed it, and the message quotes
    // this limit.
    BoardSetup.MaxChannels = 2;
    TPreset& preset = AddPreset(151, "Many");
    SelectPatient();
    Boxes->Clear();
    EXPECT_FALSE(App->StartAcquisition(&preset, true));
    ASSERT_EQ(Boxes->Count(), 1u);
    EXPECT_EQ(Boxes->Boxes()[0].text,
              "Too many channels are active (the data acquisition board supports a maximum of 2 channels).");
}

// ---------------------------------------------------------------------------
// The limiting check

struct LimitingCase {
    const char* name;
    int channel;
    unsigned short value; // every sample of the channel
    bool vibration;
    bool quickScan;
    bool limited;
};

// Needs neither the application nor a board; the check works on a file alone.
class LimitingTest : public ::testing::TestWithParam<LimitingCase> {};

TEST_P(LimitingTest, OnlyTheCheckedChannelsReportLimiting) {
    const LimitingCase& c = GetParam();
    // Room for 100 frames of 2 channels at 2 bytes each, 400 bytes.
    RawDataFile12 file(2 * 2 * 100);
    ChannelRecord channels[2] = {ChannelRecord(c.channel, 0, 1, "Probe"), ChannelRecord(4, 0, 1, "EMG")};
    file.InitializeSampling(2, channels, false);
    if (c.vibration) {
        file.EnableVibrationData();
    }
    file.QuickScan(c.quickScan ? 1 : 0);
    for (int i = 0; i < 100; ++i) {
        // The values follow the order of the channel list. The second channel stays at 2000, well
        // inside the range, so only the probe can be reported.
        unsigned short frame[2] = {c.value, 2000};
        file.write_sample(frame, 2);
    }
    const std::vector<std::string> labels = calyra::LimitedChannelLabels(file);
    EXPECT_EQ(!labels.empty(), c.limited);
    if (c.limited) {
        EXPECT_EQ(labels, std::vector<std::string>{"Probe"});
    }
}

// Twelve-bit samples run from 0 to 4095, and either end counts as limiting; for channel 8 a value
// of 4094 is already enough. The settings matter as well: channel 1 is not reported with vibration
// and quick scan on, and channel 8 only with vibration on.
INSTANTIATE_TEST_SUITE_P(
    Channels, LimitingTest,
    ::testing::Values(LimitingCase{"VerticalAtTop", 1, 4095, false, false, true},
                      LimitingCase{"VerticalInQuickScan", 1, 4095, true, true, false},
                      LimitingCase{"LateralAtBottom", 3, 0, false, false, true},
                      LimitingCase{"SagittalInRange", 0, 2048, false, false, false},
                      LimitingCase{"RotationFirstSlotAtTop", 2, 4095, false, false, true},
                      LimitingCase{"RotationInRange", 12, 2048, false, false, false},
                      LimitingCase{"JointSoundWithVibration", 8, 4094, true, false, true},
                      LimitingCase{"JointSoundWithoutVibration", 8, 4094, false, false, false},
                      LimitingCase{"EMGNotChecked", 5, 4095, false, false, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
