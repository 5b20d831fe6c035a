/*
 * Lays out and draws four plots of one averaged chewing cycle (velocity, frontal, sagittal,
 * horizontal) over a normal pattern. The constructor fits the plots into square cells, derives
 * their scales from the recording's gains and builds the standard deviation bands. Show paints the
 * background layer of faces, range bar, bands, grid and labels; DrawData then adds the patient's
 * curve, the guide lines and the normal curve. ReadPattern guards the document's curves for the
 * drawing steps, and EnsureBands rebuilds the bands when the patient's opening changes. For a slow
 * drawing, DrawData plots the first normal point and ContinueData adds the rest as time passes.
 */
#include "views/mastication/ACPGraph.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "docview/GraphArtwork.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "views/mastication/FiniteValues.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/ValueText.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using OWL::TColor;
using OWL::TPoint;

namespace {

const TColor kMagenta(255, 0, 255);
const TColor kRangeRed(255, 0, 0);
const TColor kRangeGreen(0, 255, 0);
// On paper the two halves differ in grey as well as in hatch direction. On the screen
// DrawNormalACPSDs gives both halves one colour, and the hatch direction alone tells them apart.
const TColor kPaperOpeningBand(210, 210, 210);
const TColor kPaperClosingBand(230, 230, 230);

using chewvalues::Trunc;

// Returns 0 for a zero, infinite or NaN denominator. A scale built on a missing gain thus becomes
// 0 and its points fall on the plot's origin, instead of infinite values reaching the conversion
// to pixels.
double Ratio(double numerator, double denominator) {
    return denominator != 0.0 && std::isfinite(denominator) ? numerator / denominator : 0.0;
}

// The constructor needs text heights before it has any device context to draw on, so the text is
// measured on the screen. A blank stands in for empty text so that there is a character to
// measure.
int ScreenTextHeight(const std::string& text) {
    OWL::TScreenDC screen;
    return screen.GetTextExtent(text.empty() ? std::string(" ") : text).cy;
}

// The text comes from this module's own string resources, not from those of the main program.
std::string LibraryString(UINT id) {
    return clychwvw::Module().LoadString(id);
}

// The curves one drawing reads, gathered after checking that they exist
// and are long enough; N is the normal pattern's point count.
struct PatternView {
    // The pointers are borrowed from the document and stay in a local PatternView, so a drawing
    // step reads them afresh. They must not be kept beyond one drawing, since the document can
    // compute its pattern again.
    const TCycleStats* Vertical = nullptr;
    const TCycleStats* AntPost = nullptr;
    const TCycleStats* Lateral = nullptr;
    const TCycleStats* Velocity = nullptr;
    const TCycleStats* NormalVertical = nullptr;
    const TCycleStats* NormalAntPost = nullptr;
    const TCycleStats* NormalLateral = nullptr;
    const TCycleStats* NormalVelocity = nullptr;
    const TCycleStats* TCPVertical = nullptr;
    const TCycleStats* TCPAntPost = nullptr;
    const TCycleStats* TCPLateral = nullptr;
    int N = 0;
    double r = 1.0; // the patient's largest vertical mean over the normal one
    double m = 1.0; // +1 for left-side chewing, -1 for right
    double k = 0.0; // band half-width in SDs
};

// Fills p and returns true when all eleven curves exist and are long enough to be indexed up to N
// - 1. On false, p may be partly filled and must not be used. Callers that ignore the result rely
// on an earlier EnsureBands having succeeded.
bool ReadPattern(const TMasticationDocument* doc, PatternView& p) {
    if (!doc || !doc->HasACP() || !doc->HasNormalPattern() || !doc->GetNormalTCP()) {
        return false;
    }
    p.Vertical = doc->ACPVertical();
    p.AntPost = doc->ACPAntPost();
    p.Lateral = doc->ACPLateral();
    p.Velocity = doc->ACPVelocity();
    p.NormalVertical = doc->NormalVertical();
    p.NormalAntPost = doc->NormalAntPost();
    p.NormalLateral = doc->NormalLateral();
    p.NormalVelocity = doc->NormalVelocity();
    p.TCPVertical = doc->NormalTCPVertical();
    p.TCPAntPost = doc->NormalTCPAntPost();
    p.TCPLateral = doc->NormalTCPLateral();
    const TCycleStats* all[] = {p.Vertical,      p.AntPost,        p.Lateral,
                                p.Velocity,      p.NormalVertical, p.NormalAntPost,
                                p.NormalLateral, p.NormalVelocity, p.TCPVertical,
                                p.TCPAntPost,    p.TCPLateral};
    // The null check has to cover the whole list before the first NumberOfPoints call below
    // dereferences a curve.
    for (const TCycleStats* curve : all) {
        if (!curve) {
            return false;
        }
    }
    // N comes from the normal vertical curve and serves as the common index range. A patient curve
    // may have more points than N, but not fewer; the terminal position curves are read at index
    // 0, so one point is enough for them.
    p.N = p.NormalVertical->NumberOfPoints();
    // The normal pattern needs both halves and point 20 (the velocity's
    // return to the axis); every curve at least N points.
    if (p.N < 2 || p.NormalAntPost->NumberOfPoints() < p.N ||
        p.NormalLateral->NumberOfPoints() < p.N || p.NormalVelocity->NumberOfPoints() < p.N ||
        p.Vertical->NumberOfPoints() < p.N || p.AntPost->NumberOfPoints() < p.N ||
        p.Lateral->NumberOfPoints() < p.N || p.Velocity->NumberOfPoints() < p.N ||
        p.TCPVertical->NumberOfPoints() < 1 || p.TCPAntPost->NumberOfPoints() < 1 ||
        p.TCPLateral->NumberOfPoints() < 1) {
        return false;
    }
    const double normalMax = p.NormalVertical->Maximum();
    // Written as a negation so that a NaN maximum is refused together with zero and negative ones.
    // This keeps the division below valid.
    if (!(normalMax > 0.0) || !std::isfinite(p.Vertical->Maximum())) {
        return false;
    }
    // The normal pattern is stretched to the patient's opening, so that shapes are compared and
    // not sizes. With a patient maximum of 18 and a normal maximum of 15, r is 1.2, and the normal
    // means and deviations are drawn 1.2 times as large.
    p.r = p.Vertical->Maximum() / normalMax;
    p.m = doc->LeftSide() ? 1.0 : -1.0;
    p.k = doc->StandardDeviationLimit();
    return true;
}

// The region takes over the handle and deletes it. WINDING keeps parts of the band that its
// outline circles twice inside the region, and it matches the fill mode in DrawNormalACPSDs, so
// the tested area agrees with the painted one.
std::unique_ptr<OWL::TRegion> PolygonRegion(const std::vector<TPoint>& points) {
    std::vector<POINT> raw(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        raw[i] = POINT{points[i].x, points[i].y};
    }
    HRGN handle = CreatePolygonRgn(raw.data(), static_cast<int>(raw.size()), WINDING);
    return std::make_unique<OWL::TRegion>(handle, OWL::AutoDelete);
}

} // namespace

