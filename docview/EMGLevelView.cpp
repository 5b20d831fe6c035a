/*
 * Shows the mean deviation from the baseline, over a 400 ms window around the current sample, as
 * one bar per shown channel. CreateIndicators builds the bars and the parallel arrays of channel
 * orders, numbers and baselines; it runs on a resize, on a scale change and when CurrentRecording
 * finds another recording in the document. UpdateDisplay computes the levels for a sample, draws
 * them and remembers the sample, so that Paint can produce the same picture again. Levels also
 * feeds the text copied to the clipboard.
 */
#include "docview/EMGLevelView.h"

#include "data/RawDataFile.h"
#include "docview/BarGraph.h"
#include "docview/ClipboardText.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EMGIndicator.h"
#include "docview/GraphSymbol.h"
#include "docview/PictureExport.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace clydocvw;
using OWL::TColor;
using OWL::TRect;

namespace {

// The 400 ms window in frames.
int WindowFor(const RawDataFile* recording) {
    // At 1000 frames a second this is 400 frames, at 500 it is 200. Without a recording it is 0.
    return recording ? recording->SampleRate() * 400 / 1000 : 0;
}

// Sums |sample - baseline| per bar over a stretch of frames straight from
// the sample buffer: frame-major, so the samples are read in order.
template <typename Sample>
void SumBuffer(const Sample* samples, unsigned channels, unsigned first, unsigned end, int count,
               const int* orders, const int* baselines, double* sums) {
    // Whole-number totals stay exact and are turned into double once per bar at the end.
    long long totals[TEMGLevelView::MaxIndicators] = {};
    for (unsigned frame = first; frame < end; ++frame) {
        // The frame number is widened before the multiplication, so a long recording cannot
        // overflow 32 bits in a 64-bit build.
        const Sample* row = samples + static_cast<std::size_t>(frame) * channels;
        for (int i = 0; i < count; ++i) {
            // The unsigned sample becomes an int before the subtraction; otherwise a sample below
            // its baseline could wrap. Sample 100 with baseline 128 adds 28.
            totals[i] += std::abs(static_cast<int>(row[orders[i]]) - baselines[i]);
        }
    }
    for (int i = 0; i < count; ++i) {
        sums[i] += static_cast<double>(totals[i]);
    }
}

// The MDI client that hosts a view's frame; null outside an MDI frame.
HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

bool IsPrinter(const OWL::TDC& dc) {
    return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

} // namespace

// Channel numbers 4 to 11 have a bar, except 8 and 11 in a vibration recording. CreateIndicators
// asks this in both of its passes, so the rows it counts match the bars it makes.
bool ShowsLevelBar(int number, bool vibration) {
    if (number < 4 || number > 11) {
        return false;
    }
    return !(vibration && (number == 8 || number == 11));
}

const OWL::TResponseTable<TEMGLevelView> TEMGLevelView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnCommand(CM_EDITCOPY, &TEMGLevelView::CmCopy),
        OWL::OnCommandEnable(CM_EDITCOPY, &TEMGLevelView::CmCopyEnable),
        OWL::OnCommand(CM_SAVEASIMAGE, &TEMGLevelView::CmSaveAsImage),
        OWL::OnMessage(WM_COPYVIEW, &TEMGLevelView::EvCopyView),
        OWL::OnViewNotify(vnDataChanged, &TEMGLevelView::VnUpdate),
        OWL::OnViewNotify(vnScaleChanged, &TEMGLevelView::VnScaleChanged),
    }};

// No bars are made here, since their layout needs the window's size; EvSize makes them.
// WindowFrames is computed from Recording, so Recording must be declared before it in the class.
// FontHeight is negative, which Windows takes as character height: a font size of 12 or -12 gives
// -11.
TEMGLevelView::TEMGLevelView(TDataDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Document(&doc), Recording(doc.GetData()),
      WindowFrames(WindowFor(Recording)), FontHeight(1 - std::abs(FontSize())) {
    SetViewMenu(new OWL::TMenuDescr(kEMGLevelViewMenu, 0, 0, 1, 0, 0, 0, &clydocvw::Module()));
}

TEMGLevelView::~TEMGLevelView() = default;

void TEMGLevelView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    LoadAcceleratorTable(kEMGLevelViewAccelerators, clydocvw::Module());
}

