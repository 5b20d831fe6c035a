// The filtered sweep graph: hum removed from the EMG channels of a live
// recording in place after the first window, other channels and the first
// window untouched, the ring's wrap, and recordings without EMG channels.

#include "views/emg/FilteredSweepGraph.h"

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/emg/EmgViewPictures.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A 60 Hz sine of 1000 counts, with the frame number taken as milliseconds.
double Hum(unsigned f) {
    return 1000.0 * std::sin(2.0 * std::numbers::pi * 60.0 * f / 1000.0);
}
// The slow 9 Hz wave of 400 counts that has to survive the filter; with its phase it can be told
// apart from a shifted copy.
double Signal(unsigned f) {
    return 400.0 * std::sin(2.0 * std::numbers::pi * 9.0 * f / 1000.0 + 0.5);
}

// Overwrites channels 4 to 11 of a standard recording with hum plus signal, leaving the other
// channels as made. The sum stays within 32768 ± 1400, so the cast cannot wrap. Without EMG the
// loop is skipped, as there are no such channels to look up.
std::unique_ptr<RawDataFile> Humming(unsigned frames, bool vibration = false, bool emg = true) {
    docviewtest::RecordingOptions options;
    options.frames = frames;
    options.vibration = vibration;
    options.emg = emg;
    auto recording = docviewtest::MakeRecording(options);
    const int channels = recording->NumberOfChannels();
    for (int number = 4; number <= 11 && emg; ++number) {
        const int slot = recording->GetChannelOrder(number);
        for (unsigned f = 0; f < frames; ++f)
            recording->write(f * channels + slot, static_cast<unsigned short>(32768.0 + Hum(f) + Signal(f)));
    }
    return recording;
}

// Bundles a graph with the canvas and scales it needs. Members are initialised in declaration
// order, so scales and canvas must stay above graph, whose constructor takes scales. The recording
// is only pointed to, so each test declares it before its Graph and it outlives the graph.
struct Graph {
    explicit Graph(RawDataFile* recording)
        : canvas(1000, 600, GetBackgroundColor()),
          graph(0, 0, 70, 35, 1000, 600, recording, scales, GlobalGraphColors(), 0xFFFF, 4.0) {
        graph.InitializeData(canvas.DC(), true);
    }
    double scales[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    docviewtest::Canvas canvas;
    TFilteredSweepGraph graph;
};

TEST(FilteredSweepGraph, RemovesTheHumFromTheMusclesInPlaceAfterTheFirstWindow) {
    docviewtest::EnsureQtApp();
    // Matches the frequency of Hum, and is set before the graph is built.
    Noisebust_Frequency(60);
    auto recording = Humming(3000);
    const int channels = recording->NumberOfChannels();
    // Filtering rewrites the recording itself, so the original samples are copied first for the
    // comparison below.
    std::vector<unsigned short> before(3000u * channels);
    for (unsigned i = 0; i < before.size(); ++i)
        before[i] = (*recording)[i];

    Graph g(recording.get());
    TFilteredSweepDataSet* set = g.graph.GetFilteredDataSet();
    ASSERT_EQ(set->FilteredChannelCount(), 8);
    EXPECT_EQ(set->GetInterval(), 1000);
    g.graph.DrawData(g.canvas.DC(), 50, 0);
    EXPECT_EQ(set->FramesFiltered(), 3000u);
    emgtest::SaveEmgPng(g.canvas.Image(), "emg_filtered_sweep.png");

    for (int slot = 0; slot < channels; ++slot) {
        const int number = recording->GetChannelNumber(slot);
        const bool muscle = number >= 4 && number <= 11;
        // A step of 11 frames keeps the check short while still landing on varying phases of both
        // waves.
        for (unsigned f = 0; f < 3000; f += 11) {
            const unsigned short value = (*recording)[f * channels + slot];
            // Muscle frames 1000 to 1999 meet neither condition and go unchecked; the comparison
            // with the clean signal starts at 2000.
            if (!muscle || f < 1000) {
                EXPECT_EQ(value, before[f * channels + slot]) << slot << " " << f;
            } else if (f >= 2000) {
                // The filtered output lags by 499 frames: frame 2002 is compared with
                // Signal(1503). The tolerance of 2 counts leaves room for the fraction that
                // Humming cuts off, yet is tiny beside the hum of 1000.
                EXPECT_NEAR(value, 32768.0 + Signal(f - 499), 2.0) << slot << " " << f;
            }
        }
    }
    // Nothing new: only the base drawing runs.
    g.graph.DrawData(g.canvas.DC(), 50, 0);
    EXPECT_EQ(set->FramesFiltered(), 3000u);
}

TEST(FilteredSweepGraph, JointSoundsAndRecordingsWithoutMusclesStayUnfiltered) {
    docviewtest::EnsureQtApp();
    auto vibration = Humming(1500, true);
    Graph withSounds(vibration.get());
    // Humming wrote the waves to all eight channels, so the count of 6 comes from the recording's
    // joint sound setting and not from the sample values.
    EXPECT_EQ(withSounds.graph.GetFilteredDataSet()->FilteredChannelCount(), 6);

    auto jawOnly = Humming(1500, false, false);
    std::vector<unsigned short> before(1500u * jawOnly->NumberOfChannels());
    for (unsigned i = 0; i < before.size(); ++i)
        before[i] = (*jawOnly)[i];
    Graph noMuscles(jawOnly.get());
    EXPECT_EQ(noMuscles.graph.GetFilteredDataSet()->FilteredChannelCount(), 0);
    noMuscles.graph.DrawData(noMuscles.canvas.DC(), 50, 0);
    // The counter advances to the end even with no channel to filter, so it tells how far the
    // graph has gone, not that samples changed.
    EXPECT_EQ(noMuscles.graph.GetFilteredDataSet()->FramesFiltered(), 1500u);
    for (unsigned i = 0; i < before.size(); ++i)
        ASSERT_EQ((*jawOnly)[i], before[i]) << i;
}

// A constant level contains no hum and should come through unchanged. At 0 and 65535 the smallest
// overshoot would wrap to the opposite end if stored unchecked, missing the tolerance of 1 by far.
TEST(FilteredSweepGraph, AllZerosAndFullScaleStayInsideTheSampleRange) {
    docviewtest::EnsureQtApp();
    for (unsigned short level : {static_cast<unsigned short>(0), static_cast<unsigned short>(65535)}) {
        auto recording = Humming(2500);
        const int channels = recording->NumberOfChannels();
        for (int number = 4; number <= 11; ++number)
            for (unsigned f = 0; f < 2500; ++f)
                recording->write(f * channels + recording->GetChannelOrder(number), level);
        Graph g(recording.get());
        g.graph.DrawData(g.canvas.DC(), 50, 0);
        const int slot = recording->GetChannelOrder(4);
        // Starts past the first window of 1000 frames, which stays unfiltered and would match in
        // any case.
        for (unsigned f = 1100; f < 2500; f += 97)
            EXPECT_NEAR((*recording)[f * channels + slot], level, 1.0) << level << " " << f;
    }
}

} // namespace
