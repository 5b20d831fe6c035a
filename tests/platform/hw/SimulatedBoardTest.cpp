/*
 * Drives the simulated acquisition board through recordings and checks what lands in the data
 * file, how status bits and errors come and go, what the axes answer, and how the generated
 * signals look; two last tests check how a board is chosen and made. Nearly every test builds a
 * Rig, which owns the metronome table, the board and the file and configures them on a manual
 * clock, so time moves by the Advance calls alone and counts can be exact. The usual order is
 * inject or set, Configure, Start, advance, then read the file. With the check pattern on, samples
 * are consecutive numbers, so a lost or doubled frame shows as a wrong value; with it off, the
 * jaw, muscle and joint signals are written instead.
 */
#include "platform/hw/SimulatedBoard.h"

#include "data/RawDataFile.h"
#include "platform/hw/AcquisitionBoard.h"
#include "tests/support/EnvironmentScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace {

// The application's metronome table: 0 at 0 degrees, 1 at 180.
std::array<float, 360> MetronomeTable(double amplitude = 1.0) {
    // The 180 degree shift puts the closed jaw at index 0: cos(180) is -1 and gives 0, while index
    // 180 gives cos(360) = 1 and so the full amplitude. An amplitude of 0.1 therefore peaks at
    // 0.1.
    std::array<float, 360> table{};
    for (int i = 0; i < 360; ++i) {
        table[static_cast<std::size_t>(i)] = static_cast<float>(
            (std::cos((i + 180) * std::numbers::pi / 180) + 1) * amplitude * 0.5);
    }
    return table;
}

// Makes a file that holds exactly `frames` frames. The 12 and 16-bit files are asked for two units
// per sample and the 8-bit file for one: 100 frames of 4 channels are 400 samples, so 400 is
// passed for 8 bits and 800 for the others. Tests that fill a file to the brim depend on this.
std::unique_ptr<RawDataFile> MakeFile(int resolution, unsigned int frames, unsigned int channels) {
    const unsigned int samples = frames * channels;
    switch (resolution) {
    case 8:
        return std::make_unique<RawDataFile8>(samples);
    case 12:
        return std::make_unique<RawDataFile12>(samples * 2);
    default:
        return std::make_unique<RawDataFile16>(samples * 2);
    }
}

// The order of the numbers is the order of the slots in a frame, so index arithmetic in the tests
// follows from the list given here.
std::vector<ChannelRecord> ChannelTable(std::initializer_list<int> numbers) {
    std::vector<ChannelRecord> records;
    for (int number : numbers) {
        records.emplace_back(number, 0, 1, "CH");
    }
    return records;
}

// A board on the manual clock with the check pattern, configured on `file`.
struct Rig {
    // Must stay above `board`: members are initialised in the order they are declared, and the
    // board is given the table's address in the constructor.
    std::array<float, 360> table = MetronomeTable();
    SimulatedBoard board;
    std::unique_ptr<RawDataFile> file;
    std::vector<ChannelRecord> channels;

    // At the default rate of 1000 Hz one frame is due each millisecond, so frame counts and
    // milliseconds can be read interchangeably in most tests here.
    Rig(int resolution, unsigned int frames, bool continuous, bool pattern = true, int rate = 1000,
        std::initializer_list<int> numbers = {4, 5, 1, 0})
        : board(&table, Setup(resolution, pattern)),
          file(MakeFile(resolution, frames, numbers.size())), channels(ChannelTable(numbers)) {
        Configure(rate, continuous);
    }

    // Static because the constructor calls it while the members are still being initialised.
    static SimulatedBoard::Setup Setup(int resolution, bool pattern) {
        SimulatedBoard::Setup setup;
        setup.Resolution = resolution;
        setup.ManualClock = true;
        setup.CheckPattern = pattern;
        return setup;
    }

    // The constructor has already called this once. Tests call it again after changing an injected
    // value or a setting of the file, keeping the same file and channels.
    void Configure(int rate, bool continuous, bool metronome = false) {
        board.Configure(rate, static_cast<int>(channels.size()), channels.data(), file.get(),
                        metronome, false, continuous, 30);
    }