const char* TEMGLevelView::StaticName() {
    // The buffer is static because callers keep only the pointer. Static storage starts zeroed and
    // the last byte is never written, so a name cut at 39 characters still ends in a zero.
    static char name[40];
    const std::string text = LoadAppString(IDS_MUSCLE_LEVELS);
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    return name;
}

const char* TEMGLevelView::GetViewName() {
    return StaticName();
}

// The pointer is good only until the bars are rebuilt, for example by a resize. An index without a
// bar gives null.
const TEMGIndicator* TEMGLevelView::GetIndicator(int i) const {
    return i >= 0 && i < IndicatorCount ? Indicators[i].get() : nullptr;
}

// Compares addresses only and never reads through the old pointer, whose recording may be gone.
// May rebuild the bars, so callers must read IndicatorCount after this call, not before.
RawDataFile* TEMGLevelView::CurrentRecording() {
    // The document may have been given another recording since the last
    // look (it deletes the old one): always ask it.
    if (Document->GetData() != Recording) {
        CreateIndicators();
    }
    return Recording;
}

// ---------------------------------------------------------------------------
// Bars

void TEMGLevelView::CreateIndicators() {
    // Old bars go first and the count drops to 0, so the early return without a recording leaves
    // an empty but valid view. Recording is stored even when null; otherwise CurrentRecording
    // would rebuild on each call.
    for (auto& indicator : Indicators) {
        indicator.reset();
    }
    IndicatorCount = 0;
    RawDataFile* recording = Document->GetData();
    Recording = recording;
    WindowFrames = WindowFor(recording);
    if (!recording) {
        return;
    }
    const bool vibration = recording->VibrationData();
    // The arrays have room for MaxIndicators bars, so later channels are not looked at.
    const int channels = std::min<int>(recording->NumberOfChannels(), MaxIndicators);
    double scale = 1.0;
    double gain = 1.0;
    int count = 0;
    for (int order = 0; order < channels; ++order) {
        if (ShowsLevelBar(recording->GetChannelNumber(order), vibration)) {
            // One full scale and one gain serve all the bars; the last shown channel sets them.
            // With none shown both stay 1.
            scale = Document->Scale(order);
            gain = recording->gain_as_float(order);
            ++count;
        }
    }
    FullScale = BarFullScale(static_cast<int>(scale));

    const TRect client = GetClientRect();
    const int width = client.Width();
    const int height = client.Height();
    // Two bars share a row. Eight bars in a client area of 800 by 600 give 4 rows, a row height of
    // 100, a top margin of 25 and a row step of 140, so the last row runs from 445 to 545. The
    // columns start at 125 and 475, each 100 wide. The 2 added to rows keeps the divisor above 0.
    const int rows = count / 2;
    const int rowHeight = height / (rows + 2);
    const int topMargin = (height - rows * rowHeight) / 8;
    const int rowStep = static_cast<int>(rowHeight * 1.4);
    const int barWidth = width / 8;
    const int columnStep = (width - barWidth) / 2;
    const int leftMargin = (width - 2 * barWidth - columnStep) / 2;
    TRect rect(leftMargin, topMargin, leftMargin + barWidth, topMargin + rowHeight);

    // Turns a mean deviation in sample units into a level; UpdateDisplay divides by the number of
    // frames.
    LevelFactor = static_cast<float>(gain * 1600.0);
    for (int order = 0; order < channels; ++order) {
        const int number = recording->GetChannelNumber(order);
        if (!ShowsLevelBar(number, vibration)) {
            continue;
        }
        // Bars are packed without gaps: if only orders 2 and 5 are shown, they become bars 0 and
        // 1. ChannelOrders leads from the bar back to its column in the samples.
        const int i = IndicatorCount;
        ChannelNumbers[i] = number;
        ChannelOrders[i] = order;
        // The average and the colour are looked up by channel number, the label by order; the two
        // must not be mixed up.
        Baselines[i] = recording->GetAverage(number);
        Indicators[i] = std::make_unique<TEMGIndicator>(rect, recording->ChannelLabel(order),
                                                        GlobalGraphColors()[number], FullScale, 10,
                                                        ReadingRight);
        // After an even bar the rectangle moves to the right column; after an odd one it returns
        // to the left and goes down a row.
        if (i % 2 == 0) {
            rect.left += columnStep;
            rect.right += columnStep;
        } else {
            rect.left = leftMargin;
            rect.right = leftMargin + barWidth;
            rect.top += rowStep;
            rect.bottom += rowStep;
        }
        ++IndicatorCount;
    }
}

