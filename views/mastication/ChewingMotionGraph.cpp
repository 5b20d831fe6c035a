/*
 * Draws the jaw's path through a range of chewing cycles in four panels: velocity, frontal,
 * sagittal and horizontal. The constructor lays out the panels, and Show draws the still parts.
 * DrawData sets up a MotionReplay and runs it, either to the end or up to the time that is due;
 * ContinueData then resumes it from the stored position until RunReplay returns false. Replay is
 * non-null exactly while drawing is pending. The panels are created together or not at all, so a
 * non-null FrontalChannel vouches for the other three.
 */
#include "views/mastication/ChewingMotionGraph.h"

#include "data/Filter.h"
#include "data/RawDataFile.h"
#include "data/RawDataReader.h"
#include "docview/DisplaySettings.h"
#include "docview/GraphArtwork.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "views/egn/XYDataSet.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/ValueText.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <algorithm>
#include <cmath>
#include <string>

using OWL::TColor;
using OWL::TPoint;

namespace {

// Replaces the screen's grid colour when printing.
const TColor kPaperGrid(192, 192, 192);

// Whole units of a coordinate, truncated toward zero; never beyond the
// range a device can take.
int Trunc(double v) {
    // Converting a NaN or an out-of-range double to int is undefined, so both are dealt with
    // before the cast. -2.7 becomes -2.
    if (!std::isfinite(v)) {
        return 0;
    }
    return static_cast<int>(std::fmax(-1.0e8, std::fmin(1.0e8, v)));
}

// A string of this library, at most 39 characters.
std::string LibraryString(UINT id) {
    return clychwvw::Module().LoadString(id).substr(0, 39);
}

// The height of a text in a screen DC's default font.
int ScreenTextHeight(const std::string& text) {
    // The layout is worked out in the constructor, where there is no drawing DC to measure with.
    OWL::TScreenDC screen;
    return screen.GetTextExtent(text).cy;
}

// a x b / c to the nearest whole number; 0 when c is 0.
int MulDiv(int a, int b, int c) {
    if (c == 0) {
        return 0;
    }
    // The product is formed in double, so it cannot overflow an int. 100 x 600 / 96 gives 625.
    return static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}

// Tests values that are about to be used as divisors.
bool Usable(double v) {
    return std::isfinite(v) && v != 0.0;
}

} // namespace

// ---- TXYMotionChannel ------------------------------------------------------------------

TXYMotionChannel::TXYMotionChannel(short number, const TPoint& origin, const TPoint& extent,
                                   const TPoint& labelPoint, const char* label, TColor color,
                                   float horizontalScale, float verticalScale,
                                   const OWL::TRegion* clip, int trailLength,
                                   OWL::TPen* openingFadePen, OWL::TPen* closingFadePen,
                                   OWL::TPen* occlusalFadePen, bool axis, bool clipping,
                                   LabelAlignment alignment)
    : TDataChannel(number, origin, extent, labelPoint, label, color, horizontalScale, verticalScale,
                   axis, alignment),
      TrailLength(std::max(1, trailLength)), Trail(static_cast<std::size_t>(TrailLength)),
      Clipping(clipping), FadePens{std::unique_ptr<OWL::TPen>(openingFadePen),
                                   std::unique_ptr<OWL::TPen>(closingFadePen),
                                   std::unique_ptr<OWL::TPen>(occlusalFadePen)} {
    // Without a clip region both start from an empty rectangle. The printer's copy holds screen
    // units until CalcPrinterClippingRegion replaces it.
    const OWL::TRect box = clip ? clip->GetRgnBox() : OWL::TRect();
    ScreenClip = std::make_unique<OWL::TRegion>(box);
    PrinterClip = std::make_unique<OWL::TRegion>(box);
}

TXYMotionChannel::~TXYMotionChannel() = default;

void TXYMotionChannel::StartDisplay(OWL::TDC& dc) {
    // Empties the trail as well as restarting the base channel; RestartData calls the base version
    // directly to keep the trail.
    TDataChannel::StartDisplay(dc);
    PointsSeen = 0;
    ReadIndex = 0;
    WriteIndex = 0;
    TrailFull = false;
}

OWL::TPen* TXYMotionChannel::FadePen(int phase) const {
    // The phase indexes an array of three pens, so it is forced into 0 to 2. The channel keeps
    // ownership of the pen returned.
    const int index = std::clamp(phase, 0, 2);
    return FadePens[static_cast<std::size_t>(index)].get();
}

void TXYMotionChannel::SelectClip(OWL::TDC& dc) const {
    if (Clipping) {
        // Screen and printer need different regions because a clip region is in device units and
        // ignores the DC's mapping.
        dc.SelectClipRgn(IsPrinterDC(dc) ? *PrinterClip : *ScreenClip);
    }
}

void TXYMotionChannel::UnselectClip(OWL::TDC& dc) const {
    if (Clipping) {
        dc.RemoveClipRgn();
    }
}

void TXYMotionChannel::FadeSegment(OWL::TDC& dc, const TPoint& from, const TPoint& to, int phase) {
    OWL::TPen* pen = FadePen(phase);
    if (!pen) {
        return;
    }
    dc.SelectObject(*pen);
    dc.MoveTo(from);
    dc.LineTo(to);
    // The channel's pen must not stay selected in a DC that belongs to the caller.
    dc.RestorePen();
}