    unsigned int Channels() const { return static_cast<unsigned int>(channels.size()); }

    // Expects the file, read from its oldest sample, to hold frames
    // first..first+count-1 of the check pattern.
    void ExpectFrames(std::uint64_t first, unsigned int count, unsigned int at = 0) {
        // `at` skips frames from the oldest one held, so a later stretch of the file can be
        // compared with another part of the pattern. The ASSERT below returns from this helper
        // alone; the calling test goes on after a mismatch.
        const unsigned int n = Channels();
        const unsigned int mask = (1u << board.GetResolution()) - 1;
        const unsigned int start = file->DataStart();
        for (unsigned int i = 0; i < count * n; ++i) {
            // A continuous file's oldest sample can lie in the middle of the storage. With a start
            // of 200 in 400 samples, i = 200 gives 400 % 400 = 0, so reading goes on at the
            // beginning.
            const unsigned int index = (start + (at * n) + i) % file->MaxIndex();
            // The pattern counts samples across channels and wraps at the resolution. With 4
            // channels at 8 bits, frame 64 begins with sample 256, which is stored as 0.
            const unsigned int expected = static_cast<unsigned int>((first * n + i) & mask);
            ASSERT_EQ((*file)[index], expected) << "sample " << i << " of frames from " << first;
        }
    }
};

// Time that does not make a whole frame must be carried over: 250.999 ms gives 250 frames, the
// next microsecond completes the 251st, and 749 more make 1000. SampleCount counts frames, not
// single channel values.
TEST(SimulatedBoardTest, ManualClockWritesExactlyTheFramesDueWithoutLossOrDoubling) {
    for (int resolution : {8, 12, 16}) {
        SCOPED_TRACE(resolution);
        Rig rig(resolution, 10000, false);
        rig.board.Start();
        ASSERT_TRUE(rig.board.IsAcquiring());
        rig.board.AdvanceMilliseconds(250);
        rig.board.AdvanceMicroseconds(999); // not yet a whole frame more
        EXPECT_EQ(rig.file->SampleCount(), 250u);
        rig.board.AdvanceMicroseconds(1);
        rig.board.AdvanceFrames(749);
        EXPECT_EQ(rig.file->SampleCount(), 1000u);
        EXPECT_EQ(rig.board.FramesWritten(), 1000u);
        // 4000 samples wrap an 8-bit pattern every 64 frames, so a loss of exactly 64 frames would
        // look right here; the counts above catch that case.
        rig.ExpectFrames(0, 1000);
        rig.board.Stop();
        EXPECT_FALSE(rig.board.IsAcquiring());
    }
}

TEST(SimulatedBoardTest, ConfigureGivesTheFileItsChannelsAndMode) {
    Rig rig(12, 100, true);
    EXPECT_EQ(rig.file->NumberOfChannels(), 4);
    // The argument is a slot, not a channel number: slot 0 holds channel 4 and slot 3 holds
    // channel 0, as in the Rig's default list.
    EXPECT_EQ(rig.file->GetChannelNumber(0), 4);
    EXPECT_EQ(rig.file->GetChannelNumber(3), 0);
    EXPECT_TRUE(rig.file->Continuous());
    EXPECT_EQ(rig.board.IsConfigured(), 1);
    EXPECT_EQ(rig.board.ActualSampleRate(), 1000);
    EXPECT_EQ(rig.board.FilterWidth(), 30);
}

TEST(SimulatedBoardTest, StopsWritingWhenFullButKeepsAcquiring) {
    Rig rig(16, 100, false);
    rig.board.Start();
    rig.board.AdvanceFrames(150);
    EXPECT_TRUE(rig.file->full());
    EXPECT_EQ(rig.file->SampleCount(), 100u);
    // Frames that are due after the file is full are not counted as written, so the last 50 of the
    // 150 leave no trace here.
    EXPECT_EQ(rig.board.FramesWritten(), 100u);
    EXPECT_TRUE(rig.board.IsAcquiring());
    rig.ExpectFrames(0, 100);
}