// ---- Construction ------------------------------------------------------------------------

TACPGraph::TACPGraph(TMasticationDocument* doc, int xPosition, int yPosition, int /*xOrigin*/,
                     int yOrigin, int xEnd, int yEnd, double* scales, TColor* colours,
                     double scaleFactor, int units)
    : TMasticationXYGraph(xPosition, yPosition, 0, yOrigin, xEnd, yEnd, scales, scaleFactor, units),
      Doc(doc), OpeningColor(colours[24]), ClosingColor(colours[25]) {
    // The cell is the largest square that fits three times across and twice up. With xEnd 900,
    // yEnd 700 and yOrigin 0, s is min(300, 350) = 300. The clamp to 0 covers a window too small
    // for any plot.
    const int W = xEnd;
    const int H = yEnd - yOrigin;
    const int s = std::max(0, std::min(W / 3, H / 2));
    Cell = s;
    const double dir = AnteriorToLeft() ? 1.0 : -1.0;

    // The recording's gains of the three jaw-tracking channels. A missing
    // channel leaves its plot without scale (everything at its origin).
    RawDataFile* data = Doc ? Doc->GetData() : nullptr;
    // A slot of -1 means that the channel is absent. It leads to a gain and a scale of 0 further
    // down, so the constructor needs no separate path for recordings without jaw tracking.
    int V = -1;
    int AP = -1;
    int L = -1;
    double gV = 0.0;
    double gAP = 0.0;
    double gL = 0.0;
    double velocityGain = 0.0;
    if (data) {
        V = data->GetChannelOrder(1);
        AP = data->GetChannelOrder(0);
        L = data->GetChannelOrder(3);
        // The gain is multiplied up to the full span of the stored sample width: a data width of
        // 12 gives 4096 * 80 = 327680. The velocity gain has its own factor, as it does not belong
        // to a channel slot.
        const double range = std::ldexp(1.0, data->DataWidth()) * 80.0;
        gV = V >= 0 ? data->gain_as_float(V) * range : 0.0;
        gAP = AP >= 0 ? data->gain_as_float(AP) * range : 0.0;
        gL = L >= 0 ? data->gain_as_float(L) * range : 0.0;
        velocityGain = data->VelocityGain() * 8.0;
    }
    auto scale = [this](int slot) { return slot >= 0 ? Scale(slot) : 0.0; };
    const double sf = ScaleFactor;
    // Device y grows upward here, so the negative numerator makes a larger opening run down from
    // the origin. The velocity, frontal and sagittal plots share this scale, which puts equal
    // depths at equal heights across the row.
    const double yScale = scale(V) * sf * Ratio(-s, gV);
    const double velocityX = scale(V) * sf * Ratio(s, velocityGain);
    const double lateralX = scale(L) * sf * Ratio(s, gL);
    // dir turns the sagittal x axis round with the side on which anterior is shown. The horizontal
    // plot puts the same channel on its y axis, where no mirroring applies, so horizontalY leaves
    // dir out.
    const double sagittalX = scale(AP) * dir * sf * Ratio(s, gAP);
    const double horizontalY = scale(AP) * sf * Ratio(s, gAP);

    // The origins of the three upper plots lie a quarter cell below the top, which leaves room for
    // the labels. With yEnd 700 and s 300, top is 625.
    const int top = yEnd - s / 4;
    const int labelY = yEnd - 1;
    const TPoint size(s, s);
    auto channel = [&](short number, TPoint origin, TPoint label, UINT text, int colour, double x,
                       double y) {
        const std::string name = LibraryString(text);
        const TPoint extent(origin.x + size.x, origin.y + size.y);
        return std::make_unique<TDataChannel>(number, origin, extent, label, name.c_str(),
                                              colours[colour], x, y, false, Centered);
    };
    const TPoint velocityOrigin(s / 2, top);
    VelocityChannel = channel(17, velocityOrigin, TPoint(s / 2, labelY),
                              clychwvw::IDS_ACP_VELOCITY_LABEL, 16, velocityX, yScale);
    FrontalChannel = channel(17, TPoint(s / 2 + s, top), TPoint(s / 2 + s, labelY),
                             clychwvw::IDS_ACP_FRONTAL_LABEL, 17, lateralX, yScale);
    // The origin is moved a quarter cell off the cell's centre, against the direction dir. With s
    // 300 the centre is 750; dir 1 gives an origin at 675 and a label at 690, dir -1 gives 825 and
    // 810.
    const double sagittalCentre = s / 2 + 2 * s;
    SagittalChannel = channel(18, TPoint(Trunc(sagittalCentre - s * dir * 0.25), top),
                              TPoint(Trunc(sagittalCentre - s * dir * 0.2), labelY),
                              AnteriorToLeft() ? clychwvw::IDS_ACP_SAGITTAL_LABEL
                                               : clychwvw::IDS_ACP_SAGITTAL_MIRRORED_LABEL,
                              18, sagittalX, yScale);
    const std::string horizontalName = LibraryString(clychwvw::IDS_ACP_HORIZONTAL_LABEL);
    const int labelHeight = ScreenTextHeight(horizontalName);
    // The plot sits two cells below the upper row, in the frontal plot's column, so both share the
    // lateral axis. The lower limit s / 4 keeps the origin inside the window when the height is
    // tight: 700 - 75 - 600 = 25 is raised to 75.
    const TPoint horizontalOrigin(s / 2 + s, std::max(yEnd - s / 4 - 2 * s, s / 4));
    HorizontalChannel =
        channel(19, horizontalOrigin,
                TPoint(s / 2 + s, std::max(horizontalOrigin.y - labelHeight, labelHeight)),
                clychwvw::IDS_ACP_HORIZONTAL_LABEL, 19, lateralX, horizontalY);

    // The legend: a line and a word for each half.
    const std::string open = LibraryString(clychwvw::IDS_ACP_OPEN);
    const std::string close = LibraryString(clychwvw::IDS_ACP_CLOSE);
    const int cy = ScreenTextHeight(open);
    // The second legend entry lies one text height below the first. The words are raised by a
    // third of that height so that they centre roughly on their lines.
    AddSymbol(new TGraphArrow(15, s / 2, 25, s / 2, OpeningColor, false, false));
    AddSymbol(new TGraphLabel(30, s / 2 + cy / 3, GridClr, open.c_str()));
    AddSymbol(new TGraphArrow(15, s / 2 - cy, 25, s / 2 - cy, ClosingColor, false, false));
    AddSymbol(new TGraphLabel(30, s / 2 - cy + cy / 3, GridClr, close.c_str()));

    // This has to come last, because the band outlines are computed in pixels from the origins and
    // scales of the four channels created above.
    BuildBands();
}