void TXYMotionChannel::AddPoint(OWL::TDC& dc, float x, float y, OWL::TPen* pen, int phase) {
    SelectClip(dc);
    // Must come before the trail is updated: LastPoint() is stored below as the point just drawn.
    DisplayPoint(dc, x, y, pen ? static_cast<HPEN>(*pen) : nullptr);
    if (FadeTrail) {
        // Trail is a ring whose oldest point has been moved out into Tail. With a length of 3, the
        // third point puts P1 in Tail; the fourth fades P1-P2, moves P2 into Tail and takes over
        // the slot P1 had. Tail must be advanced before the new point is written.
        if (TrailFull) {
            // The segment that has just left the trail is drawn over in the
            // fade colour of the phase of its end point.
            const TPoint from = Tail.Point;
            Tail = Trail[static_cast<std::size_t>(ReadIndex)];
            ReadIndex = (ReadIndex + 1) % TrailLength;
            FadeSegment(dc, from, Tail.Point, Tail.Phase);
        } else if (++PointsSeen == TrailLength) {
            TrailFull = true;
            Tail = Trail[static_cast<std::size_t>(ReadIndex)];
            ReadIndex = (ReadIndex + 1) % TrailLength;
        }
        Trail[static_cast<std::size_t>(WriteIndex)] = TrailPoint{LastPoint(), phase};
        WriteIndex = (WriteIndex + 1) % TrailLength;
    }
    UnselectClip(dc);
}

void TXYMotionChannel::FlushTrail(OWL::TDC& dc) {
    // A path too short to fill the trail is left in its full colours.
    if (!FadeTrail || PointsSeen < TrailLength) {
        return;
    }
    SelectClip(dc);
    // The write slot marks the end of the ring. In the example of length 3, after the fourth point
    // this fades P2-P3 and P3-P4 and then stops.
    while (ReadIndex != WriteIndex) {
        // Each remaining segment in the fade colour of its start point.
        const TrailPoint from = Tail;
        Tail = Trail[static_cast<std::size_t>(ReadIndex)];
        ReadIndex = (ReadIndex + 1) % TrailLength;
        FadeSegment(dc, from.Point, Tail.Point, from.Phase);
    }
    UnselectClip(dc);
}

void TXYMotionChannel::CalcPrinterClippingRegion(OWL::TDC& printer) {
    // Starts from the screen box each time, so repeated calls do not scale an already scaled
    // region.
    const OWL::TRect box = ScreenClip->GetRgnBox();
    OWL::TScreenDC screen;
    const int screenX = std::max(1, screen.GetDeviceCaps(LOGPIXELSX));
    const int screenY = std::max(1, screen.GetDeviceCaps(LOGPIXELSY));
    const int printerX = printer.GetDeviceCaps(LOGPIXELSX);
    const int printerY = printer.GetDeviceCaps(LOGPIXELSY);
    const TPoint viewport = printer.GetViewportOrg();
    // A clip region does not follow the viewport origin, so it is added by hand. A left edge of
    // 100 at 96 dpi lands at 625 on a 600 dpi printer, plus the origin.
    const int left = MulDiv(box.left, printerX, screenX) + viewport.x;
    const int top = MulDiv(box.top, printerY, screenY) + viewport.y;
    // The size is scaled on its own instead of as a difference of scaled edges, so it does not
    // vary with the rounding of the position.
    const int width = MulDiv(box.right - box.left, printerX, screenX);
    const int height = MulDiv(box.bottom - box.top, printerY, screenY);
    PrinterClip = std::make_unique<OWL::TRegion>(OWL::TRect(left, top, left + width, top + height));
}

// ---- The replay ------------------------------------------------------------------------

namespace clychwvw {

// A reader that can be put on any frame of the recording.
class MotionReader : public RawDataReader {
public:
    explicit MotionReader(RawDataFile* data) : RawDataReader(data) {}
    // Takes an absolute frame: the reader goes back to the start and skips forward, so cycles may
    // be visited in any order.
    void SeekFrame(unsigned int frame) {
        reset();
        skip(frame);
    }
};

// Where a replay stands between two timer ticks: the cycle and the frame it
// has reached, the phase, the filters and the velocity histories.
struct MotionReplay {
    explicit MotionReplay(RawDataFile* data) : Data(data), Reader(data) {}

    RawDataFile* Data;
    MotionReader Reader;
    // The filters live as long as the replay and are not restarted between cycles.
    Filter<double> VerticalFilter{3};
    Filter<double> AntPostFilter{3};
    Filter<double> LateralFilter{3};
    // Indexed by phase: opening, closing, occlusal.
    std::unique_ptr<OWL::TPen> Pens[3];

    int Channels = 0;
    unsigned int Frames = 0; // frames in the recording
    int StepFrames = 1;      // m
    double Dt = 0.01;        // velocity time base, s
    double MsPerFrame = 0.0; // pacing: milliseconds per frame of the recording
    bool Paced = false;
    int OrdV = 0;
    int OrdAP = 0;
    int OrdLat = 0;
    double FactorV = 0.0;
    double FactorAP = 0.0;
    double FactorLat = 0.0;
    double BaseV = 0.0;
    double BaseAP = 0.0;
    double BaseLat = 0.0;
    // One entry per channel, overwritten by each step's read.
    std::vector<unsigned short> Values;

    bool Speech = false;
    int NextCycle = 0; // the next cycle number to start
    int LastCycle = 0;
    bool InCycle = false;
    bool FirstStep = true;
    bool Stop = false;
    unsigned int Position = 0; // frames consumed: the frame after the last one read
    unsigned int TurningPoint = 0;
    unsigned int OcclusionStart = 0;
    unsigned int End = 0;
    // The phase used for the three position panels. VelocityPhase is the delayed one used for the
    // velocity panel, and LastVelocityPhase the one its colour last settled on.
    int Phase = kOpeningPhase;
    int VelocityPhase = kOpeningPhase;
    int LastVelocityPhase = kOpeningPhase;
    // Counts up to 7 while the histories fill, then stays there for the rest of the cycle.
    int Steps = 0;        // s
    int PhaseChanges = 0; // j
    // A sliding window over the last seven steps, oldest first; index 3 is its middle.
    double VerticalHistory[7] = {};
    double DistanceHistory[7] = {};
};

} // namespace clychwvw