TEST(SimulatedBoardTest, ContinuousRecordingWrapsRoundKeepingTheNewestFrames) {
    Rig rig(16, 100, true);
    rig.board.Start();
    rig.board.AdvanceFrames(250);
    // In continuous mode FramesWritten keeps the running total while SampleCount stays at the
    // capacity. Of frames 0 to 249 the newest 100 remain, hence the first expected frame is 150.
    EXPECT_EQ(rig.board.FramesWritten(), 250u);
    EXPECT_EQ(rig.file->SampleCount(), 100u);
    rig.ExpectFrames(150, 100);
}

TEST(SimulatedBoardTest, PauseLeavesAGapOfThePausedTimeAndResumeGoesOn) {
    Rig rig(16, 1000, false);
    rig.board.Start();
    rig.board.AdvanceFrames(100);
    rig.board.Pause();
    EXPECT_TRUE(rig.board.IsPaused());
    rig.board.AdvanceFrames(50);
    EXPECT_EQ(rig.file->SampleCount(), 100u);
    rig.board.Resume();
    rig.board.AdvanceFrames(100);
    EXPECT_EQ(rig.file->SampleCount(), 200u);
    rig.ExpectFrames(0, 100);
    // The clock runs on during the pause, so pattern frames 100 to 149 are never written. The file
    // itself has no hole: position 100 directly holds frame 150.
    rig.ExpectFrames(150, 100, 100);
}

TEST(SimulatedBoardTest, RestartWritesAgainFromTheFileStart) {
    Rig rig(16, 1000, false);
    rig.board.Start();
    rig.board.AdvanceFrames(100);
    rig.board.Restart();
    EXPECT_EQ(rig.file->SampleCount(), 0u);
    rig.board.AdvanceFrames(30);
    EXPECT_EQ(rig.file->SampleCount(), 30u);
    // The pattern begins again at frame 0, so Restart resets the board's frame numbering as well
    // as the file's count.
    rig.ExpectFrames(0, 30);
}

TEST(SimulatedBoardTest, SetDataFileMovesTheWritingToAnotherFile) {
    Rig rig(16, 1000, false);
    auto other = MakeFile(16, 1000, 4);
    // Configure prepared the Rig's file alone; a file swapped in later has to be given its
    // channels and mode before the board writes to it.
    other->InitializeSampling(4, rig.channels.data(), false);
    rig.board.Start();
    rig.board.AdvanceFrames(10);
    EXPECT_EQ(rig.board.SetDataFile(other.get()), rig.file.get());
    rig.board.AdvanceFrames(20);
    EXPECT_EQ(rig.file->SampleCount(), 10u);
    EXPECT_EQ(other->SampleCount(), 20u);
    // SetDataFile returns the file used until now. Putting the Rig's file back also matters for
    // lifetime: `other` is destroyed before `rig`, and the board is still acquiring.
    EXPECT_EQ(rig.board.SetDataFile(rig.file.get()), other.get());
}

TEST(SimulatedBoardTest, StatusBitsStayUntilClearedAndResetOnlyClearsTheErrorState) {
    for (int bit : {HardwareInterface::kStatusAbsent, HardwareInterface::kStatusNotConfigured,
                    HardwareInterface::kStatusJawTrackerMissing,
                    HardwareInterface::kStatusIncompatibleUnits}) {
        SCOPED_TRACE(bit);
        Rig rig(16, 100, false);
        EXPECT_EQ(rig.board.Status(), 0);
        rig.board.InjectStatus(bit);
        EXPECT_EQ(rig.board.Status(), bit);
        rig.board.Reset();
        // An injected bit stands for a lasting condition, so Reset leaves it; ClearStatus is what
        // removes it. Bits raised by a fault behave differently and do go away with Reset.
        EXPECT_EQ(rig.board.Status(), bit);
        rig.board.ClearStatus(bit);
        EXPECT_EQ(rig.board.Status(), 0);
    }
}

