#pragma once

// The chewing motion graph: the jaw's movement during chewing replayed in
// four panels, cycle by cycle over a range of the detected cycles (or the
// whole recording as one pass in speech mode):
//   velocity    speed away from rest across, vertical position down
//   frontal     lateral across, vertical down
//   sagittal    anteroposterior across, vertical down
//   horizontal  lateral across, anteroposterior up
// Every segment is drawn in the colour of its cycle phase (opening, closing,
// occlusal). A paced replay keeps to the recording's own clock (real time or
// half speed): the newest 75 points of every panel stay in full colour and
// older segments fade to half intensity, a moving trail. A paced replay's
// first paint draws what is due at once; the rest is pending and drawn from
// the view's timer by ContinueData. An immediate drawing draws everything.
//
// Drawing uses the view's logical space: origin at the lower left, y up,
// one unit one pixel on screen.

#include "docview/DataChannel.h"
#include "views/mastication/MasticationXYGraph.h"

#include "platform/owl/GdiObjects.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <array>
#include <memory>
#include <vector>

class TMasticationDocument;

namespace clychwvw {
struct MotionReplay;
}

// Phase codes of a plotted point.
enum TMotionPhase { kOpeningPhase = 0, kClosingPhase = 1, kOcclusalPhase = 2 };

// One entry of a fading trail: a display point and the phase it belongs to.
struct TrailPoint {
    OWL::TPoint Point{0, 0};
    int Phase = 0;
};

// One panel of the motion graph: a data channel with a ring of its newest
// points (the trail) and a clip region.
class CLY_EXPORT TXYMotionChannel : public TDataChannel {
public:
    // `clip` is the panel's region in screen device units (copied; may be
    // null); the three fade pens are owned from now on.
    TXYMotionChannel(short number, const OWL::TPoint& origin, const OWL::TPoint& extent,
                     const OWL::TPoint& labelPoint, const char* label, OWL::TColor color,
                     float horizontalScale, float verticalScale, const OWL::TRegion* clip,
                     int trailLength, OWL::TPen* openingFadePen, OWL::TPen* closingFadePen,
                     OWL::TPen* occlusalFadePen, bool axis, bool clipping,
                     LabelAlignment alignment);
    ~TXYMotionChannel() override;

    // Forgets the last point (the origin cross with the axis flag) and
    // empties the trail.
    void StartDisplay(OWL::TDC& dc) override;
    // Plots a value pair with the pen of its phase; with the trail on, the
    // segment that leaves the trail is drawn over in its fade colour.
    void AddPoint(OWL::TDC& dc, float x, float y, OWL::TPen* pen, int phase);
    // Fades every segment still in a full trail.
    void FlushTrail(OWL::TDC& dc);
    void SetFadeTrail(bool on) { FadeTrail = on; }
    // The clip region on paper: the screen region scaled by the ratio of
    // the printer's resolution to the screen's, moved by the printer's
    // viewport origin.
    void CalcPrinterClippingRegion(OWL::TDC& printer);

    bool IsFadeTrail() const { return FadeTrail; }
    bool IsTrailFull() const { return TrailFull; }
    int GetPointsSeen() const { return PointsSeen; }
    int GetTrailLength() const { return TrailLength; }
    const OWL::TRegion& GetScreenClip() const { return *ScreenClip; }
    const OWL::TRegion& GetPrinterClip() const { return *PrinterClip; }
    bool IsClipping() const { return Clipping; }
    // Clips the DC to the panel's region (paper or screen) when clipping is
    // on; UnselectClip undoes it.
    void SelectClip(OWL::TDC& dc) const;
    void UnselectClip(OWL::TDC& dc) const;

protected:
    OWL::TPen* FadePen(int phase) const;
    // Draws the segment between two trail points in the fade pen of `phase`.
    void FadeSegment(OWL::TDC& dc, const OWL::TPoint& from, const OWL::TPoint& to, int phase);

    int WriteIndex = 0;
    int ReadIndex = 0;
    int TrailLength;
    int PointsSeen = 0;
    bool TrailFull = false;
    bool FadeTrail = false;
    TrailPoint Tail;
    std::vector<TrailPoint> Trail;
    std::unique_ptr<OWL::TRegion> ScreenClip;
    std::unique_ptr<OWL::TRegion> PrinterClip;
    bool Clipping;
    std::array<std::unique_ptr<OWL::TPen>, 3> FadePens;
};

class CLY_EXPORT TChewingMotionGraph : public TMasticationXYGraph {
public:
    // Draw modes.
    static constexpr int kRealTime = 0;
    static constexpr int kImmediate = 1;
    static constexpr int kSlowMotion = 2;
    // Points of every trail.
    static constexpr int kTrailLength = 75;