using clychwvw::MotionReplay;

// ---- TChewingMotionGraph ---------------------------------------------------------------

TColor TChewingMotionGraph::HalfIntensity(const TColor& colour) {
    // Integer halves of each component: 255 becomes 127.
    return TColor(colour.Red() / 2, colour.Green() / 2, colour.Blue() / 2);
}

TChewingMotionGraph::TChewingMotionGraph(TMasticationDocument* doc, int xPosition, int yPosition,
                                         int xOrigin, int yOrigin, int xEnd, int yEnd,
                                         double* scales, TColor* colours, bool speechMode,
                                         double scaleFactor, int units, bool clipping)
    : TMasticationXYGraph(xPosition, yPosition, xOrigin, yOrigin, xEnd, yEnd, scales, scaleFactor,
                          units),
      Doc(doc), FirstCycle(doc ? doc->StartingCycle() : 1),
      LastCycle(doc ? doc->NumberOfCycles() : 0), SpeechMode(speechMode), Clipping(clipping) {
    XOrg = 0;
    // The side of one square panel, three across and two down. With xEnd 900 and a height of 700
    // the limits are 300 and 350, so it is 300. A window too small gives 0, and CreatePanels then
    // makes no panels.
    Size = std::max(0, std::min(xEnd / 3, (yEnd - yOrigin) / 2));
    // The colour table must reach at least index 26.
    OpeningColor = colours[24];
    ClosingColor = colours[25];
    OcclusalColor = colours[26];
    // The fade colours must be set before CreatePanels, which makes the fade pens from them.
    OpeningFadeColor = HalfIntensity(OpeningColor);
    ClosingFadeColor = HalfIntensity(ClosingColor);
    OcclusalFadeColor = HalfIntensity(OcclusalColor);
    CreatePanels(scales, colours);

    // The legend: a short line in each phase colour with its name.
    const int s = Size;
    const std::string open = LibraryString(clychwvw::IDS_ACP_OPEN);
    const std::string close = LibraryString(clychwvw::IDS_ACP_CLOSE);
    const int h = ScreenTextHeight(open);
    AddSymbol(new TGraphArrow(15, s / 2, 25, s / 2, OpeningColor, false, false));
    // The y of a text is its top edge, so it is raised by a third of its height to sit beside the
    // line.
    AddSymbol(new TGraphLabel(30, s / 2 + h / 3, GridClr, open.c_str()));
    AddSymbol(new TGraphArrow(15, s / 2 - h, 25, s / 2 - h, ClosingColor, false, false));
    AddSymbol(new TGraphLabel(30, s / 2 - h + h / 3, GridClr, close.c_str()));
}

TChewingMotionGraph::~TChewingMotionGraph() {
    // A replay still pending is dropped without being finished; nothing more is drawn.
    Replay.reset();
    delete SagittalChannel;
    delete HorizontalChannel;
    delete FrontalChannel;
    delete VelocityChannel;
}

