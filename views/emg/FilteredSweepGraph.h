#pragma once

// TFilteredSweepGraph: the live sweep of the real-time window with the
// running average levels of the EMG channels and mains hum removed from
// them as the samples arrive. Before each redraw its data set passes every
// newly recorded frame through one sliding-DFT filter (FFTFilter, N = 1000)
// per EMG channel and writes the cleaned samples back into the recording,
// so the sweep, the levels and the stored recording all carry the filtered
// EMG. The first N frames after each start stay raw; later EMG samples are
// delayed by N/2 - 1 frames within their channel.

#include "docview/AverageLevelsGraph.h"
#include "docview/Spectrum.h"
#include "shared/Export.h"

#include <memory>
#include <vector>

class FFTFilter;

class CLY_EXPORT TFilteredSweepDataSet : public TAverageLevelsDataSet {
public:
    static constexpr int WindowLength = 1000;
    static constexpr int MaxFrameSamples = 16;

    // The arguments of TAverageLevelsDataSet; averages over 1000 ms.
    TFilteredSweepDataSet(RawDataFile* data, double* scales, OWL::TPoint origin,
                          OWL::TPoint topLeft, OWL::TPoint bottomRight, OWL::TColor* colors,
                          unsigned short mask, double multiplier);
    ~TFilteredSweepDataSet() override;

    // The base start; reading starts again at sample 0 with empty filters.
    void StartDisplay(OWL::TDC& dc, bool recalculate) override;
    // Filters the frames recorded since the last call, then the base
    // drawing.
    void Display(OWL::TDC& dc, int elapsed, int other) override;

    // Reads one frame of `count` values; 0 when no new frame has arrived.
    int read_sample(int count, unsigned short* values);
    // Writes the frame last read back where it was read from.
    void rewrite_sample(const unsigned short* values, int count);

    int FilteredChannelCount() const { return channelCount; }
    unsigned FramesFiltered() const { return framesFiltered; }

private:
    // Runs every new frame through the filters.
    void FilterNewFrames();

    std::vector<std::unique_ptr<FFTFilter>> filters;
    std::vector<complex> twiddles;
    std::vector<complex> inverseTwiddles;
    unsigned readPosition = 0;
    unsigned writePosition = 0;
    unsigned framesFiltered = 0;
    int N = WindowLength;
    int channelSlots[8] = {};
    int channelCount = 0;
};

class CLY_EXPORT TFilteredSweepGraph : public TAverageLevelsGraph {
public:
    // The arguments of TAverageLevelsGraph.
    TFilteredSweepGraph(int x, int y, int xOrigin, int yOrigin, int right, int top,
                        RawDataFile* data, double* scales, OWL::TColor* colors,
                        unsigned short mask, double multiplier);
    ~TFilteredSweepGraph() override;

    void DrawData(OWL::TDC& dc, int elapsed, int other) override;

    TFilteredSweepDataSet* GetFilteredDataSet() const { return Filtered; }

private:
    TFilteredSweepDataSet* Filtered = nullptr;
};