    // The panels fill the area up to (xEnd, yEnd); `scales` are the
    // recording document's 16 display scales, `colours` the display colour
    // table (at least 27 entries). The document is not owned. A recording
    // without the jaw-tracking channels 0, 1 and 3 (or without usable gains)
    // gets no panels: the graph then shows its frame, legend and
    // description only.
    TChewingMotionGraph(TMasticationDocument* doc, int xPosition, int yPosition, int xOrigin,
                        int yOrigin, int xEnd, int yEnd, double* scales, OWL::TColor* colours,
                        bool speechMode, double scaleFactor, int units, bool clipping);
    ~TChewingMotionGraph() override;

    void SetCycleRange(int first, int last);
    void SetDrawMode(int mode) { DrawMode = mode; }
    void SetFadeTrail(bool on);
    void CalcPrinterClippingRegions(OWL::TDC& printer);

    // Empties every panel's trail and forgets its last point.
    void InitializeData(OWL::TDC& dc, bool unused) override;
    // Forgets every panel's last point; the trails stay.
    void RestartData(OWL::TDC& dc);
    // The replay: immediate, or (in real time or slow motion, on a window's
    // DC) its first due steps, the rest left pending for ContinueData. A
    // replay still pending is dropped first.
    void DrawData(OWL::TDC& dc, int unused1, int unused2) override;
    // Draws the steps due `elapsedMs` after the replay began; true while
    // steps remain. The last step fades the trails.
    bool ContinueData(OWL::TDC& dc, double elapsedMs) override;
    bool DataPending() const override;
    // Ends a pending replay where it stands: the trails are faded on `dc`.
    void EndReplay(OWL::TDC& dc);
    // Axes, ticks and their values of the four panels.
    void DrawGrid(OWL::TDC& dc) override;
    // Background, description, legend, panel labels, faces and grid.
    void Show(OWL::TDC& dc) override;

    int GetDrawMode() const { return DrawMode; }
    int GetFirstCycle() const { return FirstCycle; }
    int GetLastCycle() const { return LastCycle; }
    bool IsSpeechMode() const { return SpeechMode; }
    bool IsClipping() const { return Clipping; }
    // The panel size S.
    int PanelSize() const { return Size; }
    TXYMotionChannel* GetSagittalChannel() const { return SagittalChannel; }
    TXYMotionChannel* GetFrontalChannel() const { return FrontalChannel; }
    TXYMotionChannel* GetHorizontalChannel() const { return HorizontalChannel; }
    TXYMotionChannel* GetVelocityChannel() const { return VelocityChannel; }
    OWL::TColor GetOpeningColor() const { return OpeningColor; }
    OWL::TColor GetClosingColor() const { return ClosingColor; }
    OWL::TColor GetOcclusalColor() const { return OcclusalColor; }
    OWL::TColor GetOpeningFadeColor() const { return OpeningFadeColor; }
    OWL::TColor GetClosingFadeColor() const { return ClosingFadeColor; }
    OWL::TColor GetOcclusalFadeColor() const { return OcclusalFadeColor; }

    // A colour at half intensity (each component halved, truncating).
    static OWL::TColor HalfIntensity(const OWL::TColor& colour);

protected:
    void CreatePanels(double* scales, OWL::TColor* colours);
    void DrawFaces(OWL::TDC& dc);
    // One panel's axes: horizontal axis from xMin to xMax (in the panel's
    // units), ticks from t0 by step, vertical axis down to yMin.
    struct AxisSpec;
    void DrawPanelAxes(OWL::TDC& dc, TXYMotionChannel& channel, const AxisSpec& spec,
                       int labelOffset);
    // Draws the replay's steps up to `limitMs` (all when negative); true
    // while steps remain.
    bool RunReplay(OWL::TDC& dc, double limitMs);
    void FinishReplay(OWL::TDC& dc);
    // The four panels in the order the replay fades them.
    std::array<TXYMotionChannel*, 4> Panels() const;

    TMasticationDocument* Doc;
    int DrawMode = kImmediate;
    int FirstCycle;
    int LastCycle;
    bool SpeechMode;
    bool Clipping;
    int Size = 0;
    OWL::TColor OpeningColor;
    OWL::TColor ClosingColor;
    OWL::TColor OcclusalColor;
    OWL::TColor OpeningFadeColor;
    OWL::TColor ClosingFadeColor;
    OWL::TColor OcclusalFadeColor;
    TXYMotionChannel* SagittalChannel = nullptr;
    TXYMotionChannel* FrontalChannel = nullptr;
    TXYMotionChannel* HorizontalChannel = nullptr;
    TXYMotionChannel* VelocityChannel = nullptr;
    std::unique_ptr<clychwvw::MotionReplay> Replay;
};