void TChewingMotionGraph::CreatePanels(double* scales, TColor* colours) {
    RawDataFile* data = Doc ? Doc->GetData() : nullptr;
    // Every early return in this method comes before the first panel is made, which keeps the
    // panels all present or all null.
    if (!data || Size <= 0) {
        return;
    }
    const int ordV = data->GetChannelOrder(1);
    const int ordAP = data->GetChannelOrder(0);
    const int ordLat = data->GetChannelOrder(3);
    const int channels = data->NumberOfChannels();
    // These positions index the scales and, during the replay, each frame's values, so a slot
    // outside either range rules out the graph.
    for (int slot : {ordV, ordAP, ordLat}) {
        if (slot < 0 || slot >= channels || slot >= MaxChannels) {
            return;
        }
    }
    // The number of steps in the converter's range, 4096 for 12 bits. Positions are later computed
    // as counts x gain x 80, so gain and 80 cancel against these divisors: at scale 1 and factor
    // 1, 1024 of 4096 counts move the path a quarter of a panel.
    const double f = std::ldexp(1.0, data->DataWidth());
    const double gV = data->gain_as_float(ordV) * f * 80.0;
    const double gAP = data->gain_as_float(ordAP) * f * 80.0;
    const double gLat = data->gain_as_float(ordLat) * f * 80.0;
    const double gVelocity = data->VelocityGain() * 8.0;
    if (!Usable(gV) || !Usable(gAP) || !Usable(gLat) || !Usable(gVelocity)) {
        return;
    }
    const double k = ScaleFactor;
    const int s = Size;
    const int yEnd = GraphHeight;
    // The zero point of the top row lies a quarter panel below the upper edge.
    const int y0 = yEnd - s / 4;
    // Mirrors the sagittal panel so that the front of the face is on the chosen side.
    const double sigma = AnteriorToLeft() ? 1.0 : -1.0;
    const double cV = scales ? scales[ordV] : 1.0;
    const double cAP = scales ? scales[ordAP] : 1.0;
    const double cLat = scales ? scales[ordLat] : 1.0;
    // Negative because y points up here while opening, counted from the closed jaw, should run
    // down the panel. The panels of the top row share it.
    const float vertical = static_cast<float>(-cV * k * s / gV);

    auto fadePens = [this](OWL::TPen*& opening, OWL::TPen*& closing, OWL::TPen*& occlusal) {
        // A new set for each call, since each channel takes ownership of its three pens. Width 0
        // is one device pixel at any mapping.
        opening = new OWL::TPen(OpeningFadeColor, 0, PS_SOLID);
        closing = new OWL::TPen(ClosingFadeColor, 0, PS_SOLID);
        occlusal = new OWL::TPen(OcclusalFadeColor, 0, PS_SOLID);
    };
    // The clip rectangle of a panel in the top row, around its column centre.
    auto topRowClip = [&](int cx) {
        // Regions count y downward from the top, hence yEnd - y0. With s = 300 the first column
        // gets x from 2 to 298 and y from 0 to 373.
        return OWL::TRegion(
            OWL::TRect(cx - (s / 2 - 2), yEnd - y0 - s / 4, cx + (s / 2 - 2), yEnd - y0 + s - 2));
    };
    auto make = [&](short number, TPoint origin, TPoint labelPoint, UINT labelId, int colour,
                    double h, double v, const OWL::TRegion& clip) {
        OWL::TPen* opening = nullptr;
        OWL::TPen* closing = nullptr;
        OWL::TPen* occlusal = nullptr;
        fadePens(opening, closing, occlusal);
        const std::string label = LibraryString(labelId);
        return new TXYMotionChannel(number, origin, TPoint(origin.x + s, origin.y + s), labelPoint,
                                    label.c_str(), colours[colour], static_cast<float>(h),
                                    static_cast<float>(v), &clip, kTrailLength, opening, closing,
                                    occlusal, true, Clipping, Centered);
    };

    VelocityChannel =
        make(17, TPoint(s / 2, y0), TPoint(s / 2, yEnd - 1), clychwvw::IDS_ACP_VELOCITY_LABEL, 16,
             cV * k * s / gVelocity, vertical, topRowClip(s / 2));
    FrontalChannel =
        make(17, TPoint(s / 2 + s, y0), TPoint(s / 2 + s, yEnd - 1), clychwvw::IDS_ACP_FRONTAL_LABEL,
             17, cLat * k * s / gLat, vertical, topRowClip(s / 2 + s));
    // The origin is moved a quarter panel away from the longer arm of the axis, which DrawGrid
    // runs from -u to 2u. With s = 300 it lies at 675, or at 825 when mirrored.
    SagittalChannel =
        make(18, TPoint(Trunc(s / 2 + 2 * s - sigma * s * 0.25), y0),
             TPoint(Trunc(s / 2 + 2 * s - sigma * s * 0.2), yEnd - 1),
             sigma > 0 ? clychwvw::IDS_ACP_SAGITTAL_LABEL : clychwvw::IDS_ACP_SAGITTAL_MIRRORED_LABEL, 18,
             sigma * cAP * k * s / gAP, vertical, topRowClip(s / 2 + 2 * s));

    // Two panels below the top row's origin, but at least a quarter panel above the lower edge: a
    // height of 700 with s = 300 gives 75 rather than 25.
    const int yh = std::max(s / 4, y0 - 2 * s);
    // The label's top is kept at least one text height above the bottom, so that the text is not
    // cut off.
    const int t = ScreenTextHeight(LibraryString(clychwvw::IDS_ACP_HORIZONTAL_LABEL));
    const int ox = s / 2 + s;
    // Reaches twice as far to the left of the origin as to the right: from 154 to 598 around 450
    // with s = 300.
    OWL::TRect horizontalClip(ox - 2 * (s / 2 - 2), yEnd - yh - (s - 2), ox + (s / 2 - 2), yEnd);
    HorizontalChannel =
        make(19, TPoint(ox, yh), TPoint(ox, std::max(t, yh - t)), clychwvw::IDS_ACP_HORIZONTAL_LABEL,
             19, cLat * k * s / gLat, cAP * k * s / gAP, OWL::TRegion(horizontalClip));
}

std::array<TXYMotionChannel*, 4> TChewingMotionGraph::Panels() const {
    // Entries are null when CreatePanels gave up, so callers test each one.
    return {VelocityChannel, FrontalChannel, SagittalChannel, HorizontalChannel};
}

void TChewingMotionGraph::SetCycleRange(int first, int last) {
    // DrawData copies the range into the replay, so a change here affects the next drawing and not
    // one in progress.
    FirstCycle = first;
    LastCycle = last;
}

void TChewingMotionGraph::SetFadeTrail(bool on) {
    for (TXYMotionChannel* channel : Panels()) {
        if (channel) {
            channel->SetFadeTrail(on);
        }
    }
}

void TChewingMotionGraph::CalcPrinterClippingRegions(OWL::TDC& printer) {
    for (TXYMotionChannel* channel :
         {SagittalChannel, HorizontalChannel, FrontalChannel, VelocityChannel}) {
        if (channel) {
            channel->CalcPrinterClippingRegion(printer);
        }
    }
}

void TChewingMotionGraph::InitializeData(OWL::TDC& dc, bool) {
    for (TXYMotionChannel* channel :
         {SagittalChannel, HorizontalChannel, FrontalChannel, VelocityChannel}) {
        if (channel) {
            channel->StartDisplay(dc);
        }
    }
}

void TChewingMotionGraph::RestartData(OWL::TDC& dc) {
    for (TXYMotionChannel* channel :
         {SagittalChannel, HorizontalChannel, FrontalChannel, VelocityChannel}) {
        if (channel) {
            // The qualified call bypasses the override in TXYMotionChannel, so the trail's ring
            // survives and a pending replay can go on fading where it left off.
            channel->TDataChannel::StartDisplay(dc);
        }
    }
}

