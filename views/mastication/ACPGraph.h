#pragma once

// TACPGraph: the average chewing pattern of a jaw-tracking mastication
// analysis in four plots (velocity, frontal and sagittal in the upper
// row, horizontal under the frontal one), each beside the normal pattern
// scaled to the patient's opening and, on request, the normal pattern's
// standard-deviation bands. Stretches of the patient's pattern outside
// the normal band are drawn three pixels wide. Drawing uses the bottom-up
// mapping of SetupDC (y grows upward from the lower-left corner).
//
// The graph reads the analysis when it draws. An analysis whose pattern
// is gone (a reject elsewhere deleted it) or whose normal table is not
// loaded draws the background, the labels and the description only.
//
// The slow redraw of the normal pattern (one point every 50 ms) is paced:
// a DrawData with `slow` set draws everything but the normal pattern's
// points, which ContinueData draws as they come due.

#include "views/mastication/MasticationXYGraph.h"

#include "model3d/Vec.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <memory>
#include <vector>

class TDataChannel;
class TMasticationDocument;
class TCycleStats;

class CLY_EXPORT TACPGraph : public TMasticationXYGraph {
public:
    // Milliseconds between two points of the slowly drawn normal pattern.
    static constexpr double SlowPointMilliseconds = 50.0;

    // The plots fill (0, yOrigin) to (xEnd, yEnd) whatever xOrigin is;
    // `colours` is the display colour table (entries 16 to 19 colour the
    // channels, 24 and 25 the opening and closing halves).
    TACPGraph(TMasticationDocument* doc, int xPosition, int yPosition, int xOrigin, int yOrigin,
              int xEnd, int yEnd, double* scales, OWL::TColor* colours, double scaleFactor,
              int units);
    ~TACPGraph() override;

    // Restarts the four channels (each forgets its last point).
    void InitializeData(OWL::TDC& dc, bool recalculate) override;
    // Background, faces, opening-range bar, SD bands, grid, legend, labels
    // and the recording's description.
    void Show(OWL::TDC& dc) override;
    // Axes, ticks and tick labels of the four plots.
    void DrawGrid(OWL::TDC& dc) override;
    // The patient's pattern, the turning-point lines, the normal pattern
    // (paced when `slow` is non-zero: the caller then runs ContinueData)
    // and the direction lines.
    void DrawData(OWL::TDC& dc, int unused, int slow) override;
    bool ContinueData(OWL::TDC& dc, double elapsedMs) override;
    bool DataPending() const override { return NormalPending; }

    // The normal pattern in the grid colour; `slow` leaves its points to
    // ContinueData.
    void DrawNormalACP(OWL::TDC& dc, int slow);
    // Fills the bands SDMode selects, XORed with hatched brushes.
    void DrawNormalACPSDs(OWL::TDC& dc);
    void SetSDMode(int mode) { SDMode = mode; }
    int GetSDMode() const { return SDMode; }

    // True when the analysis holds what the graph draws: a pattern, the
    // normal table, and at least as many pattern points as normal points.
    bool CanDrawPattern() const;

    // The first pixel between a and b (stepping pixel by pixel) whose
    // inside/outside state in the region differs from a's; b when none.
    static OWL::TPoint FindBandCrossing(OWL::TPoint a, OWL::TPoint b, const OWL::TRegion& region);

    int CellSize() const { return Cell; }
    TDataChannel* GetVelocityChannel() const { return VelocityChannel.get(); }
    TDataChannel* GetFrontalChannel() const { return FrontalChannel.get(); }
    TDataChannel* GetSagittalChannel() const { return SagittalChannel.get(); }
    TDataChannel* GetHorizontalChannel() const { return HorizontalChannel.get(); }
    const OWL::TRegion* FrontalBand(bool closing) const {
        return closing ? FrontalClosingBand.get() : FrontalOpeningBand.get();
    }
    const OWL::TRegion* SagittalBand(bool closing) const {
        return closing ? SagittalClosingBand.get() : SagittalOpeningBand.get();
    }
    const OWL::TRegion* HorizontalBand(bool closing) const {
        return closing ? HorizontalClosingBand.get() : HorizontalOpeningBand.get();
    }
    const OWL::TRegion* VelocityBand(bool closing) const {
        return closing ? VelocityClosingBand.get() : VelocityOpeningBand.get();
    }
    OWL::TColor GetOpeningColor() const { return OpeningColor; }
    OWL::TColor GetClosingColor() const { return ClosingColor; }

protected:
    void BuildBands();
    // Builds the bands again when the pattern changed size since; false
    // when there is no pattern to draw.
    bool EnsureBands();
    void DrawFaces(OWL::TDC& dc);
    void DrawOpeningRangeBar(OWL::TDC& dc);
    void DrawPatient(OWL::TDC& dc);
    void DrawTurningPointLines(OWL::TDC& dc);
    void DrawDirectionLines(OWL::TDC& dc);
    // One normal point i: the three position channels and the velocity.
    void DrawNormalPoint(OWL::TDC& dc, int i);
    // Back to the normal start and the channels' colours restored.
    void FinishNormal(OWL::TDC& dc);
    // Plots the point the normal pattern starts from and returns to (its
    // TCP means) on the four plots; the speed plot takes it at speed 0.
    void PlotNormalTerminal(OWL::TDC& dc, double vertical, double antPost, double lateral);

    TMasticationDocument* Doc;
    OWL::TColor OpeningColor;
    OWL::TColor ClosingColor;
    int SDMode = 0;
    std::unique_ptr<OWL::TRegion> FrontalOpeningBand;
    std::unique_ptr<OWL::TRegion> SagittalOpeningBand;
    std::unique_ptr<OWL::TRegion> HorizontalOpeningBand;
    std::unique_ptr<OWL::TRegion> FrontalClosingBand;
    std::unique_ptr<OWL::TRegion> SagittalClosingBand;
    std::unique_ptr<OWL::TRegion> HorizontalClosingBand;
    std::unique_ptr<OWL::TRegion> VelocityOpeningBand;
    std::unique_ptr<OWL::TRegion> VelocityClosingBand;
    std::unique_ptr<TDataChannel> SagittalChannel;
    std::unique_ptr<TDataChannel> FrontalChannel;
    std::unique_ptr<TDataChannel> HorizontalChannel;
    std::unique_ptr<TDataChannel> VelocityChannel;

    // The band polygons in the order frontal, sagittal, horizontal and
    // velocity opening, then the same closing; filled by DrawNormalACPSDs.
    std::vector<OWL::TPoint> BandPolygons[8];
    // The size ratio the bands were built for.
    double BandRatio = 0.0;
    int Cell = 0;
    // The slow normal pattern: the next point to draw and whether points remain.
    int NormalNext = 0;
    bool NormalPending = false;
};
