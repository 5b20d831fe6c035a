#pragma once

// TEMGAverageDocument: the smoothed activity envelopes of a recording's EMG
// channels. Every EMG sample (channel numbers 4 to 11) is rectified against
// its channel's average and passed through a moving average as long as the
// window length in milliseconds. The result is kept twice: as a smoothed
// recording (drawn as sweeps by the averaged-EMG view) and as one point per
// window length (printed and copied as numbers). The document is a child of
// the recording's data document; the window length is a per-user setting
// shared by all average documents.

#include "docview/DataDocument.h"
#include "shared/Export.h"

#include <array>
#include <vector>

class CLY_EXPORT TEMGAverageDocument : public TDataDocument {
public:
    static constexpr int MuscleCount = 8; // channel numbers 4 to 11
    static constexpr int DefaultFilterWidthMs = 32;

    // On the parent trace document: reads the window length and computes
    // the envelopes.
    explicit TEMGAverageDocument(OWL::TDocument* parent);
    ~TEMGAverageDocument() override;

    // Sets a new window length (written to the settings) and computes the
    // envelopes again; an unchanged length does nothing.
    void FilterWidth(int ms);
    int GetFilterWidthMs() const { return FilterWidthMs; }

    // Sets the smoothed recording's description; the document stays clean.
    void SetDescription(const char* text) override;
    // Never asks to be saved.
    bool CanClose() override { return true; }

    OWL::TDocument* GetSourceDocument() const { return SourceDocument; }
    RawDataFile* GetSourceData() const { return SourceData; }
    RawDataFile* GetAveragedData() { return GetData(); }
    unsigned GetPointCount() const { return PointCount; }
    // The frame of each point.
    const std::vector<unsigned>& GetPointSamples() const { return PointSamples; }
    // The point values of channel number `number` (4 to 11), in sample units.
    const std::vector<double>& GetPointValues(int number) const;
    // The source's display scale of a slot (1.0 without a source document).
    double SourceScale(int slot) const;

    // The window length setting: the default value of "\EMG\Filter" under
    // the program key; 32 when missing, not a number or below 1.
    static int ReadFilterWidthSetting();

private:
    void ComputeAverages();
    void FreePoints();

    OWL::TDocument* SourceDocument;
    RawDataFile* SourceData = nullptr;
    unsigned PointCount = 0;
    int FilterWidthMs = DefaultFilterWidthMs;
    std::array<std::vector<double>, MuscleCount> PointValues;
    std::vector<unsigned> PointSamples;
};