TACPGraph::~TACPGraph() {
    // The regions first, then the channels, then the base.
    FrontalOpeningBand.reset();
    SagittalOpeningBand.reset();
    HorizontalOpeningBand.reset();
    FrontalClosingBand.reset();
    SagittalClosingBand.reset();
    HorizontalClosingBand.reset();
    VelocityOpeningBand.reset();
    VelocityClosingBand.reset();
    SagittalChannel.reset();
    HorizontalChannel.reset();
    FrontalChannel.reset();
    VelocityChannel.reset();
}

// Runs the same check as the drawing steps and discards the values, so a true answer means that
// those steps will find their curves at this moment.
bool TACPGraph::CanDrawPattern() const {
    PatternView p;
    return ReadPattern(Doc, p);
}

// Computes the outline of the normal mean plus and minus k deviations for both halves of the cycle
// in the four plots. The outlines are kept twice: as polygons for painting and as regions for the
// inside tests in DrawPatient. Without a readable pattern it returns early and leaves any earlier
// bands as they were.
void TACPGraph::BuildBands() {
    PatternView p;
    if (!ReadPattern(Doc, p)) {
        return;
    }
    // Remembered so that EnsureBands can tell when the patient's opening has changed and these
    // pixel outlines no longer fit.
    BandRatio = p.r;
    const int N = p.N;
    const double r = p.r;
    const double m = p.m;
    const double k = p.k;
    const double frontalX = FrontalChannel->HorizontalScale();
    const double frontalY = FrontalChannel->VerticalScale();
    const double sagittalX = SagittalChannel->HorizontalScale();
    const double horizontalY = HorizontalChannel->VerticalScale();
    const double velocityX = VelocityChannel->HorizontalScale();
    const TPoint fo = FrontalChannel->Origin();
    const TPoint so = SagittalChannel->Origin();
    const TPoint ho = HorizontalChannel->Origin();
    const TPoint vo = VelocityChannel->Origin();

    // The band points of one normal value set; sign -1 the inner edge, +1 the outer.
    struct Values {
        double V, A, a, L, l, Q, q;
    };
    // Turns point i into pixel offsets from a plot's origin. Capital letters hold means, small
    // ones the band's half-width. Without a velocity curve, Q and q stay 0.
    auto point = [&](const TCycleStats& vertical, const TCycleStats& antPost,
                     const TCycleStats& lateral, const TCycleStats* velocity, int i) {
        Values v{};
        v.V = vertical.Mean(i) * r * frontalY;
        v.A = antPost.Mean(i) * r * sagittalX;
        v.a = k * antPost.SD(i) * r * sagittalX;
        v.L = lateral.Mean(i) * r * frontalX;
        v.l = k * lateral.SD(i) * r * frontalX;
        if (velocity) {
            v.Q = velocity->Mean(i) * r * velocityX;
            v.q = k * velocity->SD(i) * r * velocityX;
        }
        // The horizontal plot's anteroposterior value in its own y scale.
        v.a = std::fabs(v.a);
        // A mirrored axis has a negative scale, which would make the half-width negative and swap
        // the two edges. Taking the absolute value keeps sign -1 on the smaller offset before the
        // chewing side is applied.
        v.l = std::fabs(v.l);
        v.q = std::fabs(v.q);
        return v;
    };
    // The terminal position is a single point, read at index 0. It joins the two edges of a band
    // at the end where the cycle starts and finishes.
    const Values T = point(*p.TCPVertical, *p.TCPAntPost, *p.TCPLateral, nullptr, 0);
    const double tAntPostH = p.TCPAntPost->Mean(0) * r * horizontalY;

    struct Plot {
        std::vector<TPoint> Opening;
        std::vector<TPoint> Closing;
    };
    Plot frontal;
    Plot sagittal;
    Plot horizontal;
    Plot velocity;
    // m mirrors the finished edge, mean and deviation together. With L 40 and l 10 the edges lie
    // at 30 and 50 for m = 1, and at -30 and -50 for m = -1.
    auto frontalPoint = [&](const Values& v, double sign) {
        return TPoint(fo.x + Trunc(m * (v.L + sign * v.l)), fo.y + Trunc(v.V));
    };
    auto sagittalPoint = [&](const Values& v, double sign) {
        return TPoint(so.x + Trunc(v.A + sign * v.a), so.y + Trunc(v.V));
    };
    auto horizontalPoint = [&](const Values& v, double sign, double antPost) {
        return TPoint(ho.x + Trunc(m * (v.L + sign * v.l)), ho.y + Trunc(antPost));
    };
    auto velocityPoint = [&](const Values& v, double sign) {
        return TPoint(vo.x + Trunc(v.Q + sign * v.q), vo.y + Trunc(v.V));
    };
    auto at = [&](int i) {
        return point(*p.NormalVertical, *p.NormalAntPost, *p.NormalLateral, p.NormalVelocity, i);
    };
    auto horizontalAntPost = [&](int i) { return p.NormalAntPost->Mean(i) * r * horizontalY; };

    // Opening: T, the inner edge 0 .. N/2, the outer edge N/2 .. 0.
    frontal.Opening.push_back(frontalPoint(T, 1));
    sagittal.Opening.push_back(sagittalPoint(T, 1));
    horizontal.Opening.push_back(horizontalPoint(T, 1, tAntPostH));
    // The velocity outline starts at the plot's origin, not at the terminal position's height as
    // the other three do.
    velocity.Opening.push_back(vo);
    // Going out along one edge and back along the other gives a closed outline without crossing
    // from edge to edge midway. With N = 20, i runs 0 to 10 and then 10 to 0, so the opening
    // outline has 1 + 11 + 11 = 23 points.
    for (int i = 0; i <= N / 2; ++i) {
        const Values v = at(i);
        frontal.Opening.push_back(frontalPoint(v, -1));
        sagittal.Opening.push_back(sagittalPoint(v, -1));
        horizontal.Opening.push_back(horizontalPoint(v, -1, horizontalAntPost(i)));
        velocity.Opening.push_back(velocityPoint(v, -1));
    }
    for (int i = N / 2; i >= 0; --i) {
        const Values v = at(i);
        frontal.Opening.push_back(frontalPoint(v, 1));
        sagittal.Opening.push_back(sagittalPoint(v, 1));
        horizontal.Opening.push_back(horizontalPoint(v, 1, horizontalAntPost(i)));
        velocity.Opening.push_back(velocityPoint(v, 1));
    }
    // Closing: the inner edge N-1 .. N/2, the outer edge N/2 .. N-1, then T.
    for (int i = N - 1; i >= N / 2; --i) {
        const Values v = at(i);
        frontal.Closing.push_back(frontalPoint(v, -1));
        sagittal.Closing.push_back(sagittalPoint(v, -1));
        horizontal.Closing.push_back(horizontalPoint(v, -1, horizontalAntPost(i)));
        velocity.Closing.push_back(velocityPoint(v, -1));
    }
    for (int i = N / 2; i <= N - 1; ++i) {
        const Values v = at(i);
        frontal.Closing.push_back(frontalPoint(v, 1));
        sagittal.Closing.push_back(sagittalPoint(v, 1));
        horizontal.Closing.push_back(horizontalPoint(v, 1, horizontalAntPost(i)));
        velocity.Closing.push_back(velocityPoint(v, 1));
    }
    frontal.Closing.push_back(frontalPoint(T, 1));
    sagittal.Closing.push_back(sagittalPoint(T, 1));
    horizontal.Closing.push_back(horizontalPoint(T, 1, tAntPostH));
    velocity.Closing.push_back(vo);

    // The order is a contract with DrawNormalACPSDs: entries 0 to 3 are the opening half and 4 to
    // 7 the closing half, each in the order frontal, sagittal, horizontal, velocity.
    BandPolygons[0] = frontal.Opening;
    BandPolygons[1] = sagittal.Opening;
    BandPolygons[2] = horizontal.Opening;
    BandPolygons[3] = velocity.Opening;
    BandPolygons[4] = frontal.Closing;
    BandPolygons[5] = sagittal.Closing;
    BandPolygons[6] = horizontal.Closing;
    BandPolygons[7] = velocity.Closing;
    FrontalOpeningBand = PolygonRegion(frontal.Opening);
    SagittalOpeningBand = PolygonRegion(sagittal.Opening);
    HorizontalOpeningBand = PolygonRegion(horizontal.Opening);
    VelocityOpeningBand = PolygonRegion(velocity.Opening);
    FrontalClosingBand = PolygonRegion(frontal.Closing);
    SagittalClosingBand = PolygonRegion(sagittal.Closing);
    HorizontalClosingBand = PolygonRegion(horizontal.Closing);
    VelocityClosingBand = PolygonRegion(velocity.Closing);
}

