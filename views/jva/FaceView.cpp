/*
 * Paints a face picture and two joint circles for one sample of a recording. The constructor loads
 * the pictures and derives the jaw's span; EvSize lays out the picture and the joint boxes, which
 * are empty until a size has arrived. UpdateDisplay only stores the sample and asks for a repaint.
 * Paint then picks the picture from opening and span, measures the vibration around the sample and
 * draws the circles from those levels.
 */
#include "views/jva/FaceView.h"

#include "views/jva/JVAViewModule.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/ViewSizing.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/owl/DC.h"

#include <algorithm>
#include <cmath>

using namespace clyjvavw;

namespace {

// Where the joints lie in the face pictures, as fractions of its size (the
// left joint on the viewer's right).
constexpr float kLeftJointX = 0.72f;
constexpr float kRightJointX = 0.167845f;
constexpr float kJointY = 0.436747f;

// Opening and speed from which the circles turn red.
constexpr double kOpenMillimetres = 3.0;

} // namespace

const OWL::TResponseTable<TFaceView> TFaceView::ResponseTable{{&OWL::TWindowView::ResponseTable},
                                                              {}};

TFaceView::TFaceView(TDataDocument& document, OWL::TWindow* parent)
    : OWL::TWindowView(document, parent), DataDocument(&document), Recording(document.GetData()) {
    const int first = FemalePatient() ? kFemaleFaceFirst : kMaleFaceFirst;
    for (int i = 0; i < kFaceFrameCount; ++i) {
        Frames[static_cast<std::size_t>(i)] =
            std::make_unique<OWL::TBitmap>(clyjvavw::Module(), static_cast<UINT>(first + i));
    }
    // The gain is asked for by slot, the extremes by channel number, so the two must not be mixed
    // up. If the recording or the channel is missing, Span stays 0 and FrameIndex keeps the face
    // closed.
    if (Recording && Recording->ChannelPresent(1)) {
        const int slot = Recording->GetChannelOrder(1);
        Span = Recording->gain_as_float(slot) *
               (static_cast<double>(Recording->GetMaximum(1)) - Recording->GetMinimum(1)) * 80.0;
    }
}

TFaceView::~TFaceView() = default;

const char* TFaceView::StaticName() {
    return kFaceViewName;
}

const char* TFaceView::GetViewName() {
    return StaticName();
}

// Repaints without erasing because DrawFrame copies an opaque picture over the old circles. Before
// the window exists the sample is just stored, and the first paint uses it.
void TFaceView::UpdateDisplay(int sample) {
    Current = sample;
    if (GetHandle()) {
        Invalidate(false);
    }
}

int TFaceView::FrameIndex(double opening, double span) {
    // A recording whose jaw never moves has no span: its face stays closed.
    if (!(span > 0.0) || !std::isfinite(opening)) {
        return 0;
    }
    // Adding 0.5 rounds to the nearest picture: an opening of 10 in a span of 40 gives 7 * 0.25 +
    // 0.5 = 2.25, so picture 2. The cap at 1 keeps the index inside Frames, and the final max
    // turns a negative opening into 0.
    const float ratio = std::min(static_cast<float>(opening / span), 1.0f);
    const int index = static_cast<int>(7.0f * ratio + 0.5f);
    return std::max(0, index);
}

int TFaceView::CircleInset(int size, double amplitude) {
    // An amplitude of 0.1 already fills the box. In a box of 40 pixels an amplitude of 0.05 gives
    // v = 0.5 and an inset of 10, so a circle 20 wide; an amplitude of 0 gives an inset of 20 and
    // no circle.
    const double v = std::min(10.0 * std::max(0.0, amplitude), 1.0);
    return static_cast<int>((size * (1.0 - v) + 0.5) * 0.5);
}

void TFaceView::EvSize(UINT sizeType, const OWL::TSize& size) {
    if (!clydocvw::PassSize(*this, sizeType, size)) {
        return;
    }
    // Picture 0 stands for all eight: Source and the scale come from its size, so the pictures
    // must be equally large. Without it the boxes keep their earlier values.
    const OWL::TBitmap* first = Frames[0].get();
    if (!first || !first->IsValid() || first->Width() <= 0 || first->Height() <= 0) {
        return;
    }
    const int frameWidth = first->Width();
    const int frameHeight = first->Height();
    Source = {0, 0, frameWidth, frameHeight};
    const OWL::TRect client = GetClientRect();
    // The smaller ratio keeps the whole picture visible and undistorted: a 200 by 100 picture in a
    // 400 by 300 area gets min(2, 3) = 2 and becomes 400 by 200.
    const double s = std::min(static_cast<double>(client.Width()) / frameWidth,
                              static_cast<double>(client.Height()) / frameHeight);
    Picture = {0, 0, static_cast<int>(frameWidth * s), static_cast<int>(frameHeight * s)};
    const int d = std::max(Picture.Height / 10, Picture.Width / 10);
    // The fractions place the top-left corner of each circle's box, not its centre.
    LeftJoint = {static_cast<int>(Picture.Width * kLeftJointX),
                 static_cast<int>(Picture.Height * kJointY), d, d};
    RightJoint = {static_cast<int>(Picture.Width * kRightJointX),
                  static_cast<int>(Picture.Height * kJointY), d, d};
    Invalidate(true);
}