TEST(SimulatedBoardTest, AnUnsupportedRateSetsItsBitUntilClearedOrConfiguredAgain) {
    Rig rig(16, 100, false);
    rig.Configure(20000, false);
    EXPECT_EQ(rig.board.Status(), HardwareInterface::kStatusRateNotSupported);
    // An unsupported rate is reported through the status bit alone; the board still counts as
    // configured, so callers have to look at both.
    EXPECT_EQ(rig.board.IsConfigured(), 1);
    rig.board.Reset();
    EXPECT_EQ(rig.board.Status(), HardwareInterface::kStatusRateNotSupported);
    rig.board.ClearStatus(HardwareInterface::kStatusRateNotSupported);
    EXPECT_EQ(rig.board.Status(), 0);
    // The first call raises the bit again and the second, with a supported rate, removes it
    // without any ClearStatus.
    rig.Configure(30000, false);
    rig.Configure(1000, false);
    EXPECT_EQ(rig.board.Status(), 0);
}

// Each Start uses up one of the two injected unsettled starts, so the third attempt succeeds. The
// last expected status of 0 also shows that the bit from attempt two is not carried over.
TEST(SimulatedBoardTest, UnsettledStartsAskForLongerSettlingUntilTheySettle) {
    Rig rig(16, 100, false);
    rig.board.InjectUnsettledStarts(2);
    std::vector<int> statuses;
    for (int attempt = 0; attempt < 3; ++attempt) {
        rig.board.Reset();
        rig.board.Start();
        rig.board.AdvanceMilliseconds(250);
        rig.board.Stop();
        statuses.push_back(rig.board.Status());
    }
    EXPECT_EQ(statuses, (std::vector<int>{HardwareInterface::kStatusNoResponse,
                                          HardwareInterface::kStatusNoResponse, 0}));
}

TEST(SimulatedBoardTest, AFaultKeepsEverySampleBeforeItAndReportsItsError) {
    Rig rig(16, 1000, false);
    SimulatedBoard::Fault fault;
    // The fault strikes before this frame is written: frames 0 to 119 are kept, which makes 120.
    fault.AtFrame = 120;
    fault.StatusBits = HardwareInterface::kStatusNoResponse;
    fault.ErrorCode = 7;
    fault.ErrorText = "Board stopped answering";
    rig.board.InjectFault(fault);
    rig.board.Start();
    rig.board.AdvanceFrames(200);
    // A fault stops the writing but not the acquiring state, so a caller learns of it from Status
    // and ErrorCode rather than from IsAcquiring.
    EXPECT_TRUE(rig.board.IsAcquiring());
    EXPECT_EQ(rig.board.Status(), HardwareInterface::kStatusNoResponse);
    EXPECT_EQ(rig.board.ErrorCode(), 7);
    EXPECT_EQ(rig.board.ErrorText(), "Board stopped answering");
    EXPECT_EQ(rig.file->SampleCount(), 120u);
    rig.ExpectFrames(0, 120);

    rig.board.Reset();
    EXPECT_EQ(rig.board.Status(), 0);
    EXPECT_EQ(rig.board.ErrorCode(), 0);
    EXPECT_EQ(rig.board.ErrorText(), "");
}

TEST(SimulatedBoardTest, AFaultInjectedWhileAcquiringActsAtOnce) {
    Rig rig(16, 1000, false);
    rig.board.Start();
    rig.board.AdvanceFrames(50);
    // Frame 0 is already past when 50 frames are written, so the fault takes effect without the
    // clock moving, and the count stays at 50 afterwards.
    rig.board.InjectFault({0, HardwareInterface::kStatusJawTrackerMissing, 22, ""});
    EXPECT_EQ(rig.board.Status(), HardwareInterface::kStatusJawTrackerMissing);
    EXPECT_EQ(rig.board.ErrorCode(), HardwareInterface::kErrorNotReported);
    rig.board.AdvanceFrames(50);
    EXPECT_EQ(rig.file->SampleCount(), 50u);
}