// Returns true when the pattern is readable and the bands exist. DrawData depends on this before
// it calls steps that dereference the band regions without a test of their own.
bool TACPGraph::EnsureBands() {
    PatternView p;
    if (!ReadPattern(Doc, p)) {
        return false;
    }
    // A pattern computed again since the bands were built may open more
    // or less: the normal pattern follows it.
    if (!FrontalOpeningBand || p.r != BandRatio) {
        BuildBands();
    }
    return FrontalOpeningBand != nullptr;
}

// ---- Channels ----------------------------------------------------------------------------

void TACPGraph::InitializeData(OWL::TDC& dc, bool /*recalculate*/) {
    SagittalChannel->StartDisplay(dc);
    HorizontalChannel->StartDisplay(dc);
    FrontalChannel->StartDisplay(dc);
    VelocityChannel->StartDisplay(dc);
}

// Walks the line from a to b one pixel at a time and returns the first pixel whose inside state
// differs from that of a. If the state doesn't change, or the points coincide, it returns b, so a
// caller gets a usable end point in either case.
TPoint TACPGraph::FindBandCrossing(TPoint a, TPoint b, const OWL::TRegion& region) {
    // Taking the longer side as the step count makes that coordinate advance by exactly one pixel.
    // From (0, 0) to (4, 2), n is 4 and the steps are 1 and 0.5, which visits (1, 1), (2, 1), (3,
    // 2) and (4, 2).
    const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    if (n == 0) {
        return b;
    }
    const bool startInside = region.Contains(a);
    const double dx = static_cast<double>(b.x - a.x) / n;
    const double dy = static_cast<double>(b.y - a.y) / n;
    double x = a.x;
    double y = a.y;
    for (int i = 0; i < n; ++i) {
        x += dx;
        y += dy;
        const TPoint here(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        if (region.Contains(here) != startInside) {
            return here;
        }
    }
    return b;
}

// ---- Show --------------------------------------------------------------------------------

void TACPGraph::DrawFaces(OWL::TDC& dc) {
    const bool printing = IsPrinterDC(dc);
    const TPoint fo = FrontalChannel->Origin();
    const TPoint fe = FrontalChannel->Extent();
    const int f = std::min((fe.x - fo.x) / 4, (fe.y - fo.y) / 4);
    if (f <= 0) {
        return;
    }
    const bool female = FemalePatient();
    dc.SetStretchBltMode(HALFTONE);
    const DWORD rop = printing ? clydocvw::kPaperFaceRop : MERGECOPY;
    const TColor oldBack = dc.SetBkColor(printing ? TColor::White : BackgroundClr);
    const TColor oldText = dc.SetTextColor(printing ? CheckColor(GetGridColor()) : GetGridColor());
    auto stretch = [&](UINT id, int x, int y, int width) {
        OWL::TBitmap bitmap(clychwvw::Module(), id);
        if (!bitmap.IsValid() || bitmap.Width() == 0) {
            return;
        }
        // Drawn downward from its top.
        const int height =
            -Trunc(static_cast<double>(std::abs(width)) * bitmap.Height() / bitmap.Width());
        OWL::TMemoryDC memory(dc);
        memory.SelectObject(bitmap);
        dc.StretchBlt(x, y, width, height, memory, 0, 0, bitmap.Width(), bitmap.Height(), rop);
        // The bitmap has to leave the memory context before it is destroyed, since a GDI object
        // should not be deleted while it is selected.
        memory.RestoreBitmap();
    };
    const TPoint so = SagittalChannel->Origin();
    // A negative width makes StretchBlt mirror the picture and extend it to the left of its x
    // position. The profile thus faces the way the sagittal axis runs, and its offset from the
    // origin changes sides with it.
    const int w = AnteriorToLeft() ? f : -f;
    stretch(female ? clychwvw::kFemaleProfileBitmap : clychwvw::kMaleProfileBitmap,
            so.x + Trunc(1.5 * w) + 10, GraphHeight - f / 4, w);
    stretch(female ? clychwvw::kFemaleFrontBitmap : clychwvw::kMaleFrontBitmap, fo.x + f,
            GraphHeight - f / 4, f);
    const TPoint ho = HorizontalChannel->Origin();
    stretch(female ? clychwvw::kFemaleTopBitmap : clychwvw::kMaleTopBitmap, ho.x + Trunc(1.5 * f),
            ho.y + Trunc(0.75 * f), f);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
}

// Marks the normal range of the maximum opening on the sagittal y axis. The normal values are used
// without r on purpose of the comparison: r would raise the normal maximum to the patient's own,
// and a small opening could no longer show as short.
void TACPGraph::DrawOpeningRangeBar(OWL::TDC& dc) {
    PatternView p;
    if (!ReadPattern(Doc, p)) {
        return;
    }
    const int j = p.N / 2;
    const double nv = p.NormalVertical->Mean(j);
    const double h = p.k * p.NormalVertical->SD(j);
    // With a normal mean of 16, k = 1.5 and an SD of 2, h is 3: an opening below 13 turns the bar
    // red. A larger opening than the range still counts as green.
    const bool short_ = p.Vertical->Mean(j) < nv - h;
    OWL::TPen pen(short_ ? kRangeRed : kRangeGreen, 7, PS_SOLID);
    dc.SelectObject(pen);
    dc.MoveTo(SagittalChannel->CalcDisplayPoint(0, nv + h));
    dc.LineTo(SagittalChannel->CalcDisplayPoint(0, nv - h));
    dc.RestorePen();
}

// Paints everything except the curves. The order matters: Erase comes first, the faces go under
// the bar and bands, and the grid and labels come last so that they stay readable. Without a
// usable pattern, the bar, bands and grid drop out while labels and description remain.
void TACPGraph::Show(OWL::TDC& dc) {
    const bool printing = IsPrinterDC(dc);
    const TColor oldText = dc.GetTextColor();
    const TColor oldBack = dc.GetBkColor();
    const TColor background = printing ? TColor::White : BackgroundClr;
    dc.SetTextColor(printing ? CheckColor(GridClr) : GridClr);
    dc.SetBkColor(background);
    Erase(dc);

    // The faces are bitmaps, so devices that can't transfer bitmaps, such as some plotters, are
    // left without them.
    if (FacesOn() && (dc.GetDeviceCaps(RASTERCAPS) & RC_BITBLT)) {
        DrawFaces(dc);
    }
    if (EnsureBands()) {
        DrawOpeningRangeBar(dc);
        DrawNormalACPSDs(dc);
    }
    if (GridOn) {
        DrawGrid(dc);
    }

    OWL::TFont bold(FontName(), FontSize(), 0, 0, 0, 700);
    dc.SelectObject(bold);
    DrawLabels(dc);
    for (TDataChannel* c : {VelocityChannel.get(), FrontalChannel.get(), SagittalChannel.get(),
                            HorizontalChannel.get()}) {
        c->DisplayLabels(dc);
    }

    // Both the document's data and its description may be missing, in which case the description
    // line is blank. Its y position is one text height above the lower edge, because text hangs
    // down from the given point.
    RawDataFile* data = Doc ? Doc->GetData() : nullptr;
    const char* description = data ? data->Description() : nullptr;
    const std::string shown = description ? description : "";
    dc.SetTextColor(printing ? CheckColor(LabelClr) : LabelClr);
    dc.TextOut(0, dc.GetTextExtent(shown.empty() ? std::string(" ") : shown).cy, shown);

    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);
    dc.RestoreFont();
}

