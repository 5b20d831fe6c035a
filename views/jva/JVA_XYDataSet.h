#pragma once

// TJVA_XYDataSet: the data side of the JVA X-Y graph. It reads the jaw
// channels of a joint-vibration recording (1 vertical, 0 anteroposterior,
// 3 lateral) and draws the opening as two paths: the opening velocity
// against the vertical opening (channel number 16) and the frontal path,
// lateral position against vertical opening (channel number 17), closing
// in a second colour. Quick scans carry only the vertical channel: they
// get only the velocity panel, with a velocity estimated from it. After
// the path the maximum opening and the lateral deflection there are drawn
// as dimension arrows. Two XOR cursors follow any sample.
//
// Coordinates are those of a DC prepared by SetupDC (origin bottom left,
// y up). A paced drawing (slowdown 1, 2, 4 or 8) draws the steps due at
// its start and leaves the rest to ContinueDisplay, which a timer calls.

#include "docview/DataSet.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <memory>

namespace OWL {
class TBitmap;
class TDC;
class TPen;
} // namespace OWL

class CLY_EXPORT TJVA_XYDataSet : public TDataSet {
public:
    static constexpr short kVelocityChannel = 16;
    static constexpr short kFrontalChannel = 17;
    // Steps of the path per second of recording.
    static constexpr int kStepsPerSecond = 100;
    static constexpr int kQuickScanStepsPerSecond = 25;

    // `corner` is the graph's corner, `plotCorner` the corner of the plot
    // area, `farCorner` its opposite corner; `colours` the graph colour table.
    TJVA_XYDataSet(RawDataFile* recording, double* scales, OWL::TPoint corner,
                   OWL::TPoint plotCorner, OWL::TPoint farCorner, OWL::TColor* colours);
    ~TJVA_XYDataSet() override;

    // Starts a new drawing: the reader at the first sample shown, the
    // channels' origin crosses, the path's state reset.
    void StartDisplay(OWL::TDC& dc, bool recalculate) override;
    // Draws the path: all of it when `slowdown` is 0; otherwise what is due
    // now at 1/slowdown of real time, the rest pending for ContinueDisplay.
    void Display(OWL::TDC& dc, int first, int slowdown) override;
    bool ContinueDisplay(OWL::TDC& dc, double elapsedMs) override;
    // Ends a pending paced drawing where it stands and draws the arrows.
    void EndPacedDisplay(OWL::TDC& dc);
    // Moves both cursors to `sample`; nothing without a DC.
    void UpdateDisplay(unsigned sample, OWL::TDC* dc);

    TDataChannel* VelocityChannel() const { return Velocity; }
    TDataChannel* FrontalChannel() const { return Frontal; }
    bool IsQuickScan() const { return QuickScanMode; }
    // Whether the path's vertical is the jaw slant (vertical and
    // anteroposterior together) rather than the vertical alone.
    bool ShowsSlant() const { return Slant; }
    // Where each cursor was last drawn, (-1, -1) until drawn.
    OWL::TPoint VelocityCursor() const { return VelocityCursorAt; }
    OWL::TPoint FrontalCursor() const { return FrontalCursorAt; }
    // Millimetres per count of channel 1, 0 and 3.
    double Calibration(int number) const;

private:
    // The jaw position of the last frame read, in millimetres from the
    // closed position (vertical negative while the mouth is open).
    struct JawPosition {
        double vertical = 0.0;
        double lateral = 0.0;
        double distance = 0.0;
    };
    JawPosition PositionOf(const unsigned short* frame) const;
    // Baselines from the recording's statistics (first drawing only).
    void PrepareStatistics(int first);
    // Draws the steps due by `elapsedMs` (all when not paced); true while
    // steps remain.
    bool DrawSteps(OWL::TDC& dc, double elapsedMs);
    void DrawStep(OWL::TDC& dc, const JawPosition& p);
    void DrawDimensionArrows(OWL::TDC& dc);
    void DrawCursor(OWL::TDC& dc, OWL::TPoint at);

    int Slot1 = -1;
    int Slot0 = -1;
    int Slot3 = -1;
    double Calibration1 = 1.0;
    double Calibration0 = 1.0;
    double Calibration3 = 1.0;
    bool QuickScanMode = false;
    bool Slant = false;
    TDataChannel* Velocity = nullptr;
    TDataChannel* Frontal = nullptr;
    std::unique_ptr<OWL::TPen> ClosingPen;
    std::unique_ptr<OWL::TBitmap> CursorBitmap;
    OWL::TPoint FrontalCursorAt{-1, -1};
    OWL::TPoint VelocityCursorAt{-1, -1};
    bool FirstCursor = true;
    bool StatisticsDone = false;
    int StepCounter = 0;
    double PreviousDistance = 0.0;
    double PreviousVelocity = 0.0;
    int PreviousVertical = 0;
    double VerticalHistory[7] = {};
    double DistanceHistory[7] = {};
    bool Opening = false;
    // The drawing in progress: frames per step, nominal and actual step
    // time, milliseconds per frame at real time, frames read so far.
    int FramesPerStep = 1;
    double NominalStep = 0.01;
    double ActualStep = 0.01;
    double MsPerFrame = 0.0;
    unsigned FramesRead = 0;
    int Slowdown = 0;
    bool PathRunning = false;
};