void TFaceView::MeasureVibration() {
    LeftLevel = RightLevel = 0.0;
    if (!Recording || !Recording->ChannelPresent(11)) {
        return; // the scale comes from the left joint's channel
    }
    const bool hasRight = Recording->ChannelPresent(8);
    const long long count = Recording->SampleCount();
    const long long half = static_cast<long long>(Recording->SampleRate() * 0.05);
    // The window runs from half before the sample up to, but not including, half after it, cut to
    // the recording: at 2000 samples per second half is 100, so at most 200 frames. A sample far
    // outside the recording leaves it empty and both levels 0.
    const long long from = std::max(0LL, static_cast<long long>(Current) - half);
    const long long to = std::min(static_cast<long long>(Current) + half, count);
    const unsigned channels = Recording->NumberOfChannels();
    const int leftSlot = Recording->GetChannelOrder(11);
    const int rightSlot = hasRight ? Recording->GetChannelOrder(8) : leftSlot;
    const double leftAverage = Recording->GetAverage(11);
    const double rightAverage = hasRight ? Recording->GetAverage(8) : 0.0;
    double left = 0.0;
    double right = 0.0;
    for (long long frame = from; frame < to; ++frame) {
        const unsigned base = static_cast<unsigned>(frame) * channels;
        left = std::max(
            left, std::abs((*Recording)[base + static_cast<unsigned>(leftSlot)] - leftAverage));
        if (hasRight) {
            right = std::max(right, std::abs((*Recording)[base + static_cast<unsigned>(rightSlot)] -
                                             rightAverage));
        }
    }
    const double scale = Recording->gain_as_float(leftSlot) * DataDocument->Scale(leftSlot);
    LeftLevel = std::min(left * scale, 1.0);
    RightLevel = std::min(right * scale, 1.0);
}

void TFaceView::DrawFrame(OWL::TDC& dc, int index) {
    const OWL::TBitmap* frame = Frames[static_cast<std::size_t>(index)].get();
    if (!frame || !frame->IsValid() || Picture.Width <= 0 || Picture.Height <= 0) {
        return; // no picture: the circles are still drawn
    }
    OWL::TMemoryDC memory(dc);
    memory.SelectObject(*frame);
    dc.StretchBlt(Picture.X, Picture.Y, Picture.Width, Picture.Height, memory, Source.X, Source.Y,
                  Source.Width, Source.Height, SRCCOPY);
    memory.RestoreBitmap();
}

void TFaceView::DrawJointCircles(OWL::TDC& dc, bool red) {
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(dc.GetHDC(), &graphics) != GpStatus::Ok) {
        return;
    }
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    GdipSetPageUnit(graphics, UnitPixel);
    GdipResetClip(graphics);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(red ? MakeARGB(192, 255, 0, 0) : MakeARGB(192, 0, 255, 0), &brush);
    const std::pair<const Box*, double> joints[2] = {{&LeftJoint, LeftLevel},
                                                     {&RightJoint, RightLevel}};
    for (const auto& [box, amplitude] : joints) {
        const int fx = CircleInset(box->Width, amplitude);
        const int fy = CircleInset(box->Height, amplitude);
        const int width = box->Width - 2 * fx;
        const int height = box->Height - 2 * fy;
        if (width > 0 && height > 0) {
            GdipFillEllipseI(graphics, brush, box->X + fx, box->Y + fy, width, height);
        }
    }
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
}

void TFaceView::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
    double opening = 0.0;
    double speed = 0.0;
    if (Recording && Current >= 0 && static_cast<unsigned>(Current) < Recording->SampleCount()) {
        opening = Recording->GetEGNChannelValue(1, static_cast<unsigned>(Current));
        speed = Recording->Velocity(static_cast<unsigned>(Current), 20);
    }
    if (erase) {
        dc.FillRect(rect, OWL::TBrush(GetBackgroundColor()));
    }
    LastFrame = FrameIndex(opening, Span);
    DrawFrame(dc, LastFrame);
    // Must run before DrawJointCircles, which reads the levels. The circles come after the
    // picture, or it would cover them.
    MeasureVibration();
    LastRed = opening >= kOpenMillimetres || speed > 0.0;
    DrawJointCircles(dc, LastRed);
}