// ---- Grid --------------------------------------------------------------------------------

void TACPGraph::DrawGrid(OWL::TDC& dc) {
    PatternView p;
    if (!ReadPattern(Doc, p)) {
        return;
    }
    const bool printing = IsPrinterDC(dc);
    OWL::TFont font(FontName(), std::abs(FontSize()) - 4, 0, 0, 0, 400);
    dc.SelectObject(font);
    const TColor oldText = dc.SetTextColor(printing ? CheckColor(LabelClr) : LabelClr);
    OWL::TPen pen(printing ? TColor::Black : GridClr, 1, PS_SOLID);
    OWL::TBrush brush(GridClr);
    dc.SelectObject(pen);
    dc.SelectObject(brush);

    constexpr int t = 4;
    const int n = p.Vertical->NumberOfPoints();
    // The axes reach one unit past the turning point: an opening of 17.3 gives a depth of 18.3.
    // The horizontal plot's depth may be negative, and then its axis runs the other way. Depths
    // smaller than 5 in size become +5, so a turning point of -2.4 gives -1.4 and then 5.
    const double D = p.Vertical->Mean(n / 2) + 1.0;
    double Dh = p.AntPost->Mean(n / 2) + 1.0;
    if (std::fabs(Dh) < 5.0) {
        Dh = 5.0;
    }
    const bool left = Doc->LeftSide();
    // The deepest label sets the width reserved for labels left of the axis. They are written on
    // the left for left-side chewing and on the right otherwise.
    const std::string depthText = std::to_string(Trunc(D));
    const int leftLabelWidth = dc.GetTextExtent(depthText).cx;

    // The y axis: a line from the origin to `depth`, ticks every 0.2 units.
    auto yAxis = [&](TDataChannel* c, double depth) {
        if (!c) {
            return;
        }
        const TPoint o = c->Origin();
        dc.MoveTo(o);
        dc.LineTo(c->CalcDisplayPoint(0, depth));
        const double step = 0.2 * Units;
        // A step of zero would leave the loop below standing at the same value, so the axis is
        // then drawn without ticks. The same test refuses a NaN step.
        if (!(step > 0.0)) {
            return;
        }
        const double sign = depth < 0 ? -1.0 : 1.0;
        int k = 0;
        // The small tolerance keeps a last tick that repeated addition has pushed just past the
        // end. Each fifth tick is long and labelled: with Units 5 the step is 1 and the labels
        // fall at 5, 10, 15. The origin gets a short tick and no label.
        for (double value = 0.0; value <= std::fabs(depth) + 1e-9; value += step, ++k) {
            const TPoint at = c->CalcDisplayPoint(0, sign * value);
            const bool longTick = k % 5 == 0 && k != 0;
            if (longTick) {
                dc.MoveTo(at.x - t, at.y);
                dc.LineTo(at.x + t + 1, at.y);
                const std::string label = std::to_string(Trunc(std::fabs(sign * value)));
                const int height = dc.GetTextExtent(label).cy;
                const int x = left ? o.x - 6 - leftLabelWidth : o.x + 6;
                dc.TextOut(x, at.y + height / 2, label);
            } else {
                dc.MoveTo(at.x - 1, at.y);
                dc.LineTo(at.x + 2, at.y);
            }
            if (k > 10000) {
                break;
            }
        }
    };
    yAxis(VelocityChannel.get(), D);
    yAxis(FrontalChannel.get(), D);
    yAxis(SagittalChannel.get(), D);
    yAxis(HorizontalChannel.get(), Dh);

    // The x axis: from 2a to 2b (over the scale factor), ticks from f by
    // `step`, labels above or below.
    const double sf = ScaleFactor > 0.0 ? ScaleFactor : 1.0;
    auto xAxis = [&](TDataChannel* c, double a, double b, double f, double step, bool velocity,
                     bool above, bool allLong) {
        if (!c || !(step > 0.0)) {
            return;
        }
        const TPoint o = c->Origin();
        // The axis shrinks in data units as the scale factor grows, so its length in pixels stays
        // the same. With a = -10 the axis starts at -20 for a factor of 1 and at -10 for a factor
        // of 2.
        const double from = 2 * a / sf;
        const double to = 2 * b / sf;
        const TPoint start = c->CalcDisplayPoint(from, 0);
        const TPoint end = c->CalcDisplayPoint(to, 0);
        dc.MoveTo(start.x, o.y);
        dc.LineTo(end.x, o.y);
        const int leftEnd = std::min(start.x, end.x);
        bool longTick = true;
        int guard = 0;
        for (double value = f; value <= to + 1e-9 && guard < 10000; value += step, ++guard) {
            const TPoint at = c->CalcDisplayPoint(value, 0);
            // Ticks can start before the axis does once the scale factor exceeds 2. They are
            // passed over without switching longTick, so the first tick drawn is a long one with a
            // label.
            if (at.x < leftEnd) {
                continue;
            }
            if (longTick || allLong) {
                dc.MoveTo(at.x, o.y - t);
                dc.LineTo(at.x, o.y + t);
                // Velocity labels are rounded to whole numbers, so 87.5 shows as 88. The other
                // axes print their half steps as they are, such as 2.5.
                const std::string label = velocity ? std::to_string(Trunc(std::fabs(value) + 0.5))
                                                   : FormatText("%g", std::fabs(value));
                const OWL::TSize extent = dc.GetTextExtent(label);
                const int y = above ? o.y + 4 + extent.cy : o.y - 5;
                dc.TextOut(at.x - extent.cx / 2, y, label);
            } else {
                dc.MoveTo(at.x, o.y - 2);
                dc.LineTo(at.x, o.y + 1);
            }
            longTick = !longTick;
        }
    };
    const double u = Units;
    // Here the first tick and the step are divided by the scale factor too, so the velocity ticks
    // keep their pixel spacing. At a factor of 1 they run from -350 by 87.5, at a factor of 2 from
    // -175 by 43.75. The other axes keep fixed data steps.
    xAxis(VelocityChannel.get(), -175, 175, 2 * -175 / sf, 87.5 / sf, true, true, false);
    xAxis(FrontalChannel.get(), -u, u, -u, u / 2, false, true, false);
    xAxis(SagittalChannel.get(), -u, 2 * u, -u, u / 2, false, true, ScaleFactor >= 3);
    xAxis(HorizontalChannel.get(), -u, u, -u, u / 2, false, false, false);

    dc.SetTextColor(oldText);
    dc.RestorePen();
    dc.RestoreBrush();
    dc.RestoreFont();
}