bool TChewingMotionGraph::DataPending() const {
    return Replay != nullptr;
}

void TChewingMotionGraph::DrawData(OWL::TDC& dc, int, int) {
    // Drops an unfinished replay before the channels and their trails are reset.
    Replay.reset();
    InitializeData(dc, true);
    RawDataFile* data = Doc ? Doc->GetData() : nullptr;
    if (!data || !FrontalChannel) {
        return;
    }
    const int channels = data->NumberOfChannels();
    const double rate = data->SampleRate();
    // The rate is a divisor below.
    if (channels <= 0 || rate <= 0.0) {
        return;
    }
    auto replay = std::make_unique<MotionReplay>(data);
    MotionReplay& r = *replay;
    r.Channels = channels;
    r.Frames = data->SampleCount();
    r.Values.assign(static_cast<std::size_t>(channels), 0);
    // The frames in 10 ms, at least one: 5 at 500 Hz, but 1 at 60 Hz.
    r.StepFrames = std::max(1, static_cast<int>(rate * 0.01));
    // Taken from the whole number of frames, not from 10 ms: at 250 Hz a step is 2 frames and
    // lasts 8 ms.
    r.Dt = r.StepFrames / rate;
    // At 500 Hz a frame takes 2 ms, or 4 ms in slow motion.
    r.MsPerFrame = 1000.0 / rate * (DrawMode == kSlowMotion ? 2.0 : 1.0);
    // A printer or a DC without a window has no timer ticks to wait for, so it gets the whole
    // drawing at once.
    r.Paced = DrawMode != kImmediate && !IsPrinterDC(dc) && dc.GetWindow() != nullptr;
    r.OrdV = data->GetChannelOrder(1);
    r.OrdAP = data->GetChannelOrder(0);
    r.OrdLat = data->GetChannelOrder(3);
    r.FactorV = data->gain_as_float(r.OrdV) * 80.0;
    r.FactorAP = data->gain_as_float(r.OrdAP) * 80.0;
    r.FactorLat = data->gain_as_float(r.OrdLat) * 80.0;
    // Rest is the recording's average position; the vertical rest is its
    // lowest position, the jaw closed.
    r.BaseV = data->GetMinimum(1);
    r.BaseAP = data->GetAverage(0);
    r.BaseLat = data->GetAverage(3);
    r.Pens[kOpeningPhase] = std::make_unique<OWL::TPen>(OpeningColor, 1, PS_SOLID);
    r.Pens[kClosingPhase] = std::make_unique<OWL::TPen>(ClosingColor, 1, PS_SOLID);
    r.Pens[kOcclusalPhase] = std::make_unique<OWL::TPen>(OcclusalColor, 1, PS_SOLID);
    // In speech mode the range is a single number, so the recording is run through once as if it
    // were one cycle.
    r.Speech = SpeechMode;
    r.NextCycle = FirstCycle;
    // Cycle numbers are 16-bit.
    r.LastCycle = SpeechMode ? FirstCycle : std::min(LastCycle, 32767);
    // Handed over before running, because RunReplay works on the member and clears it at the end.
    Replay = std::move(replay);
    // An immediate drawing runs to its end here; a paced one draws what is
    // due now and leaves the rest to ContinueData.
    RunReplay(dc, Replay->Paced ? 0.0 : -1.0);
}

bool TChewingMotionGraph::ContinueData(OWL::TDC& dc, double elapsedMs) {
    if (!Replay) {
        return false;
    }
    // The time is compared with frame positions counted from the start of the recording, not from
    // the last tick: at 500 Hz, frame 1000 is due at 2000 ms. True means there is more to draw.
    return RunReplay(dc, elapsedMs);
}

void TChewingMotionGraph::EndReplay(OWL::TDC& dc) {
    if (Replay) {
        // Stops early: the frames not yet drawn are skipped, but the trails are faded out as at a
        // normal end.
        FinishReplay(dc);
    }
}

void TChewingMotionGraph::FinishReplay(OWL::TDC& dc) {
    for (TXYMotionChannel* channel : Panels()) {
        if (channel) {
            channel->FlushTrail(dc);
        }
    }
    // From here on DataPending is false and references to the replay are invalid, so RunReplay
    // returns at once after calling this.
    Replay.reset();
}

