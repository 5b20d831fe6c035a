// Mains noise and low-frequency removal on a window of an EMG recording:
// the hum's bins go and the muscle activity stays, channels without hum
// are left alone, harmonics follow the measured peak, the user's cutoff
// clears the low bins of the chosen channels, bad windows change nothing,
// and the spectrum of a window finds a known sine.

#include "views/emg/EMGNoiseRemoval.h"

#include "tests/docview/core/TestRecordings.h"
#include "tests/views/emg/EmgTestRecordings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace clyemgvw;

namespace {

constexpr unsigned kStart = 1024;
constexpr int kCount = 1024;

// |bin k| of one channel slot's window.
double Magnitude(RawDataFile& recording, int slot, int k, unsigned start = kStart,
                 int count = kCount) {
    const std::vector<complex> bins = TransformEMGWindow(recording, slot, start, count);
    return std::hypot(bins.at(static_cast<std::size_t>(k)).re,
                      bins.at(static_cast<std::size_t>(k)).im);
}

// Summed magnitude of bins [first, last].
double Band(RawDataFile& recording, int slot, int first, int last) {
    const std::vector<complex> bins = TransformEMGWindow(recording, slot, kStart, kCount);
    double sum = 0.0;
    for (int k = first; k <= last; ++k)
        sum +=
            std::hypot(bins[static_cast<std::size_t>(k)].re, bins[static_cast<std::size_t>(k)].im);
    return sum;
}

std::vector<unsigned short> Samples(RawDataFile& recording, int slot) {
    std::vector<unsigned short> samples;
    const unsigned channels = recording.NumberOfChannels();
    for (unsigned f = 0; f < recording.SampleCount(); ++f)
        samples.push_back(recording[f * channels + static_cast<unsigned>(slot)]);
    return samples;
}

class NoiseRemovalTest : public ::testing::Test {
protected:
    docviewtest::UserRegistryScope registry_;
};

TEST_F(NoiseRemovalTest, BinsOfTheWindowFollowTheSampleRate) {
    // Rate 1000, 1024 frames: 1.024 bins per hertz; 5 Hz is bin 5, 20 Hz
    // bin 20, 60 Hz bin 61 (a search over bins 51 to 70).
    const double b = 1024.0 / 1000.0;
    EXPECT_EQ(NearestBin(5.0, b), 5);
    EXPECT_EQ(NearestBin(20.0, b), 20);
    EXPECT_EQ(NearestBin(60.0, b), 61);
    EXPECT_EQ(NearestBin(120.0, b), 123);
}

TEST_F(NoiseRemovalTest, TheHumGoesAndTheMuscleActivityStays) {
    emgtest::ClenchSignal signal;
    signal.Clenches = {{0, 4096}};
    signal.HumCounts = 600.0;
    auto recording = emgtest::MakeClenchRecording(4096, signal);
    const std::vector<unsigned short> before = Samples(*recording, 2);
    const double hum = Magnitude(*recording, 2, 61);
    const double low = Band(*recording, 2, 77, 108);   // 75 to 105 Hz
    const double high = Band(*recording, 2, 380, 400); // 371 to 391 Hz
    ASSERT_GT(hum, 100.0);

    EXPECT_EQ(RemoveEMGNoise(*recording, 60.0, kStart, kCount, false), 32);

    EXPECT_LT(Magnitude(*recording, 2, 61), hum * 0.1);
    EXPECT_LT(Magnitude(*recording, 2, 62), hum * 0.1);
    EXPECT_NEAR(Band(*recording, 2, 77, 108), low, low * 0.1);
    EXPECT_NEAR(Band(*recording, 2, 380, 400), high, high * 0.1);

    const std::vector<unsigned short> after = Samples(*recording, 2);
    // Outside the window nothing changed; its first and last sample are
    // the window's mean, the fade begins next to them.
    for (unsigned f = 0; f < kStart; ++f)
        ASSERT_EQ(after[f], before[f]) << f;
    for (unsigned f = kStart + kCount; f < 4096; ++f)
        ASSERT_EQ(after[f], before[f]) << f;
    double mean = 0.0;
    for (unsigned f = kStart; f < kStart + kCount; ++f)
        mean += before[f];
    mean /= kCount;
    EXPECT_EQ(after[kStart], static_cast<unsigned short>(mean));
    EXPECT_EQ(after[kStart + kCount - 1], static_cast<unsigned short>(mean));
}

TEST_F(NoiseRemovalTest, AChannelWithoutAMainsPeakIsLeftAsItWas) {
    // Hum on the first muscle only; the others hold a 150 Hz tone whose
    // spectrum has no peak of its own near 60 or 120 Hz.
    emgtest::ClenchSignal signal;
    signal.Clenches = {{0, 4096}};
    signal.HumCounts = 600.0;
    auto recording =
        emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 4096, 1000, [&](int m, unsigned f) {
            return m == 0
                       ? signal.Sample(m, f)
                       : static_cast<unsigned short>(std::lround(
                             32768.0 + 2000.0 * std::sin(2 * std::numbers::pi * 150 * f / 1000.0)));
        });
    const std::vector<unsigned short> humming = Samples(*recording, 0);
    const std::vector<unsigned short> clean = Samples(*recording, 1);
    RemoveEMGNoise(*recording, 60.0, kStart, kCount, false);
    EXPECT_EQ(Samples(*recording, 1), clean);
    EXPECT_NE(Samples(*recording, 0), humming);
}