// ---- SD bands ----------------------------------------------------------------------------

void TACPGraph::DrawNormalACPSDs(OWL::TDC& dc) {
    if (SDMode == 0 || !EnsureBands()) {
        return;
    }
    InitializeData(dc, true);
    TColor opening;
    TColor closing;
    if (IsPrinterDC(dc)) {
        opening = kPaperOpeningBand;
        closing = kPaperClosingBand;
    } else {
        const TColor b = GetBackgroundColor();
        // Moves a colour component 30 percent of the way to its inverse, for a faint contrast on
        // any dark or light background: 0 becomes 76 and 255 becomes 178. Near the middle there is
        // hardly any change, as 128 becomes 127.
        auto toward = [](int c) { return Trunc(c + 0.3 * ((255 - c) - c)); };
        opening = TColor(toward(b.Red()), toward(b.Green()), toward(b.Blue()));
        closing = opening;
    }
    OWL::TBrush openingBrush(opening, HS_FDIAGONAL);
    OWL::TBrush closingBrush(closing, HS_BDIAGONAL);
    // The hatch is combined with what is already there by XOR, so faces and bar show through.
    // Painting the same polygon a second time on the same surface would erase it. The transparent
    // mode leaves the gaps between hatch lines untouched.
    const int oldRop = dc.SetROP2(R2_XORPEN);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.SelectStockObject(NULL_PEN);
    auto fill = [&](const std::vector<TPoint>& polygon, const OWL::TBrush& brush) {
        if (polygon.size() < 3) {
            return;
        }
        dc.SelectObject(brush);
        dc.SetPolyFillMode(WINDING);
        dc.Polygon(polygon.data(), static_cast<int>(polygon.size()));
    };
    if (SDMode != 2) {
        for (int i = 0; i < 4; ++i) {
            fill(BandPolygons[i], openingBrush);
        }
    }
    if (SDMode != 1) {
        for (int i = 4; i < 8; ++i) {
            fill(BandPolygons[i], closingBrush);
        }
    }
    dc.RestorePen();
    dc.RestoreBrush();
    dc.SetBkMode(oldMode);
    dc.SetROP2(oldRop);
}

// ---- Data --------------------------------------------------------------------------------

void TACPGraph::DrawData(OWL::TDC& dc, int /*unused*/, int slow) {
    NormalPending = false;
    if (!EnsureBands()) {
        return;
    }
    DrawPatient(dc);
    DrawTurningPointLines(dc);
    DrawNormalACP(dc, slow);
    DrawDirectionLines(dc);
}

