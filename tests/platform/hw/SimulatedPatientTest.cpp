// What the simulated patient does in a recording: what the recording's
// header asks (chew, clench, open and close, rest), in the metronome's
// rhythm when one runs, and differently in every recording when the board
// seeds itself from the clock.

#include "platform/hw/SimulatedBoard.h"

#include "data/RawDataFile.h"
#include "platform/hw/AcquisitionBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 1000;
constexpr int kZero = 16384;
// Raw counts of one millimetre of the vertical axis at gain code 0.
constexpr double kCountsPerMm = 65536.0 / 80.0;

std::array<float, 360> MetronomeTable(double amplitude) {
    std::array<float, 360> table{};
    for (int i = 0; i < 360; ++i) {
        table[static_cast<std::size_t>(i)] = static_cast<float>(
            (std::cos((i + 180) * std::numbers::pi / 180) + 1) * amplitude * 0.5);
    }
    return table;
}

std::vector<unsigned short> Samples(RawDataFile& file, unsigned int count) {
    std::vector<unsigned short> samples;
    for (unsigned int i = 0; i < count; ++i) {
        samples.push_back(file[i]);
    }
    return samples;
}

// A recording of the vertical jaw channel and one muscle (channel 4) on a
// manual-clock board; `header` fills the file's header as the program does
// before Configure.
struct Recording {
    std::array<float, 360> table;
    SimulatedBoard board;
    std::unique_ptr<RawDataFile> file;

    Recording(const std::function<void(RawDataFile&)>& header, unsigned int milliseconds,
              double metronomeAmplitude = 1.0, SimulatedBoard::Setup setup = Manual())
        : table(MetronomeTable(metronomeAmplitude)), board(&table, setup),
          file(std::make_unique<RawDataFile16>(milliseconds * 2 * 2)) {
        header(*file);
        const std::vector<ChannelRecord> channels = {ChannelRecord(1, 0, 1, "Vert"),
                                                     ChannelRecord(4, 0, 1, "TA-R")};
        board.Configure(kRate, 2, channels.data(), file.get(), file->Metronome() > 0, false, false,
                        30);
        board.ZeroAxis(0, kZero, 0);
        board.Start();
        board.AdvanceFrames(milliseconds);
    }

    static SimulatedBoard::Setup Manual() {
        SimulatedBoard::Setup setup;
        setup.ManualClock = true;
        return setup;
    }

    // The jaw's opening in millimetres at millisecond `ms`.
    double OpeningAt(unsigned int ms) const { return ((*file)[ms * 2] - kZero) / kCountsPerMm; }
    // The largest opening between two moments.
    double MostOpening(unsigned int from, unsigned int to) const {
        double most = 0;
        for (unsigned int ms = from; ms < to; ++ms) {
            most = std::max(most, OpeningAt(ms));
        }
        return most;
    }
    // The muscle's RMS about the middle of the range between two moments.
    double MuscleRms(unsigned int from, unsigned int to) const {
        double sum = 0;
        for (unsigned int ms = from; ms < to; ++ms) {
            const double value = (*file)[ms * 2 + 1] - 32768.0;
            sum += value * value;
        }
        return std::sqrt(sum / (to - from));
    }
};