bool TChewingMotionGraph::RunReplay(OWL::TDC& dc, double limitMs) {
    MotionReplay& r = *Replay;
    // A negative limit means no limit. Each turn of the loop below finds a cycle if none is
    // running, then reads and draws one step of it.
    const bool all = limitMs < 0.0;
    for (;;) {
        if (!r.InCycle) {
            // The next cycle of the range that the document has, is valid
            // and lies in the recording; in speech mode the whole recording.
            bool found = false;
            while (!found && r.NextCycle <= r.LastCycle) {
                // Advanced before the checks, so a rejected cycle is passed over and the search
                // still ends.
                const int c = r.NextCycle++;
                unsigned int start = 0;
                if (r.Speech) {
                    // With every boundary at the end of the recording, the phase does not change
                    // and the whole path keeps the closing colour.
                    r.TurningPoint = r.OcclusionStart = r.End = r.Frames;
                    r.Phase = r.VelocityPhase = r.LastVelocityPhase = kClosingPhase;
                } else {
                    const TCycle cycle = Doc->GetCycle(static_cast<short>(c));
                    // A cycle carrying another number than the one asked for is rejected too, as
                    // is an empty or reversed one.
                    if (cycle.Number() != c || !cycle.Valid() || cycle.Start() >= r.Frames ||
                        cycle.End() <= cycle.Start()) {
                        continue;
                    }
                    start = cycle.Start();
                    r.TurningPoint = cycle.TurningPoint();
                    r.OcclusionStart = cycle.OcclusionStart();
                    r.End = cycle.End();
                    r.Phase = r.VelocityPhase = r.LastVelocityPhase = kOpeningPhase;
                }
                r.Reader.SeekFrame(start);
                r.Position = start;
                r.FirstStep = true;
                // Refills the histories, so a velocity is not computed across the gap between two
                // cycles.
                r.Steps = 0;
                r.PhaseChanges = 0;
                r.Stop = false;
                found = true;
            }
            if (!found) {
                FinishReplay(dc);
                return false;
            }
            r.InCycle = true;
        }

        // The first step reads one frame, so the path begins at the cycle's start. From frame 1000
        // with steps of 5, Position goes to 1001, 1006, 1011.
        const int frames = r.FirstStep ? 1 : r.StepFrames;
        const unsigned int next = r.Position + static_cast<unsigned int>(frames);
        // Tested before anything is read or changed, so the next call resumes with this same step.
        if (r.Paced && !all && next * r.MsPerFrame > limitMs) {
            return true;
        }
        const bool read = r.Reader.ReadFrames(r.Channels, frames, r.Values.data()) == r.Channels;
        if (!read) {
            // When the data run out in mid-cycle, the current step is still drawn and the cycle
            // then ends below.
            r.Stop = true;
            if (r.FirstStep) {
                // Nothing of this cycle lies in the recording.
                r.InCycle = false;
                continue;
            }
        }
        r.FirstStep = false;
        r.Position = next;

        // Counts from the rest position, turned into the units the panels' scales expect.
        double v = (r.Values[static_cast<std::size_t>(r.OrdV)] - r.BaseV) * r.FactorV;
        double ap = (r.Values[static_cast<std::size_t>(r.OrdAP)] - r.BaseAP) * r.FactorAP;
        double lat = (r.Values[static_cast<std::size_t>(r.OrdLat)] - r.BaseLat) * r.FactorLat;
        r.VerticalFilter.Add(v);
        v = r.VerticalFilter.Output();
        r.AntPostFilter.Add(ap);
        ap = r.AntPostFilter.Output();
        r.LateralFilter.Add(lat);
        lat = r.LateralFilter.Output();
        // The straight-line distance from rest, the basis of the speed: components 3, 4 and 0 give
        // 5.
        double distance = v * v + ap * ap + lat * lat;
        if (distance > 0.0) {
            distance = std::sqrt(distance);
        }

        // The phase was set at the end of the previous step, so a change of colour shows one step
        // after the boundary is reached.
        OWL::TPen* pen = r.Pens[r.Phase].get();
        FrontalChannel->AddPoint(dc, static_cast<float>(lat), static_cast<float>(v), pen, r.Phase);
        SagittalChannel->AddPoint(dc, static_cast<float>(ap), static_cast<float>(v), pen, r.Phase);
        HorizontalChannel->AddPoint(dc, static_cast<float>(lat), static_cast<float>(ap), pen,
                                    r.Phase);

        // The first seven steps of a cycle just fill the histories; the velocity panel gets its
        // first point at the eighth.
        if (r.Steps < 7) {
            r.VerticalHistory[r.Steps] = v;
            r.DistanceHistory[r.Steps] = distance;
            ++r.Steps;
        } else if (VelocityChannel) {
            const double speed = std::trunc(CalculateVelocity(r.DistanceHistory, r.Dt));
            // The speed describes the middle of the window, so it is plotted against the vertical
            // position of that same moment. Both must be taken before the window is shifted.
            const double middle = r.VerticalHistory[3];
            for (int i = 0; i < 6; ++i) {
                r.VerticalHistory[i] = r.VerticalHistory[i + 1];
                r.DistanceHistory[i] = r.DistanceHistory[i + 1];
            }
            r.VerticalHistory[6] = v;
            r.DistanceHistory[6] = distance;
            // The velocity colour follows a phase change six steps late, as
            // the speed lags behind the position.
            if (r.Phase == r.LastVelocityPhase) {
                r.VelocityPhase = r.Phase;
            } else if (++r.PhaseChanges == 6) {
                // If the phase turns to closing at the end of step 40, steps 41 to 45 keep the old
                // colour and step 46 takes the new one. A further change in between does not
                // restart the count; the newest phase is taken.
                r.VelocityPhase = r.LastVelocityPhase = r.Phase;
                r.PhaseChanges = 0;
            }
            VelocityChannel->AddPoint(dc, static_cast<float>(speed), static_cast<float>(middle),
                                      r.Pens[r.VelocityPhase].get(), r.VelocityPhase);
        }

        // The latest boundary is tested first. The other way round, a position past the occlusion
        // start would already match the turning point and stay in the closing phase.
        if (r.Position >= r.End) {
            r.Stop = true;
        } else if (r.Position >= r.OcclusionStart) {
            r.Phase = kOcclusalPhase;
        } else if (r.Position >= r.TurningPoint) {
            r.Phase = kClosingPhase;
        }
        if (r.Stop) {
            r.InCycle = false;
        }
    }
}

// ---- Grid, faces, frame ----------------------------------------------------------------

struct TChewingMotionGraph::AxisSpec {
    // The channel's scale contains k, so the factor 2 / k cancels it and the axis has the same
    // length on screen at every scale factor.
    double XMin; // horizontal axis ends, in the panel's units before 2 / k
    double XMax;
    // Already in the panel's units, unlike the axis ends.
    double FirstTick;    // t0
    double TickStep;     // delta
    bool VelocityLabels; // "%d" of the rounded value, else "%g"
    bool Alternate;      // major and minor ticks alternate; else every tick is major
    bool LabelBelow;     // tick values below the axis (the horizontal panel)
    double YMin;         // the vertical axis runs from 0 down to this value
};