// Draws the patient's cycle from the terminal position through its N points and back. In the
// frontal, horizontal and velocity plots the line is 3 wide outside the normal band and 1 wide
// inside. DrawData must have found EnsureBands true, since the document and bands are used
// unchecked.
void TACPGraph::DrawPatient(OWL::TDC& dc) {
    PatternView p;
    ReadPattern(Doc, p);
    const int N = p.N;
    const double r = p.r;
    const double m = p.m;
    const double k = p.k;
    InitializeData(dc, true);
    TColor colour = OpeningColor;

    // The vectors here hold lateral in x, vertical in y and anteroposterior in z. A missing
    // terminal value counts as 0.
    const Vec P(Doc->TCPLateral() ? Doc->TCPLateral()->Mean() : 0.0,
                Doc->TCPVertical() ? Doc->TCPVertical()->Mean() : 0.0,
                Doc->TCPAntPost() ? Doc->TCPAntPost()->Mean() : 0.0);

    TDataChannel& sagittal = *SagittalChannel;
    TDataChannel& frontal = *FrontalChannel;
    TDataChannel& horizontal = *HorizontalChannel;
    TDataChannel& velocity = *VelocityChannel;
    for (TDataChannel* c : {&sagittal, &frontal, &horizontal, &velocity}) {
        c->PlotColor(colour, 1, 0);
    }
    bool frontalOutside = !FrontalOpeningBand->Contains(frontal.CalcDisplayPoint(P.x, P.y));
    bool velocityOutside = false;
    // Positioned at the terminal position without drawing.
    sagittal.DisplayPoint(dc, P.z, P.y, nullptr);
    frontal.DisplayPoint(dc, P.x, P.y, nullptr);
    horizontal.DisplayPoint(dc, P.x, P.z, nullptr);
    velocity.DisplayPoint(dc, 0.0, P.y, nullptr);
    Vec previous = P;

    // Draws from the channel's last point toward `to`, splitting at the
    // band crossing so each part keeps its state's width.
    auto drawSegment = [&](TDataChannel& c, TPoint from, TPoint to, const OWL::TRegion& band,
                           bool wasOutside, bool outside) {
        if (wasOutside != outside) {
            const TPoint crossing = FindBandCrossing(from, to, band);
            c.PlotColor(colour, outside ? 1 : 3, 0);
            c.DisplayPoint(dc, crossing, nullptr);
        }
        c.PlotColor(colour, outside ? 3 : 1, 0);
        c.DisplayPoint(dc, to, nullptr);
    };

    bool closing = false;
    for (int i = 0; i < N; ++i) {
        const Vec current(p.Lateral->Mean(i), p.Vertical->Mean(i), p.AntPost->Mean(i));
        // The turning point N / 2 is still drawn as opening; colour and bands change with the
        // point after it. With N = 20, points 0 to 10 are opening and 11 to 19 closing.
        if (!closing && i > N / 2) {
            closing = true;
            colour = ClosingColor;
        }
        const OWL::TRegion& frontalBand = *(closing ? FrontalClosingBand : FrontalOpeningBand);
        const OWL::TRegion& horizontalBand =
            *(closing ? HorizontalClosingBand : HorizontalOpeningBand);
        const OWL::TRegion& velocityBand = *(closing ? VelocityClosingBand : VelocityOpeningBand);

        sagittal.PlotColor(colour, 1, 0);
        sagittal.DisplayPoint(dc, current.z, current.y, nullptr);

        const TPoint frontalFrom = frontal.CalcDisplayPoint(previous.x, previous.y);
        const TPoint frontalTo = frontal.CalcDisplayPoint(current.x, current.y);
        const bool wasOutside = frontalOutside;
        frontalOutside = !frontalBand.Contains(frontalTo);
        // The first segment, from the terminal position to point 0, is drawn in one width even if
        // the state differs, because there is no earlier curve point to compare with.
        const bool crossed = i > 0 && wasOutside != frontalOutside;
        drawSegment(frontal, frontalFrom, frontalTo, frontalBand,
                    crossed ? wasOutside : frontalOutside, frontalOutside);
        // The horizontal plot takes its inside or outside state from the frontal plot and uses its
        // own band just to find where the width changes. The two plots thus thicken on the same
        // segments.
        drawSegment(horizontal, horizontal.CalcDisplayPoint(previous.x, previous.z),
                    horizontal.CalcDisplayPoint(current.x, current.z), horizontalBand,
                    crossed ? wasOutside : frontalOutside, frontalOutside);

        // The velocity curve leaves point 0 out and rises from the axis, so the speed before point
        // 1 is taken as 0.
        if (i > 0) {
            const double speed = p.Velocity->Mean(i);
            const double previousSpeed = i > 1 ? p.Velocity->Mean(i - 1) : 0.0;
            const TPoint from = velocity.CalcDisplayPoint(previousSpeed, previous.y);
            const TPoint to = velocity.CalcDisplayPoint(speed, current.y);
            const bool velocityWas = velocityOutside;
            velocityOutside = !velocityBand.Contains(to);
            drawSegment(velocity, from, to, velocityBand, velocityWas, velocityOutside);
            if (i == N / 2) {
                // The speed is zero at the turning point.
                velocity.DisplayPoint(dc, 0.0, current.y, nullptr);
            }
        }
        previous = current;
    }

    // Back to the terminal position.
    const double normalLateral = p.TCPLateral->Mean(0) * r;
    if (frontalOutside &&
        std::fabs(P.x - m * r * normalLateral) < k * r * (p.TCPAntPost->SD(0) * r)) {
        for (TDataChannel* c : {&sagittal, &frontal, &horizontal}) {
            c->PlotColor(colour, 1, 0);
        }
        velocity.PlotColor(ClosingColor, 1, 0);
    }
    // Closes the loops at the terminal position, where the drawing began; the velocity returns to
    // zero speed at that height.
    sagittal.DisplayPoint(dc, P.z, P.y, nullptr);
    frontal.DisplayPoint(dc, P.x, P.y, nullptr);
    horizontal.DisplayPoint(dc, P.x, P.z, nullptr);
    velocity.DisplayPoint(dc, 0.0, P.y, nullptr);
    for (TDataChannel* c : {&sagittal, &frontal, &horizontal, &velocity}) {
        c->PlotColor(colour, 1, 0);
    }
}

// Dotted lines lead from the turning point across to the vertical axis in the frontal and sagittal
// plots, so its depth can be read off the scale. White would vanish on paper and becomes black
// there.
void TACPGraph::DrawTurningPointLines(OWL::TDC& dc) {
    PatternView p;
    ReadPattern(Doc, p);
    const int n = p.Vertical->NumberOfPoints();
    const double lateral = p.Lateral->Mean(n / 2);
    const double vertical = p.Vertical->Mean(n / 2);
    const double antPost = p.AntPost->Mean(n / 2);
    TColor colour = GetGridColor();
    if (IsPrinterDC(dc) && colour == TColor::White) {
        colour = TColor::Black;
    }
    OWL::TPen dotted(colour, 1, PS_DOT);
    dc.SelectObject(dotted);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(FrontalChannel->CalcDisplayPoint(lateral, vertical));
    dc.LineTo(FrontalChannel->CalcDisplayPoint(0, vertical));
    dc.MoveTo(SagittalChannel->CalcDisplayPoint(antPost, vertical));
    dc.LineTo(SagittalChannel->CalcDisplayPoint(0, vertical));
    dc.SetBkMode(oldMode);
    dc.RestorePen();
}

