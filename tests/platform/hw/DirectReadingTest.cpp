// Direct reads of the simulated board: the same jaw, muscle and joint-sound
// signals as the sampled stream, at the board's current time, on the
// direct path's scale (1.25 times the sampled value on a 10-volt board).

#include "platform/hw/SimulatedBoard.h"

#include "data/RawDataFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

// The application's metronome table: 0 at 0 degrees, 1 at 180.
std::array<float, 360> MetronomeTable() {
    std::array<float, 360> table{};
    for (int i = 0; i < 360; ++i) {
        table[static_cast<std::size_t>(i)] =
            static_cast<float>((std::cos((i + 180) * std::numbers::pi / 180) + 1) * 0.5);
    }
    return table;
}

SimulatedBoard::Setup ManualSetup(int resolution = 16, int inputRange = 10) {
    SimulatedBoard::Setup setup;
    setup.Resolution = resolution;
    setup.InputRange = inputRange;
    setup.ManualClock = true;
    return setup;
}

std::vector<ChannelRecord> Channels(std::initializer_list<int> numbers) {
    std::vector<ChannelRecord> records;
    for (int number : numbers) {
        records.emplace_back(number, 0, 1, "CH");
    }
    return records;
}

// Readings of `channel` every `stepUs` microseconds from the board's
// current time until `count` readings are taken.
std::vector<int> ReadEvery(SimulatedBoard& board, int channel, std::uint64_t stepUs, int count) {
    std::vector<int> readings;
    for (int i = 0; i < count; ++i) {
        readings.push_back(board.ReadChannel(channel, 0));
        board.AdvanceMicroseconds(stepUs);
    }
    return readings;
}

// The mean distance of readings from `centre`.
double MeanDeviation(const std::vector<int>& readings, double centre) {
    double sum = 0;
    for (int reading : readings) {
        sum += std::fabs(reading - centre);
    }
    return sum / static_cast<double>(readings.size());
}

// Direct-path value of the middle of a 16-bit range.
constexpr double kDirectMiddle16 = 32768 * 1.25;

TEST(DirectReadingTest, AClenchReadsFartherFromTheRestingLevelThanRest) {
    std::array<float, 360> table = MetronomeTable();
    SimulatedBoard board(&table, ManualSetup());
    const auto channels = Channels({4, 5});
    RawDataFile16 file(20000);
    board.Configure(2000, 2, channels.data(), &file, false, false, false, 30);
    // Not acquiring: the EMG activity mode reads an idle board every 10 ms.
    // Rest lasts 2.5 s of every 4, clenching from 2.5 s to 4 s.
    const std::vector<int> rest = ReadEvery(board, 4, 10000, 230);   // 0 to 2.3 s
    board.AdvanceMilliseconds(300);                                  // into the clench
    const std::vector<int> clench = ReadEvery(board, 4, 10000, 120); // 2.6 to 3.8 s
    const double atRest = MeanDeviation(rest, kDirectMiddle16);
    const double clenched = MeanDeviation(clench, kDirectMiddle16);
    EXPECT_GT(clenched, 8 * atRest);
    EXPECT_GT(clenched, 2000) << "a clench is well above the noise";
    EXPECT_LT(atRest, 1000);
}

TEST(DirectReadingTest, TheJawMovesThroughAnOpeningAlongTheMetronomeTable) {
    std::array<float, 360> table = MetronomeTable();
    SimulatedBoard board(&table, ManualSetup());
    const auto channels = Channels({1, 0, 3});
    RawDataFile16 file(30000);
    file.Metronome(1500);
    board.Configure(1000, 3, channels.data(), &file, true, false, false, 30);
    ASSERT_TRUE(board.ZeroAxis(0, 16384, 0)); // vertical, teeth together
    ASSERT_TRUE(board.ZeroAxis(1, 32768, 0));
    ASSERT_TRUE(board.ZeroAxis(2, 32768, 0));

    // At rest each axis reads its zero on the direct path's scale.
    EXPECT_EQ(board.ReadChannel(1, 0), 20480);
    EXPECT_EQ(board.ReadChannel(0, 0), 40960);
    EXPECT_EQ(board.ReadChannel(3, 0), 40960);
    // A quarter of the cycle: half open, and deviated sideways.
    board.AdvanceMilliseconds(375);
    EXPECT_EQ(board.DirectReadMicroseconds(), 375000u);
    const int halfOpen = board.ReadChannel(1, 0);
    EXPECT_NEAR(halfOpen, 1.25 * (16384 + 16384), 4);
    EXPECT_GT(std::abs(board.ReadChannel(3, 0) - 40960), 400);
    // Half the cycle: 40 mm of the 80 mm range; the chin back.
    board.AdvanceMilliseconds(375);
    EXPECT_NEAR(board.ReadChannel(1, 0), 1.25 * (16384 + 32768), 4);
    EXPECT_LT(board.ReadChannel(0, 0), 40960 - 3000);
    // Closed again after the whole cycle.
    board.AdvanceMilliseconds(750);
    EXPECT_EQ(board.ReadChannel(1, 0), 20480);
}

TEST(DirectReadingTest, WhileAcquiringAReadingIsTheFrameBeingWritten) {
    std::array<float, 360> table = MetronomeTable();
    SimulatedBoard board(&table, ManualSetup());
    const auto channels = Channels({1, 0, 3});
    RawDataFile16 file(30000);
    board.Configure(1000, 3, channels.data(), &file, false, false, false, 30);
    // The patient's own clock ran before the recording started.
    board.AdvanceMilliseconds(1234);
    EXPECT_EQ(board.DirectReadMicroseconds(), 1234000u);
    board.Start();
    board.AdvanceFrames(401);
    EXPECT_EQ(board.DirectReadMicroseconds(), 401000u) << "the acquisition's time";
    // Frame 400 was the last written; a direct read now is frame 401.
    for (int slot = 0; slot < 3; ++slot) {
        const int channel = channels[static_cast<std::size_t>(slot)].ChannelNumber();
        const double sampled = file[400 * 3 + static_cast<unsigned int>(slot)];
        EXPECT_NEAR(board.ReadChannel(channel, 0), 1.25 * sampled, 1.25 * 60) << channel;
    }
    board.Stop();
}