TEST(SimulatedBoardTest, AnActualRateThatDiffersIsReportedAndPacesTheFill) {
    Rig rig(16, 10000, false);
    rig.board.InjectActualRate(998);
    rig.Configure(1000, false);
    EXPECT_EQ(rig.board.ActualSampleRate(), 998);
    EXPECT_EQ(rig.board.ConfiguredRate(), 1000);
    rig.board.Start();
    rig.board.AdvanceMilliseconds(2000);
    // The fill follows the actual rate, not the requested one: 998 frames a second for 2 s are
    // 1996, where 1000 Hz would give 2000.
    EXPECT_EQ(rig.file->SampleCount(), 1996u);
}

TEST(SimulatedBoardTest, AFailedConfigurationLeavesTheBoardUnconfiguredAndUnstartable) {
    Rig rig(16, 100, false);
    // The Rig's own configuration has already succeeded, so this also checks that a later failure
    // takes the earlier configuration away.
    rig.board.InjectConfigureFailure(true);
    rig.Configure(1000, false);
    EXPECT_EQ(rig.board.IsConfigured(), 0);
    rig.board.Start();
    EXPECT_FALSE(rig.board.IsAcquiring());
}

TEST(SimulatedBoardTest, UnitsIdentifyThemselvesAndCanBeReplaced) {
    Rig rig(16, 100, false);
    EXPECT_EQ(rig.board.InterfaceCount(), 1);
    EXPECT_NE(rig.board.InterfaceId(0), 0);
    EXPECT_EQ(rig.board.InterfaceId(1), 0);
    rig.board.InjectInterfaceIds(2, 77, 78);
    EXPECT_EQ(rig.board.InterfaceCount(), 2);
    EXPECT_EQ(rig.board.InterfaceId(0), 77);
    EXPECT_EQ(rig.board.InterfaceId(1), 78);
    EXPECT_NE(rig.board.DeviceInfo().find("HALVORSTEAD_CALIBRATION:350"), std::string::npos);
    char name[8];
    rig.board.DeviceName(name, sizeof name);
    // The name is cut to the buffer: 8 bytes hold 7 characters and the terminating zero.
    EXPECT_EQ(std::string(name), "Simulat");
}