// Adds to sums, so the caller must clear them first. The frames run from first up to, but not
// including, end.
void TEMGLevelView::SumDeviations(RawDataFile& recording, unsigned first, unsigned end,
                                  double* sums) {
    const unsigned channels = recording.NumberOfChannels();
    // Computed in 64 bits, so that the test against the buffer's size is not fooled by a product
    // that wrapped.
    const unsigned long long lastIndex = static_cast<unsigned long long>(end) * channels;
    // Read only: a lock would count as a change of the samples.
    const void* buffer = recording.SampleBuffer();
    if (buffer && lastIndex <= recording.MaxIndex()) {
        // Every sample of the window lies in the buffer: read it directly.
        if (recording.DataWidth() == 8) {
            SumBuffer(static_cast<const unsigned char*>(buffer), channels, first, end,
                      IndicatorCount, ChannelOrders, Baselines, sums);
        } else {
            SumBuffer(static_cast<const unsigned short*>(buffer), channels, first, end,
                      IndicatorCount, ChannelOrders, Baselines, sums);
        }
    } else {
        // A damaged recording: the sample access gives 0 outside the buffer.
        for (unsigned frame = first; frame < end; ++frame) {
            for (int i = 0; i < IndicatorCount; ++i) {
                const unsigned index = frame * channels + static_cast<unsigned>(ChannelOrders[i]);
                sums[i] += std::abs(static_cast<int>(recording[index]) - Baselines[i]);
            }
        }
    }
}

void TEMGLevelView::UpdateDisplay(unsigned sample, OWL::TDC* dc) {
    std::unique_ptr<OWL::TClientDC> own;
    std::unique_ptr<OWL::TFont> font;
    HFONT oldFont = nullptr;
    // Without a DC from the caller the view opens its own and sets up colours and font. A DC
    // passed in, as by Paint, must already have them.
    if (!dc) {
        own = std::make_unique<OWL::TClientDC>(GetHandle());
        dc = own.get();
        const bool printer = IsPrinter(*dc);
        dc->SetTextColor(printer ? TColor::Black : GetGridColor());
        dc->SetBkColor(printer ? TColor::White : GetBackgroundColor());
        font = std::make_unique<OWL::TFont>(FontName(), FontHeight, 0, 0, 0, FW_BOLD);
        oldFont = ::SelectObject(*dc, static_cast<HFONT>(*font));
    }

    // Kept even when nothing can be drawn, so that the next Paint shows this position. The levels
    // are cleared so that old ones do not reach the clipboard.
    CurrentSample = sample;
    std::fill(std::begin(Levels), std::end(Levels), 0.0f);
    RawDataFile* recording = CurrentRecording();
    if (recording && IndicatorCount > 0) {
        // Sample 1000 with a window of 400 frames covers 800 to 1200; sample 50 covers 0 to 250.
        // The comparison keeps the unsigned subtraction from wrapping, and the 64-bit sum does the
        // same at the upper end.
        const unsigned half = static_cast<unsigned>(WindowFrames / 2);
        const unsigned first = sample > half ? sample - half : 0;
        const unsigned long long wanted = static_cast<unsigned long long>(sample) + half;
        const unsigned end =
            static_cast<unsigned>(std::min<unsigned long long>(wanted, recording->SampleCount()));
        // A sample too far past the end leaves no frames. The test then prevents a division by
        // zero, and the levels stay 0.
        if (end > first) {
            double sums[MaxIndicators] = {};
            SumDeviations(*recording, first, end, sums);
            const unsigned frames = end - first;
            for (int i = 0; i < IndicatorCount; ++i) {
                // The factor times the mean deviation: with a factor of 2, 400 frames and a sum of
                // 4000 the level is 20.
                Levels[i] = static_cast<float>(LevelFactor / frames * sums[i]);
                Indicators[i]->DrawLevel(*dc, Levels[i]);
            }
        }
    }

    // The font is destroyed before the DC, as locals go in reverse order, so it must be deselected
    // here.
    if (own) {
        ::SelectObject(*dc, oldFont);
    }
}