TEST(DirectReadingTest, JointsClickWhileTheJawOpens) {
    std::array<float, 360> table = MetronomeTable();
    const auto channels = Channels({8, 11});
    RawDataFile16 file(20000);
    file.EnableVibrationData();
    // One cycle of the board's own (3 s), read every half millisecond.
    for (int channel : {8, 11}) {
        SimulatedBoard reader(&table, ManualSetup());
        reader.Configure(2000, 2, channels.data(), &file, false, false, false, 30);
        const std::vector<int> readings = ReadEvery(reader, channel, 500, 6000);
        double opening = 0;
        double closing = 0;
        for (std::size_t i = 0; i < readings.size(); ++i) {
            double& half = i < 3000 ? opening : closing;
            half = std::max(half, std::fabs(readings[i] - kDirectMiddle16));
        }
        EXPECT_GT(opening, 5000) << channel;
        EXPECT_LT(closing, 1000) << channel << ": no click while the jaw closes";
    }
}

TEST(DirectReadingTest, TheInjectedClockMakesReadingsRepeatable) {
    std::array<float, 360> table = MetronomeTable();
    const auto channels = Channels({1, 0, 3, 4, 5});
    RawDataFile16 fileA(10000);
    RawDataFile16 fileB(10000);
    SimulatedBoard a(&table, ManualSetup());
    SimulatedBoard b(&table, ManualSetup());
    a.Configure(1000, 5, channels.data(), &fileA, false, false, false, 30);
    b.Configure(1000, 5, channels.data(), &fileB, false, false, false, 30);
    for (int step = 0; step < 300; ++step) {
        for (const ChannelRecord& channel : channels) {
            ASSERT_EQ(a.ReadChannel(channel.ChannelNumber(), 0),
                      b.ReadChannel(channel.ChannelNumber(), 0))
                << "step " << step << " channel " << channel.ChannelNumber();
        }
        a.AdvanceMicroseconds(10000 + static_cast<std::uint64_t>(step % 7) * 1000);
        b.AdvanceMicroseconds(10000 + static_cast<std::uint64_t>(step % 7) * 1000);
    }
    // Reading again at the same moment gives the same value.
    EXPECT_EQ(a.ReadChannel(4, 0), a.ReadChannel(4, 0));

    // Another seed draws other muscle noise.
    SimulatedBoard::Setup other = ManualSetup();
    other.Seed = 2;
    SimulatedBoard c(&table, other);
    SimulatedBoard d(&table, ManualSetup());
    c.Configure(1000, 5, channels.data(), &fileA, false, false, false, 30);
    d.Configure(1000, 5, channels.data(), &fileB, false, false, false, 30);
    c.AdvanceMilliseconds(3000); // clenching
    d.AdvanceMilliseconds(3000);
    int differing = 0;
    for (int i = 0; i < 20; ++i) {
        differing += c.ReadChannel(4, 0) != d.ReadChannel(4, 0) ? 1 : 0;
        c.AdvanceMilliseconds(1);
        d.AdvanceMilliseconds(1);
    }
    EXPECT_GT(differing, 15);
}

TEST(DirectReadingTest, ReadingsStayInEveryResolutionsRangeAndTwentyVoltBoardsReadUnscaled) {
    std::array<float, 360> table = MetronomeTable();
    const auto channels = Channels({1, 0, 3, 2, 12, 13, 4, 5, 6, 7, 8, 9, 10, 11});
    for (int resolution : {8, 12, 16}) {
        SCOPED_TRACE(resolution);
        SimulatedBoard board(&table, ManualSetup(resolution));
        RawDataFile16 file(10000);
        board.Configure(1000, 14, channels.data(), &file, false, false, false, 30);
        board.ZeroAxis(0, 1 << (resolution - 2), 0);
        const int maximum = (1 << resolution) - 1;
        int largest = 0;
        int smallest = maximum;
        for (int step = 0; step < 400; ++step) { // 4 s: an opening and a clench
            for (const ChannelRecord& channel : channels) {
                const int reading = board.ReadChannel(channel.ChannelNumber(), 0);
                largest = std::max(largest, reading);
                smallest = std::min(smallest, reading);
            }
            board.AdvanceMilliseconds(10);
        }
        EXPECT_LE(largest, maximum);
        EXPECT_GE(smallest, 0);
        EXPECT_GT(largest, maximum * 3 / 4);
    }
    // A 20-volt board reads directly on the sampled scale: the zero itself.
    SimulatedBoard wide(&table, ManualSetup(16, 20));
    RawDataFile16 file(10000);
    wide.Configure(1000, 14, channels.data(), &file, false, false, false, 30);
    wide.ZeroAxis(0, 16384, 0);
    EXPECT_EQ(wide.ReadChannel(1, 0), 16384);
}

TEST(DirectReadingTest, AnUnconfiguredBoardReadsTheSameSignals) {
    std::array<float, 360> table = MetronomeTable();
    SimulatedBoard board(&table, ManualSetup(12));
    EXPECT_EQ(board.ReadChannel(1, 0), 2560) << "the vertical zero 2048 on the direct path";
    board.AdvanceMilliseconds(1500); // the middle of the board's own 3 s cycle
    EXPECT_GT(board.ReadChannel(1, 0), 2560 + 1000);
}

} // namespace