TEST(SimulatedBoardTest, EachUnitRecordsTheJawTrackerAndTheMusclesTogether) {
    // Every preset combines jaw channels with muscle pairs and joint
    // sounds on one unit, so each unit's set holds all fourteen.
    Rig rig(16, 100, false);
    ASSERT_EQ(rig.board.UnitCount(), 1);
    int channels[16] = {};
    ASSERT_EQ(rig.board.GetChannels(0, channels), 14);
    // Sorted so that the test depends on which channels the unit has, not on the order in which it
    // lists them.
    std::vector<int> set(channels, channels + 14);
    std::sort(set.begin(), set.end());
    EXPECT_EQ(set, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(rig.board.GetChannels(1, channels), 0);
    rig.board.InjectInterfaceIds(2, 77, 78);
    ASSERT_EQ(rig.board.UnitCount(), 2);
    EXPECT_EQ(rig.board.GetChannels(1, channels), 14);
}

TEST(SimulatedBoardTest, AxesAnswerDetectionZeroingAndLoopbackAsInjected) {
    Rig rig(12, 100, false);
    // Axis numbers and channel numbers differ: axes 0, 1 and 2 are channels 1, 0 and 3. The
    // zeroing, detection and loopback calls below take an axis, the reads and FailedToZero a
    // channel.
    EXPECT_EQ(rig.board.AxisChannel(0), 1);
    EXPECT_EQ(rig.board.AxisChannel(1), 0);
    EXPECT_EQ(rig.board.AxisChannel(2), 3);

    EXPECT_TRUE(rig.board.ZeroAxis(0, 1024, 0));
    // 1024 times the direct path's factor of 1.25 is 1280.
    EXPECT_EQ(rig.board.ReadChannel(1, 0), 1280) << "the zero on the direct path's scale";
    EXPECT_FALSE(rig.board.FailedToZero(1));

    rig.board.InjectAxis(1, {true, SimulatedBoard::ZeroOutcome::FailsAndFlags, true});
    rig.board.InjectAxis(2, {false, SimulatedBoard::ZeroOutcome::FailsUnflagged, false});
    EXPECT_FALSE(rig.board.ZeroAxis(1, 2048, 0));
    // Channel 0 belongs to axis 1, which failed and was flagged. Axis 2 on channel 3 fails too but
    // leaves no flag, so the return value of ZeroAxis is the reliable sign of failure.
    EXPECT_TRUE(rig.board.FailedToZero(0));
    EXPECT_FALSE(rig.board.ZeroAxis(2, 2048, 0));
    EXPECT_FALSE(rig.board.FailedToZero(3));
    EXPECT_NE(rig.board.DetectAxis(1, 0), 0);
    EXPECT_EQ(rig.board.DetectAxis(2, 0), 0);
    EXPECT_NE(rig.board.TestAxis(0), 0);
    EXPECT_EQ(rig.board.TestAxis(2), 0);

    EXPECT_LT(rig.board.ReadChannelValue(1, 0), -0.5);
    rig.board.InjectChannelValue(1, 0.25);
    EXPECT_DOUBLE_EQ(rig.board.ReadChannelValue(1, 0), 0.25);
    // An empty optional removes the override, and the channel returns to the value the board works
    // out itself.
    rig.board.InjectChannelValue(1, std::nullopt);
    EXPECT_LT(rig.board.ReadChannelValue(1, 0), -0.5);

    rig.board.RunServiceFunction();
    EXPECT_EQ(rig.board.ServiceFunctionRuns(), 1);
}

TEST(SimulatedBoardTest, TheJawFollowsTheMetronomeTableAndThePhaseRunsWithTime) {
    Rig rig(16, 4000, false, false, 1000, {1, 0, 3});
    // The cycle length, in milliseconds, is kept in the file, so it is set before Configure is
    // called again with the metronome on.
    rig.file->Metronome(1500);
    rig.Configure(1000, false, true);
    rig.board.ZeroAxis(0, 16384, 0);
    rig.board.Start();
    rig.board.AdvanceFrames(375);
    // 375 ms of a 1500 ms cycle is a quarter, or 90 degrees; the 1125 ms that follow complete the
    // cycle, and the phase returns to 0 rather than reading 360.
    EXPECT_EQ(rig.board.MetronomePhase(), 90);
    rig.board.AdvanceFrames(1125);
    EXPECT_EQ(rig.board.MetronomePhase(), 0); // a whole cycle
    // At rest the vertical axis reads its zero; at the cycle's middle the
    // table's full opening, 40 mm of the 80 mm range.
    EXPECT_EQ((*rig.file)[0], 16384);
    // Frame 750 is half the cycle. With three channels per frame, index 2250 is the vertical
    // channel and the next index the A/P channel. 40 of 80 mm is half of 65536, hence 32768 above
    // the zero.
    const unsigned int middle = 750 * 3;
    EXPECT_NEAR((*rig.file)[middle], 16384 + 32768, 2);
    // A/P moves back as the jaw opens.
    EXPECT_LT((*rig.file)[middle + 1], 32768);
}

TEST(SimulatedBoardTest, TheClenchMetronomeOpensOnlyATenth) {
    const auto clench = MetronomeTable(0.1);
    SimulatedBoard::Setup setup;
    setup.ManualClock = true;
    SimulatedBoard board(&clench, setup);
    auto file = MakeFile(16, 4000, 1);
    file->Metronome(2500);
    auto channels = ChannelTable({1});
    board.Configure(1000, 1, channels.data(), file.get(), true, false, false, 30);
    board.ZeroAxis(0, 16384, 0);
    board.Start();
    board.AdvanceFrames(2500);
    // With one channel the index is the frame, and 1250 is the middle of the 2500 ms cycle. A
    // tenth of the full opening of 32768 is 3276.8.
    EXPECT_NEAR((*file)[1250], 16384 + 3277, 2);
}

// The power of a signal at frequency `hz` over `samples` (a single DFT bin).
double PowerAt(const std::vector<double>& samples, double hz, double rate) {
    std::complex<double> sum;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += samples[i] *
               std::polar(1.0, -2 * std::numbers::pi * hz * static_cast<double>(i) / rate);
    }
    // std::norm is the squared magnitude, not the magnitude. The result is meant for comparing
    // frequencies within one set of samples.
    return std::norm(sum) / static_cast<double>(samples.size());
}

