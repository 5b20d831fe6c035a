// TXYGraph's operations for the user of an X-Y view: dragging the time
// cursor to see the jaw position at any moment (the X-Y cursors jump there
// and a readout gives the position in millimetres), following a cursor
// moved in another view, toggling position markers, the target point, the
// ZQV edge and zero operations of bite registration, and the ZQV boxes.

#include "views/egn/XYGraph.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "views/egn/RotationIndicator.h"
#include "views/egn/TimeLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using OWL::TColor;
using OWL::TPoint;

// Takes over dc as CursorDC, which MoveCursor draws through until ReleaseCursorDC drops it. In
// realtime the DC is still held, but the time line starts no drag.
void TXYGraph::BeginCursorDrag(HWND window, OWL::TDC* dc) {
    CursorDC.reset(dc);
    if (!Realtime && CursorDC) {
        TimeLine->BeginDrag(window, *CursorDC);
    }
}

// Ends the drag on the time line only. CursorDC stays held, so the cursors and the readout remain
// on screen until ReleaseCursorDC.
void TXYGraph::EndCursorDrag() {
    if (!Realtime) {
        TimeLine->EndDrag();
    }
}

// Erases what the drag left on screen, then lets the DC go. The reset must come last because every
// erasing step draws through CursorDC. In realtime, or without a data set, nothing is erased but
// the DC is still released.
void TXYGraph::ReleaseCursorDC() {
    if (!Realtime && CursorDC && DataSet) {
        // An x of -10 puts the time cursor left of the window's edge, out of sight.
        TimeLine->MoveCursor(*CursorDC, -10);
        DataSet->RemoveCursors(CursorDC.get());
        OWL::TBrush background(GetBackgroundColor());
        CursorDC->FillRect(ReadoutRegion.GetRgnBox(), background);
    }
    CursorDC.reset();
}

int TXYGraph::CursorTime() const {
    return static_cast<int>(TimeLine->TimeAt(TimeLine->CursorX()));
}

namespace {

// Shows frame `frame` of the recording on dc: the position readout, the X-Y
// cursors and, with rotation channels, the rotation dials.
void ShowFrame(TXYGraph& graph, RawDataFile& data, unsigned frame, OWL::TDC* dc) {
    const int nCh = data.NumberOfChannels();
    auto raw = [&](int number) -> unsigned short {
        // Samples are stored frame by frame, nCh values each, and a channel's slot gives its place
        // inside the frame. Slot 255 means the channel is absent and reads as 0. With 8 channels,
        // slot 3 of frame 100 is element 803.
        const int slot = data.GetChannelOrder(number);
        return slot != 255 && slot < nCh ? data[frame * nCh + static_cast<unsigned>(slot)] : 0;
    };
    const double velocity = data.Velocity(frame, 2);
    // The readout takes the scaled channel values, while the cursors and dials below take raw
    // samples of the same frame. In both calls channel 1 is vertical, 0 is A/P and 3 is lateral.
    graph.DrawReadout(data.GetEGNChannelValue(1, frame), data.GetEGNChannelValue(0, frame),
                      data.GetEGNChannelValue(3, frame), velocity, dc);
    graph.UpdateDisplay(raw(1), raw(0), raw(3), velocity, dc);
    if (graph.FrontalRotationChannel()) {
        graph.UpdateRotations(raw(12), raw(2), data.ChannelPresent(13) ? raw(13) : 0, dc);
    }
}

} // namespace

void TXYGraph::MoveCursor(short x) {
    if (Realtime || !CursorDC) {
        return;
    }
    // The time cursor follows the mouse even when the recording is empty; only the readout and the
    // X-Y cursors need a frame.
    TimeLine->MoveCursor(*CursorDC, x);
    const double t = TimeLine->TimeAt(x);
    RawDataFile& data = *Recording;
    const unsigned count = data.SampleCount();
    if (count == 0) {
        return;
    }
    // Time is in milliseconds and the rate in samples per second, hence the 0.001: 1500 ms at 500
    // samples per second gives frame 750. Fractions are cut off.
    unsigned frame = static_cast<unsigned>(t * data.SampleRate() * 0.001);
    // Past the end of the recording the last frame is shown. The subtraction relies on the empty
    // case having returned already, since count is unsigned.
    frame = std::min(frame, count - 1);
    OWL::TDC* dc = CursorDC.get();
    ShowFrame(*this, data, frame, dc);
}