TEST_F(NoiseRemovalTest, ADoubledMainsPeakIsBustedWithItsHarmonics) {
    // 120 Hz and 240 Hz without 60 Hz.
    emgtest::ClenchSignal signal;
    signal.Clenches = {{0, 4096}};
    auto recording =
        emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 4096, 1000, [&](int m, unsigned f) {
            const double t = f / 1000.0;
            return static_cast<unsigned short>(signal.Sample(m, f) +
                                               500.0 * std::sin(2 * std::numbers::pi * 120 * t) +
                                               400.0 * std::sin(2 * std::numbers::pi * 240 * t));
        });
    const double at120 = Magnitude(*recording, 0, 123);
    const double at240 = Magnitude(*recording, 0, 246);
    ASSERT_GT(at120, 150.0);
    ASSERT_GT(at240, 150.0);
    RemoveEMGNoise(*recording, 60.0, kStart, kCount, false);
    EXPECT_LT(Magnitude(*recording, 0, 123), at120 * 0.05);
    EXPECT_LT(Magnitude(*recording, 0, 246), at240 * 0.05);
}

TEST_F(NoiseRemovalTest, TheCutoffClearsTheLowBinsOfTheChosenChannels) {
    // A missing cutoff reads as 0, or as the default 100 once written.
    EXPECT_EQ(TEMGCutoffSettings::Read(false).Cutoff, 0);
    EXPECT_EQ(TEMGCutoffSettings::Read(true).Cutoff, 100);
    EXPECT_EQ(TEMGCutoffSettings::Read(false).Cutoff, 100);

    // "Channels 1 + 4": channel numbers 4 and 7.
    TEMGCutoffSettings::Write("30", {true, false, false, false});
    const TEMGCutoffSettings settings = TEMGCutoffSettings::Read(false);
    EXPECT_EQ(settings.Cutoff, 30);
    EXPECT_EQ(settings.Pairs, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(settings.Channels,
              (std::array<bool, 8>{true, false, false, true, false, false, false, false}));

    emgtest::ClenchSignal signal;
    signal.Clenches = {{0, 4096}};
    auto recording = emgtest::MakeClenchRecording(4096, signal);
    const double lowOfFirst = Band(*recording, 0, 6, 29);
    const double lowOfSecond = Band(*recording, 1, 6, 29);
    RemoveEMGNoise(*recording, 60.0, kStart, kCount, true);
    // Bins up to 30 Hz are gone on the first channel (what the faded ends
    // bring back is small); the second keeps everything above 5 Hz.
    EXPECT_LT(Band(*recording, 0, 6, 29), lowOfFirst * 0.3);
    EXPECT_GT(Band(*recording, 0, 40, 60), 100.0);
    EXPECT_NEAR(Band(*recording, 1, 6, 29), lowOfSecond, lowOfSecond * 0.1);
}

TEST_F(NoiseRemovalTest, AWindowThatCannotBeCleanedChangesNothing) {
    emgtest::ClenchSignal signal;
    signal.Clenches = {{0, 2048}};
    signal.HumCounts = 600.0;
    struct Case {
        const char* what;
        unsigned short rate;
        unsigned start;
        int count;
    };
    const Case cases[] = {
        {"no sample rate", 0, 0, 1024},
        {"not a power of two", 1000, 0, 1000},
        {"past the end", 1000, 1500, 1024},
        {"empty", 1000, 0, 0},
    };
    for (const Case& c : cases) {
        auto recording = emgtest::MakeClenchRecording(2048, signal);
        recording->SampleRate(c.rate);
        const std::vector<unsigned short> before = Samples(*recording, 0);
        EXPECT_EQ(RemoveEMGNoise(*recording, 60.0, c.start, c.count, false), 32) << c.what;
        EXPECT_EQ(Samples(*recording, 0), before) << c.what;
        EXPECT_TRUE(TransformEMGWindow(*recording, 0, c.start, c.count).empty()) << c.what;
    }
}

TEST_F(NoiseRemovalTest, CleanedSamplesStayInsideTheConverterRange) {
    // Hum round a baseline near zero, and a square hum clipped at both
    // ends of the range: cleaned values never wrap round.
    auto low =
        emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 2048, 1000, [](int, unsigned f) {
            return static_cast<unsigned short>(
                std::lround(100.0 + 100.0 * std::sin(2 * std::numbers::pi * 60 * f / 1000.0)));
        });
    RemoveEMGNoise(*low, 60.0, 0, 1024, false);
    for (unsigned short v : Samples(*low, 0))
        ASSERT_LT(v, 1000);

    auto clipped =
        emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 2048, 1000, [](int, unsigned f) {
            return static_cast<unsigned short>(
                std::sin(2 * std::numbers::pi * 60 * f / 1000.0) >= 0 ? 65535 : 0);
        });
    double mean = 0.0;
    for (unsigned f = 0; f < 1024; ++f)
        mean += Samples(*clipped, 0)[f];
    mean /= 1024;
    RemoveEMGNoise(*clipped, 60.0, 0, 1024, false);
    const std::vector<unsigned short> cleaned = Samples(*clipped, 0);
    EXPECT_EQ(cleaned.front(), static_cast<unsigned short>(mean)); // the window mean, truncated
    EXPECT_EQ(cleaned[1023], static_cast<unsigned short>(mean));

    // Silence: nothing to bust, nothing written.
    auto zeros = emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 2048, 1000,
                                           [](int, unsigned) { return 0; });
    RemoveEMGNoise(*zeros, 60.0, 0, 1024, false);
    for (unsigned short v : Samples(*zeros, 3))
        ASSERT_EQ(v, 0);
}