// ---------------------------------------------------------------------------
// Window

void TEMGLevelView::Paint(OWL::TDC& dc, bool, TRect&) {
    const bool printer = IsPrinter(dc);
    const TColor background = printer ? TColor::White : GetBackgroundColor();
    dc.SetTextColor(printer ? TColor::Black : GetGridColor());
    dc.SetBkColor(background);
    const TRect client = GetClientRect();
    OWL::TBrush brush(background);
    // EvEraseBkgnd leaves the background to this fill, so it has to cover the whole client area.
    dc.FillRect(client, brush);

    // Called for its side effect: a replaced recording gets its bars before they are counted.
    CurrentRecording();
    if (IndicatorCount == 0) {
        return;
    }
    {
        OWL::TFont font(FontName(), FontHeight, 0, 0, 0, FontStyle());
        const HFONT oldFont = ::SelectObject(dc, static_cast<HFONT>(font));
        for (int i = 0; i < IndicatorCount; ++i) {
            Indicators[i]->Draw(dc);
        }
        // Draw has put down the labels and empty bars; this fills them for the last sample shown,
        // in the same font.
        UpdateDisplay(CurrentSample, &dc);
        ::SelectObject(dc, oldFont);
    }
    OWL::TFont font(FontName(), FontHeight, 0, 0, 0, FW_NORMAL);
    const HFONT oldFont = ::SelectObject(dc, static_cast<HFONT>(font));
    const std::string format = LoadAppString(IDS_MICROVOLT_SCALE);
    if (!format.empty()) {
        char caption[60];
        // The resource text serves as the format and must hold one conversion for a double. A
        // caption longer than 59 characters is cut.
        std::snprintf(caption, sizeof caption, format.c_str(), static_cast<double>(FullScale));
        const OWL::TSize size = dc.GetTextExtent(caption);
        dc.TextOut(0, client.bottom - size.cy, caption);
    }
    ::SelectObject(dc, oldFont);
}

// Tells Windows that the background is done, which avoids a flash before Paint fills it.
bool TEMGLevelView::EvEraseBkgnd(HDC) {
    return true;
}

void TEMGLevelView::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindowView::EvSize(sizeType, size);
    // A minimized window reports a size of 0 by 0; the bars then keep their last layout.
    if (size.cx != 0 || size.cy != 0) {
        CreateIndicators();
        Invalidate(true);
    }
}

// A repaint is enough for a replaced recording, because Paint goes through CurrentRecording.
bool TEMGLevelView::VnUpdate(LPARAM) {
    Invalidate(true);
    return true;
}

// The recording is still the same, so CurrentRecording would not notice the change. The bars hold
// the full scale they were made with and must be rebuilt here.
bool TEMGLevelView::VnScaleChanged(LPARAM) {
    CreateIndicators();
    Invalidate(true);
    return true;
}

// ---------------------------------------------------------------------------
// Commands

std::string TEMGLevelView::LevelsText() const {
    // Two lines, labels above levels, with a tab after each entry so that a spreadsheet puts them
    // in columns. A level of 42.3 is written as 42, padded to five characters.
    std::string text;
    for (int i = 0; i < IndicatorCount; ++i) {
        text += Indicators[i]->Label();
        text += '\t';
    }
    text += '\n';
    for (int i = 0; i < IndicatorCount; ++i) {
        char value[48];
        std::snprintf(value, sizeof value, "%5.0f\t", static_cast<double>(Levels[i]));
        text += value;
    }
    return text;
}

void TEMGLevelView::CmCopy() {
    clydocvw::CopyTextToClipboard(*this, LevelsText());
}

void TEMGLevelView::CmCopyEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

void TEMGLevelView::CmSaveAsImage() {
    SaveAsImage(MdiClientOf(Parent), this, GetViewName());
}

// The message carries the wanted picture size: the width in wParam, the height in lParam.
LRESULT TEMGLevelView::EvCopyView(WPARAM wParam, LPARAM lParam) {
    return CopyViewToClipboard(MdiClientOf(Parent), this, static_cast<int>(wParam),
                               static_cast<int>(lParam));
}