// Follows a cursor moved elsewhere. It draws on the caller's dc rather than CursorDC, so it needs
// no drag in progress.
void TXYGraph::UpdateCursors(unsigned sample, OWL::TDC* dc) {
    if (!dc) {
        return;
    }
    RawDataFile& data = *Recording;
    const unsigned count = data.SampleCount();
    const unsigned rate = data.SampleRate();
    if (count == 0 || rate == 0) {
        return;
    }
    const double t0 = sample * 1000.0 / rate;
    TimeLine->SetCursorTime(*dc, t0);
    // Converts the time to a pixel and back, so the frame shown is the one MoveCursor would show
    // for a drag to that same pixel.
    const double t = TimeLine->TimeAt(TimeLine->XAt(t0));
    unsigned frame = static_cast<unsigned>(t * rate * 0.001);
    frame = std::min(frame, count - 1);
    ShowFrame(*this, data, frame, dc);
}

void TXYGraph::DrawReadout(double vertical, double ap, double lateral, double velocity,
                           OWL::TDC* dc) {
    if (!dc) {
        return;
    }
    const TColor oldText = dc->GetTextColor();
    TColor background = BackgroundClr;
    // On a printer there is nothing to erase, so the text gets a white background and an adjusted
    // colour. On screen the box of the previous readout is cleared first.
    if (IsPrinterDC(*dc)) {
        background = TColor::White;
        dc->SetTextColor(CheckColor(GetGridColor()));
    } else {
        dc->SetTextColor(GetGridColor());
        OWL::TBrush erase(GetBackgroundColor());
        dc->FillRect(ReadoutRegion.GetRgnBox(), erase);
    }
    const TColor oldBack = dc->SetBkColor(background);
    // Emptied only after the erase above has used the old box; the loop below then collects the
    // area of the new text for the next erase.
    ReadoutRegion &= OWL::TRegion(); // empty

    // Logical y grows upward here, so the text starts 30% above the bottom and each line lowers y
    // by its height: with a window extent of 400, the first line is at 120.
    TPoint at(1, static_cast<int>(0.3 * dc->GetWindowExt().cy));
    // The height is negative for sizes above 3, which GDI takes as character height: a size of 12
    // gives -9.
    OWL::TFont font(FontName(), 3 - std::abs(FontSize()), 0, 0, 0, 700);
    dc->SelectObject(font);
    const struct {
        const char* format;
        double value;
    } lines[] = {{"Vert:  %4.1f mm", vertical},
                 {" A/P:  %4.1f mm", ap},
                 {" Lat:  %4.1f mm", lateral},
                 {" Vel:  %4.1f mm/Sec", velocity}};
    for (const auto& line : lines) {
        char text[64];
        std::snprintf(text, sizeof text, line.format, line.value);
        dc->TextOut(at, text);
        const OWL::TSize size = dc->GetTextExtent(text);
        at.y -= size.cy;
        ReadoutRegion += OWL::TRegion(OWL::TRect(at.x, at.y, at.x + size.cx, at.y + size.cy));
    }
    dc->RestoreFont();
    dc->SetBkColor(oldBack);
    dc->SetTextColor(oldText);
}

// Toggles a marker: close to an existing one it deletes that marker, otherwise it saves a new one
// at this sample. Closeness is judged by jaw position, not by time.
int TXYGraph::MarkPosition(unsigned sample) {
    RawDataFile& data = *Recording;
    const double v = data.GetEGNChannelValue(1, sample);
    const double a = data.GetEGNChannelValue(0, sample);
    const double l = data.GetEGNChannelValue(3, sample);
    int nearest = -1;
    double smallest = 100.0;
    for (int i = 0; i < data.GetNumberOfPositionMarkers(); ++i) {
        const unsigned s = data.GetPositionMarker(i);
        // The distance is the sum of the three absolute differences. Differences of 0.2, 0.1 and
        // 0.1 mm add up to 0.4, below the 0.5 limit, so that marker is removed. On a tie the
        // earlier marker wins.
        const double d = std::fabs(data.GetEGNChannelValue(1, s) - v) +
                         std::fabs(data.GetEGNChannelValue(0, s) - a) +
                         std::fabs(data.GetEGNChannelValue(3, s) - l);
        if (d < smallest) {
            smallest = d;
            nearest = i;
        }
    }
    if (nearest >= 0 && smallest < 0.5) {
        return data.DeletePositionMarker(nearest);
    }
    return data.SavePositionMarker(sample);
}