// One channel at 2000 Hz for 4 s gives 8000 samples, so index 5000 is the 2.5 s mark where
// clenching begins.
TEST(SimulatedBoardTest, MuscleSignalsAreBandLimitedNoiseThatSwellsWhenClenching) {
    Rig rig(16, 8000, false, false, 2000, {4});
    rig.board.Start();
    rig.board.AdvanceMilliseconds(4000);
    std::vector<double> rest, clench;
    for (unsigned int i = 0; i < 8000; ++i) {
        const double value = (*rig.file)[i] - 32768.0;
        (i < 5000 ? rest : clench).push_back(value);
    }
    // Root mean square over the half-open range from `from` to `to`. The caller leaves out 0.2 s
    // at either end of the clench and the last 0.1 s of rest.
    auto rms = [](const std::vector<double>& v, std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) {
            sum += v[i] * v[i];
        }
        return std::sqrt(sum / static_cast<double>(to - from));
    };
    // Clenching (2.5 s to 4 s) against rest, away from the ramps.
    EXPECT_GT(rms(clench, 400, 2600), 8 * rms(rest, 0, 4800));
    // 2000 samples are exactly one second, so each whole-number frequency below completes whole
    // cycles and a constant offset does not leak into the sums.
    const std::vector<double> burst(clench.begin() + 400, clench.begin() + 2400);
    // Power lies in the band, not below 20 Hz nor far above 450 Hz.
    double inBand = 0, below = 0, above = 0;
    for (double hz : {60.0, 120.0, 200.0, 300.0}) {
        inBand += PowerAt(burst, hz, 2000);
    }
    for (double hz : {2.0, 4.0, 6.0, 8.0}) {
        below += PowerAt(burst, hz, 2000);
    }
    // These stay below 1000 Hz, half the sampling rate; a higher frequency would fold back and
    // measure a lower one.
    for (double hz : {850.0, 900.0, 950.0, 990.0}) {
        above += PowerAt(burst, hz, 2000);
    }
    EXPECT_GT(inBand, 10 * below);
    EXPECT_GT(inBand, 10 * above);
}

TEST(SimulatedBoardTest, JointSoundsClickWhileTheJawOpens) {
    Rig rig(16, 6000, false, false, 2000, {8, 11});
    // Vibration data is switched on before Configure is repeated, so the board is set up with the
    // file in that state.
    rig.file->EnableVibrationData();
    rig.Configure(2000, false);
    rig.board.Start();
    rig.board.AdvanceMilliseconds(3000); // one cycle of the board's own
    std::vector<int> peaks;
    for (int slot = 0; slot < 2; ++slot) {
        int peakFrame = 0;
        double peak = 0;
        for (unsigned int frame = 0; frame < 6000; ++frame) {
            const double value =
                std::fabs((*rig.file)[frame * 2 + static_cast<unsigned int>(slot)] - 32768.0);
            if (value > peak) {
                peak = value;
                peakFrame = static_cast<int>(frame);
            }
        }
        EXPECT_GT(peak, 5000);
        peaks.push_back(peakFrame);
    }
    // Both clicks lie in the opening half of the cycle.
    EXPECT_LT(peaks[0], 3000);
    // 3 s at 2000 Hz are 6000 frames, so frame 3000 is the moment of widest opening.
    EXPECT_LT(peaks[1], 3000);
}

