#pragma once

// TSweepDataSet: the data set of a time sweep. Every shown channel gets a
// horizontal band of the data area; the jaw-tracking channels get direction
// letters and arrows. Display draws a stored trace one pixel column at a
// time (EMG channels as a minimum-to-maximum line per column), or the
// newest frames of a recording in progress, optionally paced to the
// recording's real speed.
//
// TSweepAverageDataSet draws EMG channels as bars from their zero line.

#include "docview/DataSet.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <cstdint>
#include <memory>

class RawDataFile;
class SamplePyramid;

namespace OWL {
class TDC;
class TPen;
} // namespace OWL

// The font size of a sweep's texts: from |FontSize()| downward while the
// size exceeds 6, the first whose `probe` text is at most `limit` pixels
// high on the DC (weight 400, FontName()); 6 when none fits.
CLY_EXPORT int SweepFontSize(OWL::TDC& dc, const char* probe, int limit);

class CLY_EXPORT TSweepDataSet : public TDataSet {
public:
    // The recording, its 16 scale factors, the points P1 (graph position),
    // P2 (top-left of the data area) and P3 (bottom-right of the data
    // area), a colour table indexed by channel number, the channel mask
    // (bit n shows channel number n) and the amplitude multiplier.
    TSweepDataSet(RawDataFile* data, double* scales, OWL::TPoint p1, OWL::TPoint p2,
                  OWL::TPoint p3, OWL::TColor* colors, unsigned short mask, double multiplier);
    ~TSweepDataSet() override;

    // x position 0; every channel's StartDisplay; `recalculate` false
    // rewinds the reader and keeps the baselines, true makes the next
    // Display compute them again.
    void StartDisplay(OWL::TDC& dc, bool recalculate) override;
    // live > 0: the newest samples of a recording in progress; otherwise
    // the stored trace. slow > 0 paces the drawing to `slow` times the
    // recording's duration: the first column is drawn, the others are left
    // to ContinueDisplay.
    void Display(OWL::TDC& dc, int live, int slow) override;
    bool ContinueDisplay(OWL::TDC& dc, double elapsedMs) override;

    // Vertical lines in the background colour over the columns
    // [first, end) of the data area.
    void EraseData(OWL::TDC& dc, int first, int end);
    // The centric-occlusion threshold from millimetres.
    void SetCOThreshold(double millimetres);
    // Every channel's InitLastPoint.
    void InitChannels();

    double GetXPosition() const { return XPosition; }
    void SetXPosition(double x) { XPosition = x; }
    double GetMultiplier() const { return Multiplier; }
    void EraseWhileRecording(bool on) { EraseAhead = on; }
    bool EraseWhileRecording() const { return EraseAhead; }

    // Data area.
    int Left() const { return DataLeft; }
    int Top() const { return DataTop; }
    int Right() const { return DataRight; }
    int Bottom() const { return DataBottom; }

    // Pixel columns of at least this many frames of a stored trace take
    // their bounds from the recording's min/max pyramid, the others scan
    // their frames; 0 makes every column scan. The same pixels either way.
    static void PyramidColumnFrames(unsigned int frames);
    static unsigned int PyramidColumnFrames();
    static const unsigned int DefaultPyramidColumnFrames;

    bool Slant() const { return SlantMode; }
    bool HighGain() const { return HighGainMode; }
    int COThreshold() const { return Threshold; }

protected:
    // Where the channels of a sweep sit: the shown slots and their bands.
    void BuildChannels(OWL::TPoint p1, OWL::TColor* colors, unsigned short mask);
    // The baselines of the first Display after set-up.
    void ComputeBaselines(bool live);
    // Reads the frames of the next pixel column (while the step accumulator
    // is at least 1) into CurrentFrame, keeping each slot's minimum and
    // maximum of the column for a stored trace. False at the data end.
    bool ReadColumn(bool live);
    // The same for `frames` frames that lie in one stretch of the sample
    // buffer before the write position, scanned straight from the buffer
    // or, for a wide column, bounded through the min/max pyramid; false
    // (nothing read) when they do not lie so.
    bool ScanColumn(unsigned int frames);
    // Draws columns from the reader's position on: all of them, or with
    // `slow` > 0 those due `elapsedMs` after a paced drawing began. True
    // when a paced drawing stopped at a column not yet due, false at the
    // data's end or the right edge.
    virtual bool DrawColumns(OWL::TDC& dc, bool live, int slow, double elapsedMs);
    // After a column of a paced drawing: when the next one is due, `slow`
    // times the recording's time up to the reader's position; true while
    // that is still after `elapsedMs`.
    bool NextColumnLater(int slow, double msPerValue, double elapsedMs);
    // Frames to wait for before a live display starts.
    unsigned int LiveStartFrames() const;
    // The magnification of a slot: of its gain code in 8-bit recordings,
    // its magnification byte otherwise.
    double SlotMagnification(int slot) const;
    // Whether a raw value is at the converter's limit.
    bool AtLimit(unsigned short value) const { return value == 0 || value == MaxValue; }
    // The saturation pen for the DC: black on paper, else the grid-coloured one.
    HPEN SaturationPen(const OWL::TDC& dc) const;

    int DataLeft = 0;
    int DataTop = 0;
    int DataRight = 0;
    int DataBottom = 0;
    bool EraseAhead = true;
    int EraseColumn = 0;
    double XPosition = 0.0;
    double Multiplier;
    bool SlantMode = false;
    bool HighGainMode = false;
    int HiddenSlot = -1;
    int MaxValue = 0;
    int Threshold = 0;
    bool VibrationWithTranslation = false;
    bool AtThreshold = false;
    std::unique_ptr<OWL::TPen> SaturationGrid;
    std::unique_ptr<OWL::TPen> SaturationBlack;
    // The slots shown, in channel order (slot of each graph channel).
    int ShownSlots[MaxChannels] = {};
    // Whether a frame was read for the current pixel column yet.
    bool ColumnRead = false;
    // The sample buffer while Display runs (bytes of an 8-bit recording,
    // else 16-bit words); null when the recording has none.
    const void* Samples = nullptr;
    bool ByteSamples = false;
    // The recording's min/max pyramid while Display runs, when the columns
    // are wide enough, and the recording's edit count when it was taken:
    // any change of the samples since makes the columns scan again.
    const SamplePyramid* Pyramid = nullptr;
    std::uint64_t PyramidEdits = 0;
    // Per-slot minimum and maximum over the frames of the current pixel.
    unsigned short PixelMin[MaxChannels] = {};
    unsigned short PixelMax[MaxChannels] = {};
};

class CLY_EXPORT TSweepAverageDataSet : public TSweepDataSet {
public:
    // As TSweepDataSet; then band a = (P3.y - P2.y - 20) / shown count and
    // the channels' origins from (P2.x, P3.y - a) upward.
    TSweepAverageDataSet(RawDataFile* data, double* scales, OWL::TPoint p1, OWL::TPoint p2,
                         OWL::TPoint p3, OWL::TColor* colors, unsigned short mask,
                         double multiplier);

    // EMG channels as bars from their origin to the raw value; no baselines.
    void Display(OWL::TDC& dc, int live, int slow) override;

protected:
    bool DrawColumns(OWL::TDC& dc, bool live, int slow, double elapsedMs) override;
};