// Shows the opening direction at the first point and the closing direction at the last, in the
// horizontal and frontal plots. ContinueData calls this again when a slow normal curve is
// complete.
void TACPGraph::DrawDirectionLines(OWL::TDC& dc) {
    PatternView p;
    ReadPattern(Doc, p);
    const int last = p.N - 1;
    const Vec start(p.Lateral->Mean(0), p.Vertical->Mean(0), p.AntPost->Mean(0));
    const Vec end(p.Lateral->Mean(last), p.Vertical->Mean(last), p.AntPost->Mean(last));
    OWL::TPen pen(kMagenta, 1, PS_SOLID);
    dc.SelectObject(pen);
    // 10 mm from (x, y) along the direction (dx, dy), normalised.
    auto line = [&](TDataChannel& c, double x, double y, double dx, double dy) {
        // The direction is normalised after the third component has been dropped, so a line
        // measures 10 units within its own plane. From (1, 2) along (3, 4) the unit vector is
        // (0.6, 0.8) and the line ends at (7, 10).
        const Vec d = Vec(dx, dy, 0.0).Normalize();
        const TPoint o = c.Origin();
        const TPoint from(o.x + Trunc(x * c.HorizontalScale()), o.y + Trunc(y * c.VerticalScale()));
        const TPoint to(o.x + Trunc((x + 10.0 * d.x) * c.HorizontalScale()),
                        o.y + Trunc((y + 10.0 * d.y) * c.VerticalScale()));
        dc.MoveTo(from);
        dc.LineTo(to);
    };
    const Vec opening = Doc->OpeningDirection();
    const Vec closing = Doc->ClosingDirection();
    line(*HorizontalChannel, start.x, start.z, opening.x, opening.z);
    line(*HorizontalChannel, end.x, end.z, closing.x, closing.z);
    line(*FrontalChannel, start.x, start.y, opening.x, opening.y);
    line(*FrontalChannel, end.x, end.y, closing.x, closing.y);
    dc.RestorePen();
}

// ---- Normal pattern ------------------------------------------------------------------------

void TACPGraph::DrawNormalPoint(OWL::TDC& dc, int i) {
    PatternView p;
    if (!ReadPattern(Doc, p) || i >= p.N) {
        return;
    }
    const double v = p.NormalVertical->Mean(i) * p.r;
    const double a = p.NormalAntPost->Mean(i) * p.r;
    const double l = p.NormalLateral->Mean(i) * p.m * p.r;
    const double w = p.NormalVelocity->Mean(i) * p.r;
    SagittalChannel->DisplayPoint(dc, a, v, nullptr);
    FrontalChannel->DisplayPoint(dc, l, v, nullptr);
    HorizontalChannel->DisplayPoint(dc, l, a, nullptr);
    // The normal speed returns to the axis at its 21st point.
    if (i == 20) {
        // This extra point comes before the regular one, so the line touches the axis and then
        // goes on to the speed at this index. Patterns of 20 points or fewer don't reach it.
        VelocityChannel->DisplayPoint(dc, 0.0, v, nullptr);
    }
    VelocityChannel->DisplayPoint(dc, w, v, nullptr);
}

// Ends the normal curve by joining its last point to the terminal position. Both the whole and the
// slow drawing finish here, and clearing NormalPending stops further calls to ContinueData from
// adding points.
void TACPGraph::FinishNormal(OWL::TDC& dc) {
    PatternView p;
    if (ReadPattern(Doc, p)) {
        PlotNormalTerminal(dc, p.TCPVertical->Mean(0) * p.r, p.TCPAntPost->Mean(0) * p.r,
                           p.TCPLateral->Mean(0) * p.m * p.r);
    }
    for (TDataChannel* c : {FrontalChannel.get(), SagittalChannel.get(), HorizontalChannel.get()}) {
        c->PlotColor(OpeningColor, 1, 0);
    }
    NormalPending = false;
}

void TACPGraph::PlotNormalTerminal(OWL::TDC& dc, double vertical, double antPost,
                                   double lateral) {
    SagittalChannel->DisplayPoint(dc, antPost, vertical, nullptr);
    FrontalChannel->DisplayPoint(dc, lateral, vertical, nullptr);
    HorizontalChannel->DisplayPoint(dc, lateral, antPost, nullptr);
    VelocityChannel->DisplayPoint(dc, 0.0, vertical, nullptr);
}

// Starts at the normal terminal position, scaled by r and, for the lateral value, mirrored by m.
// It then either draws the N points at once or, with slow set, draws point 0 and leaves the others
// to ContinueData.
void TACPGraph::DrawNormalACP(OWL::TDC& dc, int slow) {
    PatternView p;
    NormalPending = false;
    if (!ReadPattern(Doc, p)) {
        return;
    }
    InitializeData(dc, true);
    TColor grid = GridClr;
    if (IsPrinterDC(dc) && grid == TColor::White) {
        grid = TColor::Black;
    }
    for (TDataChannel* c : {SagittalChannel.get(), FrontalChannel.get(), HorizontalChannel.get(),
                            VelocityChannel.get()}) {
        c->PlotColor(grid, 1, 0);
    }
    PlotNormalTerminal(dc, p.TCPVertical->Mean(0) * p.r, p.TCPAntPost->Mean(0) * p.r,
                       p.TCPLateral->Mean(0) * p.m * p.r);
    if (slow) {
        // The first point now, the others as they come due.
        DrawNormalPoint(dc, 0);
        // NormalNext is the index of the next point to draw, and it means something only while
        // NormalPending is true.
        NormalNext = 1;
        NormalPending = p.N > 1;
        if (!NormalPending) {
            FinishNormal(dc);
        }
        return;
    }
    for (int i = 0; i < p.N; ++i) {
        DrawNormalPoint(dc, i);
    }
    FinishNormal(dc);
}

// Carries on a slow drawing and returns true while points remain, so the caller knows whether to
// call again. Nothing is drawn when no slow drawing is under way.
bool TACPGraph::ContinueData(OWL::TDC& dc, double elapsedMs) {
    if (!NormalPending) {
        return false;
    }
    PatternView p;
    if (!ReadPattern(Doc, p)) {
        // The pattern went away while it was being drawn.
        NormalPending = false;
        return false;
    }
    // elapsedMs is the total time since the start, not since the last call, because due counts
    // points from the beginning. If the interval were 50, 120 ms would give 1 + 2 = 3, so points 0
    // to 2 should be visible. A late call catches up in one go, and a negative time counts as 0.
    const int due =
        std::min(p.N, 1 + static_cast<int>(std::max(0.0, elapsedMs) / SlowPointMilliseconds));
    while (NormalNext < due) {
        DrawNormalPoint(dc, NormalNext++);
    }
    if (NormalNext >= p.N) {
        FinishNormal(dc);
        // The direction lines lie over the normal pattern, as in a whole drawing.
        DrawDirectionLines(dc);
        return false;
    }
    return true;
}
