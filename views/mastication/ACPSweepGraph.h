#pragma once

// The average chewing pattern as a time sweep: TACPSweepDataSet draws the
// pattern's vertical, anteroposterior and lateral mean curves over one
// average chewing cycle in the bands of the jaw-tracking channels;
// TACPSweepGraph frames them with a millisecond time axis, the lines of the
// mean end of opening and the mean start of occlusion, and the readout of
// the three positions at a cursor time.
//
// Drawing goes to a DC prepared by SetupDC (origin bottom left, y up). A
// graph of an analysis without a pattern draws nothing but its background
// and a note that there is no pattern.

#include "docview/SweepDataSet.h"
#include "docview/SweepGraph.h"
#include "platform/owl/GdiObjects.h"
#include "shared/Export.h"

class TMasticationDocument;

class CLY_EXPORT TACPSweepDataSet : public TSweepDataSet {
public:
    // Channels 0, 1 and 3 of the analysis's recording in their sweep bands.
    TACPSweepDataSet(TMasticationDocument* doc, double* scales, OWL::TPoint p1, OWL::TPoint p2,
                     OWL::TPoint p3, OWL::TColor* colors);

    void StartDisplay(OWL::TDC& dc, bool recalculate) override;
    // The mean curves, vertical (1), anteroposterior (0) and lateral (3),
    // each closed at the right edge at the level where it began; a channel
    // without a band ends the drawing.
    void Display(OWL::TDC& dc, int live, int slow) override;

    void SetCycleTime(double ms) { CycleTime = ms; }
    double GetCycleTime() const { return CycleTime; }

private:
    TMasticationDocument* Doc;
    double CycleTime = 0.0;
};

class CLY_EXPORT TACPSweepGraph : public TSweepGraph {
public:
    // Position, left and bottom margins, right and top ends, the 16 scale
    // factors and the colour table.
    TACPSweepGraph(TMasticationDocument* doc, int xPosition, int yPosition, int xOrigin,
                   int yOrigin, int xEnd, int yEnd, double* scales, OWL::TColor* colors);
    ~TACPSweepGraph() override;

    void Show(OWL::TDC& dc) override;
    // Draws the three positions of the pattern at `ms` on a client DC of
    // the window, erasing the previous readout first.
    void ShowMeasurements(HWND window, double ms);

    double GetOpeningTime() const { return OpeningTime; }
    double GetOcclusionTime() const { return OcclusionTime; }
    double GetCycleTime() const { return CycleTime; }
    // The box of the last readout (empty before the first).
    OWL::TRect GetMeasurementBox() const { return MeasurementBox; }

    // Pixels per millisecond of the time axis; 0 when the cycle time is not
    // a positive number.
    double PixelsPerMs() const;

private:
    // The tick marks and labels of the time axis, every 25 ms.
    void DrawTimeTicks(OWL::TDC& dc, double pixelsPerMs);
    // A note in the middle of the graph that there is no pattern to draw.
    void ShowNoPattern(OWL::TDC& dc);

    TMasticationDocument* Doc;
    int Left;
    int Bottom;
    int Right;
    int Top;
    double OpeningTime = 0.0;
    double OcclusionTime = 0.0;
    double CycleTime = 0.0;
    OWL::TRect MeasurementBox{0, 0, 0, 0};
};