void TChewingMotionGraph::DrawPanelAxes(OWL::TDC& dc, TXYMotionChannel& channel,
                                        const AxisSpec& spec, int labelOffset) {
    const double k = ScaleFactor;
    const double u = Units;
    const TPoint o = channel.Origin();
    const double h = channel.HorizontalScale();
    const double v = channel.VerticalScale();
    channel.SelectClip(dc);

    // Horizontal axis.
    const int xMinEnd = Trunc(o.x + spec.XMin * h * 2.0 / k);
    const int xMaxEnd = Trunc(o.x + spec.XMax * h * 2.0 / k);
    dc.MoveTo(xMinEnd, o.y);
    dc.LineTo(xMaxEnd, o.y);
    const double tickLimit = spec.XMax * 2.0 / k;
    // Ticks are counted rather than summed, so no rounding creeps in.
    const double step = spec.TickStep;
    // A step of zero would put every tick on the same spot. The cap of 1000 bounds the loop for a
    // very small one.
    if (step > 0.0 && std::isfinite(step)) {
        bool major = true;
        for (int i = 0; i < 1000; ++i) {
            const double t = spec.FirstTick + i * step;
            // The small margin keeps a tick that falls on the axis end from being lost to
            // rounding.
            if (t > tickLimit + 1e-9) {
                break;
            }
            const int x = Trunc(o.x + t * h);
            // A tick beyond the axis' x_min end is passed over.
            const bool beyond = h >= 0.0 ? x < xMinEnd : x > xMinEnd;
            if (!beyond) {
                const bool isMajor = !spec.Alternate || major;
                if (isMajor) {
                    dc.MoveTo(x, o.y - 4);
                    dc.LineTo(x, o.y + 4);
                    const std::string text = spec.VelocityLabels
                                                 ? std::to_string(Trunc(std::fabs(t) + 0.5))
                                                 : FormatText("%g", std::fabs(t));
                    const OWL::TSize extent = dc.GetTextExtent(text);
                    // The y of a text is its top and y points up: below the axis the text starts
                    // just under the tick, above it one text height higher.
                    const int top = spec.LabelBelow ? o.y - 5 : o.y + 4 + extent.cy;
                    dc.TextOut(x - extent.cx / 2, top, text);
                } else {
                    dc.MoveTo(x, o.y - 2);
                    dc.LineTo(x, o.y + 1);
                }
            }
            // Toggled for passed-over ticks too, so a given value stays major or minor whatever
            // part of the axis is visible. With k = 4 the frontal axis ends at half a unit: the
            // tick at -u is skipped, and 0 is still the labelled one.
            major = !major;
        }
    }

    // Vertical axis, from the origin to y_min.
    dc.MoveTo(o.x, o.y);
    // The sign of the scale decides the direction: a negative one, as in the top row, takes the
    // axis down; a positive one takes it up.
    dc.LineTo(o.x, Trunc(o.y - spec.YMin * v));
    // Five ticks to a unit; each fifth is long and carries its value without a sign.
    const double vStep = 0.2 * u;
    if (vStep > 0.0) {
        for (int i = 0; i < 1000; ++i) {
            const double value = -i * vStep;
            if (value < spec.YMin - 1e-9) {
                break;
            }
            const int y = Trunc(o.y - value * v);
            if (i % 5 == 0 && i != 0) {
                dc.MoveTo(o.x - 4, y);
                dc.LineTo(o.x + 5, y);
                const std::string text = std::to_string(std::abs(Trunc(value)));
                dc.TextOut(o.x + labelOffset, y + dc.GetTextExtent(text).cy / 2, text);
            } else {
                dc.MoveTo(o.x - 1, y);
                dc.LineTo(o.x + 2, y);
            }
        }
    }
    channel.UnselectClip(dc);
}

void TChewingMotionGraph::DrawGrid(OWL::TDC& dc) {
    if (!FrontalChannel) {
        return;
    }
    const bool printing = IsPrinterDC(dc);
    const double k = ScaleFactor;
    const double u = Units;
    // The pen, brush and font made here are locals, so they must be out of the DC before the
    // method returns.
    OWL::TFont font(FontName(), std::abs(FontSize()) - 4, 0, 0, 0, 400);
    dc.SelectObject(font);
    const TColor oldText = dc.SetTextColor(printing ? CheckColor(LabelClr) : LabelClr);
    const TColor lines = printing ? kPaperGrid : GridClr;
    OWL::TPen pen(lines, 1, PS_SOLID);
    OWL::TBrush brush(lines);
    dc.SelectObject(pen);
    dc.SelectObject(brush);

    // A larger scale factor shows a shorter range, so the axis keeps its length on screen.
    const double yMin = -9.0 * u / k;
    // The vertical axes' values stand right of the axis, or left of it when
    // the patient chews on the left (the paths then lie right of it).
    int labelOffset = 4 + 2;
    if (Doc && Doc->LeftSide()) {
        const std::string widest = std::to_string(std::abs(Trunc(yMin)));
        // Makes the widest value end 6 units left of the axis: a width of 14 gives an offset of
        // -20.
        labelOffset = -6 - dc.GetTextExtent(widest).cx;
    }
    const double velocityEnd = 175.0;
    if (VelocityChannel) {
        // The ticks scale with the axis, so there are nine at any factor. With k = 2 they run from
        // -175 in steps of 43.75, and every other one is labelled: 175, 88, 0, 88, 175.
        DrawPanelAxes(dc, *VelocityChannel,
                      {-velocityEnd, velocityEnd, -velocityEnd * 2.0 / k,
                       velocityEnd * 0.25 * 2.0 / k, true, true, false, yMin},
                      labelOffset);
    }
    DrawPanelAxes(dc, *FrontalChannel, {-u, u, -u, u * 0.5, false, true, false, yMin}, labelOffset);
    // From a factor of 3 on, so few ticks fit on the axis that each one is labelled.
    DrawPanelAxes(dc, *SagittalChannel, {-u, 2.0 * u, -u, u * 0.5, false, k < 3.0, false, yMin},
                  labelOffset);
    DrawPanelAxes(dc, *HorizontalChannel, {-u, u, -u, u * 0.5, false, true, true, -2.0 * u / k},
                  labelOffset);

    dc.RestoreFont();
    dc.RestorePen();
    dc.RestoreBrush();
    dc.SetTextColor(oldText);
}

