#pragma once

// TACCGraph: the average chewing cycle (ACC) of every analysed muscle of an
// EMG mastication analysis as one graph. Amplitude in microvolts runs up,
// time from the cycle start in milliseconds runs right; each muscle is a
// curve in its channel's colour. Over the curves: the RMS threshold, each
// muscle's time to peak, the mean opening time, the mean time to occlusion
// and the ranking of the masseters and temporales by mean area. On request
// the graph also writes the value of every curve at a cursor time (the
// readout), erasing the previous readout first.
//
// Drawing goes to a DC prepared by SetupDC (origin bottom left, y up). The
// plot box runs from (x0, y0), where the axes meet, to (x1, y1). Everything
// the graph draws inside the plot stays inside it, whatever the analysis
// holds (no average, silent muscles, a zero mean cycle length).

#include "platform/owl/GdiObjects.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>
#include <vector>

namespace OWL {
class TDC;
}
class TCycleStats;
class TEMGMasticationDocument;

class CLY_EXPORT TACCGraph {
public:
    // What the graph found of one muscle while drawing its curve.
    struct CS {
        int Muscle = 0;
        int PeakX = 0;
        int PeakY = 0;
        float MeanArea = 0.0f;
        std::string Label;
    };

    // The 16 scale factors (per channel position of the RMS trace: display
    // scale over gain magnification) and the 16 colours (per channel
    // number) are copied.
    TACCGraph(TEMGMasticationDocument* doc, int x0, int y0, int x1, int y1, const double* scale,
              const OWL::TColor* colours);
    ~TACCGraph();
    TACCGraph(const TACCGraph&) = delete;
    TACCGraph& operator=(const TACCGraph&) = delete;

    // Draws the whole graph.
    void Show(OWL::TDC& dc);
    // Writes every muscle's value at `time` ms from the cycle start at the
    // top right of the window's client area.
    void ShowCursorValues(HWND window, double time);

    // The box the last readout covers (logical units; empty before the
    // first one).
    OWL::TRect GetReadoutBox() const { return ReadoutBox; }
    // The muscles as the last Show ranked them: largest mean area first.
    const std::vector<CS>& GetRanking() const { return Ranking; }
    // Microvolts of one amplitude tick (50 µV at scale 1).
    double MicrovoltsPerTick() const;
    // Logical units per microvolt and per millisecond.
    double UnitsPerMicrovolt() const;
    double UnitsPerMs() const;
    // The time axis's span: the mean cycle length, or 1000 ms when that is
    // below 1 ms.
    double TimeSpan() const;

    // The vertices of a mean curve of `points` points (at most the curve's
    // own count) spread over `width` units from x0 with `unitsPerMicrovolt`
    // up from y0; fewer than 2 points give no line. The peak (the highest
    // vertex above the axis, none when the curve never rises) is returned
    // through peakX and peakY (0 and y0 without one).
    static std::vector<OWL::TPoint> CurveVertices(const TCycleStats& curve, int points, int x0,
                                                  int y0, int width, double unitsPerMicrovolt,
                                                  int& peakX, int& peakY);

private:
    // The scale factor of the first muscle's channel (1 when unusable).
    double MuscleScale() const;
    void DrawAmplitudeAxis(OWL::TDC& dc);
    void DrawTimeAxis(OWL::TDC& dc);
    void DrawMuscleNames(OWL::TDC& dc);
    void DrawDescription(OWL::TDC& dc, OWL::TColor grid);
    void DrawCurves(OWL::TDC& dc, std::vector<CS>& records);
    void DrawThreshold(OWL::TDC& dc, OWL::TColor grid);
    // A vertical line at `ms` from y0 up to `top`, when it falls in the plot.
    void DrawTimeLine(OWL::TDC& dc, double ms, int top, const OWL::TColor& colour, int style);
    void DrawRanking(OWL::TDC& dc, const std::vector<CS>& records, int column);
    // The x of a time, or -1 when it falls outside the plot.
    int TimeX(double ms) const;
    OWL::TColor ChannelColour(int muscle) const;

    TEMGMasticationDocument* Document;
    double Scale[16];
    OWL::TColor Colours[16];
    int X0;
    int Y0;
    int X1;
    int Y1;
    OWL::TRect ReadoutBox{0, 0, 0, 0};
    std::vector<CS> Ranking;
};