TEST(SimulatedBoardTest, SignalsStayInsideEveryResolutionsRange) {
    for (int resolution : {8, 12, 16}) {
        SCOPED_TRACE(resolution);
        Rig rig(resolution, 3000, false, false, 1000,
                {1, 0, 3, 2, 12, 13, 4, 5, 6, 7, 8, 9, 10, 11});
        // A zero at a quarter of the range leaves room for the opening of half the range: at 8
        // bits 64 + 128 = 192, which is above the middle and still below 255.
        rig.board.ZeroAxis(0, 1 << (resolution - 2), 0);
        rig.board.Start();
        rig.board.AdvanceMilliseconds(3000);
        const int maximum = (1 << resolution) - 1;
        int largest = 0;
        for (unsigned int i = 0; i < 3000 * 14; ++i) {
            largest = std::max<int>(largest, (*rig.file)[i]);
        }
        EXPECT_LE(largest, maximum);
        EXPECT_GT(largest, maximum / 2); // the jaw opens above the middle
    }
}

// The one recording here that runs on real time, so its limits are wide and a busy machine does
// not fail it.
TEST(SimulatedBoardTest, TheFillThreadPacesTheRecordingByTheSteadyClock) {
    std::array<float, 360> table = MetronomeTable();
    SimulatedBoard::Setup setup;
    setup.CheckPattern = true;
    SimulatedBoard board(&table, setup);
    auto file = MakeFile(16, 100000, 2);
    auto channels = ChannelTable({4, 5});
    board.Configure(1000, 2, channels.data(), file.get(), false, false, false, 30);
    board.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    board.Pause();
    // Read after Pause, so the count no longer moves; the second sleep gives the fill a chance to
    // write wrongly.
    const unsigned int paused = file->SampleCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(file->SampleCount(), paused);
    board.Stop();
    // Real time is not exact: the count lies near 300 frames.
    EXPECT_GT(paused, 150u);
    EXPECT_LT(paused, 1000u);
    for (unsigned int i = 0; i < paused * 2; ++i) {
        // No mask is needed: fewer than 1000 frames of two channels stay far below the 65536 at
        // which a 16-bit pattern wraps.
        ASSERT_EQ((*file)[i], i);
    }
}

TEST(AcquisitionBoardTest, TheEnvironmentWinsOverTheSetting) {
    struct Case {
        const char* environment;
        const char* setting;
        hw::BoardChoice expected;
    };
    // An empty environment value leaves the choice to the setting, letter case does not matter,
    // and an unknown name means no board. The last row shows that "none" in the environment
    // switches off a board the setting asks for.
    const Case cases[] = {
        {"", "", hw::BoardChoice::None},
        {"", "Simulated", hw::BoardChoice::Simulated},
        {"", "SIMULATED", hw::BoardChoice::Simulated},
        {"", "PCI-DAS", hw::BoardChoice::None},
        {"simulated", "", hw::BoardChoice::Simulated},
        {"none", "Simulated", hw::BoardChoice::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + "/" + c.setting);
        // Lives for one pass of the loop, so each case sets the variable for itself.
        calytest::EnvironmentScope scope(hw::kBoardEnvironmentVariable, c.environment);
        EXPECT_EQ(hw::ChooseBoard(c.setting), c.expected);
    }
}

TEST(AcquisitionBoardTest, MakesTheSimulatedBoardOrNone) {
    const std::array<float, 360> table = MetronomeTable();
    // No board is a null pointer, not a board that reports an error, so callers must test the
    // result before using it.
    EXPECT_EQ(hw::CreateAcquisitionBoard(hw::BoardChoice::None, table), nullptr);
    auto board = hw::CreateAcquisitionBoard(hw::BoardChoice::Simulated, table);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->Status(), 0);
    EXPECT_EQ(board->GetResolution(), 16);
    EXPECT_TRUE(board->IsAutoConfigured());
}

} // namespace
