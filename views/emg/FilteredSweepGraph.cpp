/*
 * Filters a live recording in place just before it is drawn. The graph swaps its base class's
 * average data set for one that, on each Display, reads all new frames, runs the EMG channels
 * through their own filters and writes the frames back. The base drawing then works on the
 * filtered samples. StartDisplay has to run before a new sweep, because read position, frame count
 * and filter history must start together.
 */
#include "views/emg/FilteredSweepGraph.h"

#include "views/emg/SlidingDFTFilter.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"

#include <algorithm>

TFilteredSweepDataSet::TFilteredSweepDataSet(RawDataFile* data, double* scales, OWL::TPoint origin,
                                             OWL::TPoint topLeft, OWL::TPoint bottomRight,
                                             OWL::TColor* colors, unsigned short mask,
                                             double multiplier)
    : TAverageLevelsDataSet(data, scales, origin, topLeft, bottomRight, colors, mask, multiplier) {
    SetInterval(1000);
    // The tables are made before any filter because the filters receive raw pointers to their
    // data. Resizing either vector later would leave those pointers dangling.
    FFTFilter::MakeTwiddles(N, twiddles, inverseTwiddles);
    const bool vibration = data->VibrationData();
    // Channels 4 to 11 are at most eight, which is the size of channelSlots. Vibration recordings
    // leave out 8 and 11, so at most six remain.
    for (int number = 4; number <= 11; ++number) {
        if (!data->ChannelPresent(number) || (vibration && (number == 8 || number == 11))) {
            continue;
        }
        // channelSlots and filters grow in step: entry i of one belongs to entry i of the other.
        channelSlots[channelCount++] = data->GetChannelOrder(number);
        // The channels' filters are copies of the first, sharing its bin
        // layout and twiddles.
        if (filters.empty()) {
            filters.push_back(std::make_unique<FFTFilter>(N, data->SampleRate(),
                                                          Noisebust_Frequency(), twiddles.data(),
                                                          inverseTwiddles.data()));
        } else {
            filters.push_back(std::make_unique<FFTFilter>(*filters.front()));
        }
    }
}

TFilteredSweepDataSet::~TFilteredSweepDataSet() = default;

void TFilteredSweepDataSet::StartDisplay(OWL::TDC& dc, bool recalculate) {
    TAverageLevelsDataSet::StartDisplay(dc, recalculate);
    readPosition = writePosition = framesFiltered = 0;
    for (auto& filter : filters) {
        filter->InitFilter();
    }
}

// Call this before rewrite_sample, and rewrite a frame before reading the next, since both calls
// share writePosition.
int TFilteredSweepDataSet::read_sample(int count, unsigned short* values) {
    return ReadRingFrame(*Data, readPosition, writePosition, count, values);
}

void TFilteredSweepDataSet::rewrite_sample(const unsigned short* values, int count) {
    RewriteRingFrame(*Data, writePosition, values, count);
}

void TFilteredSweepDataSet::FilterNewFrames() {
    // The cap keeps a frame within the local array of 16 values.
    const int count = std::min<int>(Data->NumberOfChannels(), MaxFrameSamples);
    if (count <= 0) {
        return;
    }
    unsigned short frame[MaxFrameSamples] = {};
    while (read_sample(count, frame) != 0) {
        for (int i = 0; i < channelCount; ++i) {
            const int slot = channelSlots[i];
            // A slot outside the frame is skipped, so its filter gets no sample.
            if (slot < 0 || slot >= count) {
                continue;
            }
            const complex y = filters[i]->UpdateFilter(complex{static_cast<double>(frame[slot]), 0.0});
            // Truncated toward zero like the recording's integer samples,
            // and kept inside the sample range so a ringing edge cannot wrap.
            const double top = Data->MaximumValue();
            // For example, 512.9 is stored as 512 and -3.2 as 0.
            frame[slot] = static_cast<unsigned short>(std::clamp(y.re, 0.0, top));
        }
        // The count is compared before it is increased, so frames 0 to 999 only fill the filters
        // and stay raw; frame 1000 is the first written back. Values in slots without a filter are
        // written back as they were read.
        if (framesFiltered++ >= static_cast<unsigned>(N)) {
            rewrite_sample(frame, count);
        }
    }
}

void TFilteredSweepDataSet::Display(OWL::TDC& dc, int elapsed, int other) {
    FilterNewFrames();
    TAverageLevelsDataSet::Display(dc, elapsed, other);
}

TFilteredSweepGraph::TFilteredSweepGraph(int x, int y, int xOrigin, int yOrigin, int right, int top,
                                         RawDataFile* data, double* scales, OWL::TColor* colors,
                                         unsigned short mask, double multiplier)
    : TAverageLevelsGraph(x, y, xOrigin, yOrigin, right, top, data, scales, colors, mask,
                          multiplier) {
    // The base constructor has already run, so its Scales and the data set's corner points are
    // ready to be used here.
    auto filtered = std::make_unique<TFilteredSweepDataSet>(data, Scales, DataSetOrigin(),
                                                            DataSetTopLeft(), DataSetBottomRight(),
                                                            colors, mask, multiplier);
    // The plain pointer is taken before the move, which empties the unique_ptr. The base then owns
    // the data set, and Filtered is valid only while the base keeps it.
    Filtered = filtered.get();
    ReplaceAverageDataSet(std::move(filtered));
}

TFilteredSweepGraph::~TFilteredSweepGraph() = default;

void TFilteredSweepGraph::DrawData(OWL::TDC& dc, int elapsed, int other) {
    TAverageLevelsGraph::DrawData(dc, elapsed, other);
}