void TChewingMotionGraph::DrawFaces(OWL::TDC& dc) {
    if (!FrontalChannel) {
        return;
    }
    const bool printing = IsPrinterDC(dc);
    const DWORD rop = printing ? clydocvw::kPaperFaceRop : MERGECOPY;
    const TPoint frontalExtent = FrontalChannel->Extent();
    const TPoint frontalOrigin = FrontalChannel->Origin();
    // A face is a quarter of a panel wide; the smaller side decides.
    const int d =
        std::min((frontalExtent.x - frontalOrigin.x) / 4, (frontalExtent.y - frontalOrigin.y) / 4);
    const int oldStretch = dc.SetStretchBltMode(HALFTONE);
    const TColor oldBack = dc.SetBkColor(printing ? TColor::White : BackgroundClr);
    const TColor oldText = dc.SetTextColor(printing ? CheckColor(GridClr) : GridClr);
    const bool female = FemalePatient();
    const int yTop = GraphHeight;
    // Each picture stretched whole; `height` from the bitmap's aspect
    // (negative: downward from y).
    auto stretch = [&](UINT id, int x, int y, int width, double heightFactor) {
        OWL::TBitmap bitmap(clychwvw::Module(), id);
        // A zero width would be a division by zero in the aspect ratio below.
        if (!bitmap.IsValid() || bitmap.Width() == 0) {
            return;
        }
        const double a = static_cast<double>(bitmap.Height()) / bitmap.Width();
        OWL::TMemoryDC memory(dc);
        memory.SelectObject(bitmap);
        // A bitmap of 200 x 300 has the ratio 1.5, so a width of 75 with a factor of -75 gives a
        // height of -112.
        dc.StretchBlt(x, y, width, Trunc(heightFactor * a), memory, 0, 0, bitmap.Width(),
                      bitmap.Height(), rop);
        // The bitmap has to leave the memory DC before it is destroyed at the end of the lambda.
        memory.RestoreBitmap();
    };
    {
        const int ox = SagittalChannel->Origin().x;
        // A negative width makes StretchBlt mirror the picture, so the profile faces the same way
        // as the panel.
        const int f = AnteriorToLeft() ? d : -d;
        stretch(female ? clychwvw::kFemaleProfileBitmap : clychwvw::kMaleProfileBitmap,
                Trunc(1.5 * f + ox + 10), yTop - d / 4, f, -d);
    }
    stretch(female ? clychwvw::kFemaleFrontBitmap : clychwvw::kMaleFrontBitmap, frontalOrigin.x + d,
            yTop - d / 4, d, -d);
    {
        // The height passed here is positive, so this picture extends upward from its y, unlike
        // the other two.
        const TPoint o = HorizontalChannel->Origin();
        stretch(female ? clychwvw::kFemaleTopBitmap : clychwvw::kMaleTopBitmap,
                Trunc(1.5 * d + o.x), o.y - d / 4, d, d);
    }
    dc.SetStretchBltMode(oldStretch);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
}

void TChewingMotionGraph::Show(OWL::TDC& dc) {
    const bool printing = IsPrinterDC(dc);
    const TColor oldBack = dc.SetBkColor(printing ? TColor::White : BackgroundClr);
    const TColor oldText = dc.SetTextColor(printing ? CheckColor(GridClr) : GridClr);
    // Comes first, as it would wipe out whatever is already drawn. The paths are not drawn here;
    // DrawData adds them on top.
    Erase(dc);

    OWL::TFont bold(FontName(), FontSize(), 0, 0, 0, 700);
    dc.SelectObject(bold);
    RawDataFile* data = Doc ? Doc->GetData() : nullptr;
    const char* description = data ? data->Description() : nullptr;
    const std::string shown = description ? description : "";
    // The text sits on the lower edge, its top one text height up. An empty description is
    // measured as a blank.
    dc.TextOut(0, dc.GetTextExtent(shown.empty() ? std::string(" ") : shown).cy, shown);

    DrawLabels(dc);
    for (TXYMotionChannel* channel :
         {SagittalChannel, FrontalChannel, HorizontalChannel, VelocityChannel}) {
        if (channel) {
            channel->DisplayLabels(dc);
        }
    }
    // Devices that cannot transfer bitmaps get the graph without faces. The faces come before the
    // grid so that its lines stay visible over them.
    if (FacesOn() && (dc.GetDeviceCaps(RASTERCAPS) & RC_BITBLT)) {
        DrawFaces(dc);
    }
    if (GridOn) {
        DrawGrid(dc);
    }
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);
    dc.RestoreFont();
}