// Sets the target in both plots from one click, or clears both when p is (-1, -1). A point outside
// both plots changes nothing.
void TXYGraph::SetTargetPoint(TPoint& p) {
    TDataChannel* sagittal = SagittalChannel();
    TDataChannel* frontal = FrontalChannel();
    if (!sagittal || !frontal) {
        return;
    }
    if (p == TPoint(-1, -1)) {
        SagittalTarget = FrontalTarget = TPoint(-1, -1);
        return;
    }
    // Origin is the middle of the plot's base line. An origin of (200, 300) with an extent of
    // (300, 500) covers x from 150 to 249 and y from 100 to 299.
    auto contains = [&p](const TDataChannel* plot) {
        const TPoint o = plot->Origin();
        const TPoint s = plot->Extent() - plot->Origin();
        const int left = o.x - s.x / 2;
        const int top = o.y - s.y;
        return left <= p.x && p.x < left + s.x && top <= p.y && p.y < o.y;
    };
    if (contains(sagittal)) {
        SagittalTarget = p;
        // The plots share the vertical position but not the horizontal one, so y is copied across.
        // The other plot's x keeps its earlier value, or falls back to its origin if none was set.
        if (FrontalTarget.x < 0) {
            FrontalTarget.x = frontal->Origin().x;
        }
        FrontalTarget.y = p.y;
    }
    if (contains(frontal)) {
        FrontalTarget = p;
        if (SagittalTarget.x < 0) {
            SagittalTarget.x = sagittal->Origin().x;
        }
        SagittalTarget.y = p.y;
    }
}

void TXYGraph::SetZQVEdgePosition(int& vertical, int& ap, int& lateral) {
    DataSet->MarkEdgePosition(vertical, ap, lateral);
}

void TXYGraph::ZeroToZQVEdgePosition() {
    DataSet->ZeroToZQVEdgePosition();
}

ZQVMarker TXYGraph::FindZQVMarker(TPoint client) const {
    if (!DataSet) {
        return ZQVMarker{};
    }
    // Client y grows downward and graph y upward: in a graph 400 high, a client y of 100 becomes
    // 300.
    return DataSet->FindZQVMarker(TPoint(client.x, GraphHeight - client.y));
}

// Builds one string of EMG labels, a "^" and the levels of box `number` in the same channel order.
// Boxes count from 1, so the level table is read at number - 1; numbers outside 1 to 8 give an
// empty string.
std::string TXYGraph::ZQVLevelsText(int number) const {
    if (!DataSet || number <= 0 || number > 8) {
        return {};
    }
    const int channels = std::clamp<int>(Recording->GetNumberOfZQVEMGChannels(), 0, 8);
    std::string text;
    std::vector<int> lengths;
    for (int i = 0; i < channels; ++i) {
        const std::string& label = DataSet->GetEMGLabel(i);
        text += "  " + label;
        lengths.push_back(static_cast<int>(label.size()));
    }
    text += "^";
    for (int i = 0; i < channels; ++i) {
        char value[32];
        std::snprintf(value, sizeof value, "% 4.1f  ",
                      static_cast<double>(DataSet->GetZQVLevels()[number - 1][i]));
        // Padding grows with the label: 12.3 formats to 7 characters, so a 5-letter label gives 10
        // - 7 + 1 = 4 spaces and a 3-letter one gives none.
        const int pad =
            std::max(0, 2 * lengths[i] - static_cast<int>(std::string(value).size()) + 1);
        text += std::string(static_cast<std::size_t>(pad), ' ') + value;
    }
    return text;
}