TEST_F(NoiseRemovalTest, TheSpectrumOfAWindowPeaksAtAKnownSine) {
    // 1024 frames at 1024 per second: one bin per hertz; a 100 Hz sine of
    // amplitude 1000 gives bins 100 and 924 of 500 each, smoothed over 8.
    auto recording =
        emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 2048, 1024, [](int m, unsigned f) {
            const double hertz = m == 0 ? 100.0 : 200.0;
            return static_cast<unsigned short>(std::lround(
                32768.0 + 1000.0 * std::sin(2 * std::numbers::pi * hertz * f / 1024.0)));
        });
    for (const auto& [slot, hertz] : {std::pair{0, 100}, std::pair{1, 200}}) {
        const std::vector<double> spectrum = EMGWindowSpectrum(*recording, slot, 512, 1024);
        ASSERT_EQ(spectrum.size(), 1024u);
        int peak = 0;
        for (int k = 0; k < 512; ++k)
            if (spectrum[static_cast<std::size_t>(k)] > spectrum[static_cast<std::size_t>(peak)])
                peak = k;
        EXPECT_NEAR(peak, hertz, 4) << slot;
        EXPECT_NEAR(spectrum[static_cast<std::size_t>(hertz)], 500.0 / 8.0, 1.0) << slot;
        // The mean and the bins up to 5 Hz are gone.
        EXPECT_LT(spectrum[0], 1.0);
    }
}

TEST_F(NoiseRemovalTest, VibrationChannelsAreNoMuscles) {
    auto recording = emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 16, 1000,
                                               [](int, unsigned) { return 0; });
    EXPECT_EQ(EMGChannels(*recording).size(), 8u);
    // The channel pairs of the spectra, captioned with their labels.
    const auto pairs = EMGSpectrumPairs(*recording);
    EXPECT_EQ(pairs[0].Caption, "TA-R\\MM-L");
    EXPECT_EQ(pairs[1].Caption, "TA-L\\MM-R");
    EXPECT_EQ(pairs[2].Caption, "DA-R\\SCM-L");
    EXPECT_EQ(pairs[3].First, 9);
    EXPECT_EQ(pairs[3].Second, 10);
    recording->EnableVibrationData();
    std::vector<int> numbers;
    for (const EMGChannelSlot& c : EMGChannels(*recording))
        numbers.push_back(c.Number);
    EXPECT_EQ(numbers, (std::vector<int>{4, 5, 6, 7, 9, 10}));
    // With vibration data the third pair has no channel at all.
    const auto vibrationPairs = EMGSpectrumPairs(*recording);
    EXPECT_EQ(vibrationPairs[2].First, 0);
    EXPECT_EQ(vibrationPairs[2].Second, 0);
    EXPECT_EQ(vibrationPairs[2].Caption, "");
}

} // namespace