TEST(SimulatedPatientTest, DoesWhatTheRecordingAsks) {
    struct Case {
        const char* what;
        std::function<void(RawDataFile&)> header;
        // Moments (ms) of quiet and of active muscles, and the opening range.
        unsigned int quietFrom, quietTo, activeFrom, activeTo;
        double leastOpening, mostOpening;
    };
    const Case cases[] = {
        // Clench: the jaw closed, a burst from 2.5 s to 4 s.
        {"clench", [](RawDataFile& f) { f.EMGFunction(1); }, 200, 2300, 2700, 3900, 0.0, 0.1},
        // A swallow is recorded as clenching.
        {"swallow", [](RawDataFile& f) { f.EMGFunction(2); }, 200, 2300, 2700, 3900, 0.0, 0.1},
        // Range of motion: opens 40 mm in the middle of each 3 s cycle; the
        // muscles fire as the teeth meet at the cycle's end.
        {"open and close",
         [](RawDataFile& f) {
             f.EnableTranslationData();
             f.EGNFunction(1);
         },
         300, 2500, 2760, 2950, 39.0, 40.1},
        // Chewing: 16 mm strokes of 0.8 s, the muscles firing as the jaw
        // closes (from 200 to 330 degrees, 450 to 730 ms of a stroke).
        {"chew",
         [](RawDataFile& f) {
             f.EnableTranslationData();
             f.EnableMusclesA();
             f.TraceType('N');
             f.EMGFunction(3);
         },
         820, 1170, 1270, 1500, 15.0, 16.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Recording r(c.header, 4000);
        EXPECT_GT(r.MuscleRms(c.activeFrom, c.activeTo), 10 * r.MuscleRms(c.quietFrom, c.quietTo));
        const double most = r.MostOpening(0, 4000);
        EXPECT_GE(most, c.leastOpening);
        EXPECT_LE(most, c.mostOpening);
    }
}

TEST(SimulatedPatientTest, AtRestNothingMovesOrFires) {
    // A resting EMG recording, and a freeway-space recording of the jaw.
    const std::function<void(RawDataFile&)> headers[] = {[](RawDataFile& f) {
                                                             f.EnableMusclesA();
                                                             f.EMGFunction(3);
                                                         },
                                                         [](RawDataFile& f) {
                                                             f.EnableTranslationData();
                                                             f.EGNFunction(3);
                                                         }};
    for (const auto& header : headers) {
        const Recording r(header, 8000);
        double quietest = 1e9, loudest = 0;
        for (unsigned int from = 0; from < 8000; from += 500) {
            quietest = std::min(quietest, r.MuscleRms(from, from + 500));
            loudest = std::max(loudest, r.MuscleRms(from, from + 500));
        }
        EXPECT_LT(loudest, 2 * quietest);
        EXPECT_NEAR(r.MostOpening(0, 8000), 2.0, 0.1);
        EXPECT_NEAR(r.OpeningAt(0), 2.0, 0.1);
    }
}

TEST(SimulatedPatientTest, TheClenchMetronomeSetsTheRhythmOfTheClench) {
    // 2.5 s cycles: the jaw opens a tenth in the first half and the patient
    // clenches through the second.
    const Recording r(
        [](RawDataFile& f) {
            f.EMGFunction(1);
            f.Metronome(2500);
        },
        5000, 0.1);
    for (unsigned int cycle : {0u, 2500u}) {
        EXPECT_GT(r.MuscleRms(cycle + 1400, cycle + 2400),
                  10 * r.MuscleRms(cycle + 100, cycle + 1100));
    }
    EXPECT_NEAR(r.OpeningAt(1250), 4.0, 0.1);
}

TEST(SimulatedPatientTest, AFixedSeedRepeatsAndASeedFromTheClockDoesNot) {
    const auto clench = [](RawDataFile& f) { f.EMGFunction(1); };
    const auto samples = [](const Recording& r) { return Samples(*r.file, 4000); };
    EXPECT_EQ(samples(Recording(clench, 2000)), samples(Recording(clench, 2000)));

    SimulatedBoard::Setup fromClock = Recording::Manual();
    fromClock.SeedFromClock = true;
    Recording first(clench, 2000, 1.0, fromClock);
    const std::vector<unsigned short> before = samples(first);
    // Another start of the same board is another recording.
    first.board.Restart();
    first.board.AdvanceFrames(2000);
    EXPECT_NE(samples(first), before);
    EXPECT_NE(samples(Recording(clench, 2000, 1.0, fromClock)), before);
}

TEST(SimulatedPatientTest, TheProgramsBoardSeedsEachRecordingFromTheClock) {
    const std::array<float, 360> table = MetronomeTable(1.0);
    auto board = hw::CreateAcquisitionBoard(hw::BoardChoice::Simulated, table);
    ASSERT_NE(board, nullptr);
    const std::vector<ChannelRecord> channels = {ChannelRecord(4, 0, 1, "TA-R")};
    const auto record = [&] {
        auto file = std::make_unique<RawDataFile16>(200 * 2);
        file->EMGFunction(1);
        board->Configure(kRate, 1, channels.data(), file.get(), false, false, false, 30);
        board->Start();
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!file->full() && std::chrono::steady_clock::now() < bound) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        board->Stop();
        EXPECT_TRUE(file->full());
        return Samples(*file, 200);
    };
    EXPECT_NE(record(), record());
}

} // namespace
