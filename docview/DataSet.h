#pragma once

// TDataSet: the data side of a graph. A read cursor over a recording
// (RawDataReader) with the graph's channels, the per-slot baselines (the
// raw value drawn at a channel's origin), the 16 display scale factors, the
// range of samples shown and the samples per pixel. Subclasses build their
// channels and draw (StartDisplay, Display).

#include "data/RawDataReader.h"
#include "docview/DataChannel.h"
#include "shared/Export.h"

#include <memory>
#include <vector>

class RawDataFile;

namespace OWL {
class TDC;
}

class CLY_EXPORT TDataSet : public RawDataReader {
public:
    static constexpr int MaxChannels = 16;

    // A reader at the recording's data start; baselines MaximumValue / 2,
    // the 16 scales copied (1.0 each when null), offset 0, length
    // SampleTotal, 1.0 samples per pixel.
    TDataSet(RawDataFile* data, double* scales);
    ~TDataSet() override;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    virtual void StartDisplay(OWL::TDC& dc, bool recalculate) = 0;
    virtual void Display(OWL::TDC& dc, int live, int slow) = 0;
    // A paced drawing (Display of a stored trace with slow > 0) draws its
    // first step and leaves the rest pending: ContinueDisplay draws the
    // steps due `elapsedMs` milliseconds after the drawing began and answers
    // whether steps remain. Nothing is pending after any other Display.
    virtual bool ContinueDisplay(OWL::TDC& dc, double elapsedMs);
    bool DisplayPending() const { return PacedDivisor > 0; }

    // Channels: the data set owns a channel handed to it from then on.
    void AddChannel(TDataChannel* channel);
    void AddChannel(std::shared_ptr<TDataChannel> channel);
    // By index; null beyond the count.
    TDataChannel* GetDataChannel(int index) const;
    int NumberOfGraphChannels() const { return static_cast<int>(Channels.size()); }
    // The first channel with that channel number, else null.
    TDataChannel* GetDataChannelFromChannelNumber(int number) const;
    // Each channel's DisplayLabels.
    void ShowLabels(OWL::TDC& dc);

    // The samples shown: first sample and number of samples.
    void SetDataLimits(unsigned int first, unsigned int count);
    unsigned int DataOffset() const { return Offset; }
    unsigned int TotalSampleLength() const { return Length; }

    double NumberOfSamplesPerPixel() const { return SamplesPerPixel; }
    void NumberOfSamplesPerPixel(double samples) { SamplesPerPixel = samples; }

    // Of the recording.
    unsigned int SampleCount() const;
    unsigned short SampleRate() const;
    unsigned short NumberOfChannels() const;
    void CalculateStatistics(unsigned int frames, bool force);
    RawDataFile* GetRecording() const { return Data; }

    double Scale(int slot) const;
    int GetBaseline(int slot) const;
    bool IsInitialized() const { return Initialized; }

protected:
    int Baseline[MaxChannels];
    std::vector<std::shared_ptr<TDataChannel>> Channels;
    double Scales[MaxChannels];
    unsigned int Offset = 0;
    unsigned int Length = 0;
    bool Initialized = false;
    unsigned short CurrentFrame[MaxChannels] = {};
    double StepAccumulator = 1.0;
    double SamplesPerPixel = 1.0;
    // The slow-down of the paced drawing in progress (0: none) and when,
    // in milliseconds after its start, its next step is due.
    int PacedDivisor = 0;
    double NextStepDue = 0.0;
};
