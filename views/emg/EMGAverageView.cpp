/*
 * Shows the averaged recording as sweeps with the point values written along them, and copies
 * those values as text. The graph is built on demand from the document's averaged data and the
 * source's display scales, then kept between paints. A change of size, scale or window length
 * deletes it, and BuildAverageGraph makes a new one; a change of the visible range is passed to
 * the existing graph. Drawing and copying both choose their points through PointsInRange and scale
 * them by the source recording's gain.
 */
#include "views/emg/EMGAverageView.h"

#include "views/emg/EMGAverageDocument.h"
#include "views/emg/EMGViewModule.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/PictureExport.h"
#include "docview/SweepGraph.h"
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
#include <vector>

using namespace clydocvw;
using OWL::TColor;

namespace {

constexpr UINT IDS_AVERAGED_EMG = 1184; // "Averaged EMG"
constexpr double kMicrovoltsPerGainUnit = 1600.0;

// Values of slots with gain codes 32 and 48 get one decimal.
const char* FormatFor(RawDataFile& recording, int slot, bool copy) {
    // The copy formats end in a tab, which separates the values of a line in PointsText.
    const unsigned char gain = recording.ChannelGain(slot);
    const bool fine = gain == 32 || gain == 48;
    if (copy) {
        return fine ? "%5.1f\t" : "%3.0f\t";
    }
    return fine ? "%5.1f" : "%3.0f";
}

} // namespace

const OWL::TResponseTable<TEMGAverageView> TEMGAverageView::ResponseTable{
    {&TSweepView::ResponseTable},
    {
        OWL::OnViewNotify(vnScaleChanged, &TEMGAverageView::VnScaleChanged),
        OWL::OnCommand(CM_EDITCOPY, &TEMGAverageView::CmCopy),
        OWL::OnCommand(clyemgvw::CM_FILTERWIDTH, &TEMGAverageView::CmFilterWidth),
        OWL::OnMessage(WM_MOVEZOOM, &TEMGAverageView::EvMoveZoom),
        OWL::OnCommandEnable(CM_ZOOM, &TEMGAverageView::CmDisable),
        OWL::OnCommandEnable(CM_VERTICALSCALE1, &TEMGAverageView::CmDisable),
        OWL::OnCommandEnable(CM_VERTICALSCALE2, &TEMGAverageView::CmDisable),
        OWL::OnCommandEnable(CM_VERTICALSCALE5, &TEMGAverageView::CmDisable),
        OWL::OnCommandEnable(CM_VERTICALSCALE10, &TEMGAverageView::CmDisable),
        OWL::OnCommandEnable(CM_VERTICALSCALEPOINT5, &TEMGAverageView::CmDisable),
        OWL::OnCommandEnable(CM_VERTICALSCALE20, &TEMGAverageView::CmDisable),
    }};

TEMGAverageView::TEMGAverageView(TEMGAverageDocument& doc, OWL::TWindow* parent)
    : TSweepView(doc, parent), AverageDocument(&doc) {
    SetViewMenu(new OWL::TMenuDescr(clyemgvw::kEMGAverageViewMenu, 0, 0, 1, 0, 0, 0,
                                    &clyemgvw::Module()));
    LoadsViewAccelerators = false;
}

TEMGAverageView::~TEMGAverageView() = default;

const char* TEMGAverageView::StaticName() {
    // Static, so the returned pointer stays valid after the call. The last byte is never written
    // and remains zero, which terminates a text cut at 39 characters.
    static char name[40];
    const std::string text = LoadAppString(IDS_AVERAGED_EMG);
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    return name;
}

const char* TEMGAverageView::GetViewName() {
    return StaticName();
}

// ---------------------------------------------------------------------------
// Graph

void TEMGAverageView::DeleteGraph() {
    delete Graph;
    // BuildAverageGraph does nothing while this pointer is set, so it must be cleared for a new
    // graph to be made.
    Graph = nullptr;
}

void TEMGAverageView::BuildAverageGraph() {
    if (Graph) {
        return;
    }
    RawDataFile* averaged = AverageDocument->GetAveragedData();
    // Without averaged data Graph stays null; Show and PointsText test for that after calling
    // here.
    if (!averaged) {
        return;
    }
    const OWL::TRect client = GetClientRect();
    // The source recording's display scales, so the envelopes share the
    // sweep's vertical scale.
    double scales[16];
    for (int slot = 0; slot < 16; ++slot) {
        scales[slot] = AverageDocument->SourceScale(slot);
    }
    Graph = new TSweepAverageGraph(0, 0, Origin.x, Origin.y, client.right, client.bottom, averaged,
                                   scales, GlobalGraphColors(), ChannelMask, Multiplier);
    Graph->DataLimits(RangeStart, RangeWidth, true);
}

void TEMGAverageView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    OWL::TRect client;
    PaintGraph(dc, client);
}

void TEMGAverageView::Show(OWL::TDC& dc) {
    BuildAverageGraph();
    if (!Graph) {
        return;
    }
    Graph->Grid(GridOn);
    Graph->Show(dc);
    Graph->DrawGrid(dc);
    Graph->InitializeData(dc, true);
    Graph->DrawData(dc, 0, 0);
    // Comes last so that the numbers lie on top of the grid and the curves. It uses Graph
    // unchecked and relies on the test above.
    DrawPointValues(dc);
}

// Gives the half-open index range [first, last) of the points in view, relying on ascending
// frames. Points at 0, 32, 64 and 96 with a range starting at 40 and 60 wide give first 2 and last
// 4. With no point in view both equal the point count. The end is summed in 64 bits so that it
// cannot wrap.
void TEMGAverageView::PointsInRange(unsigned& first, unsigned& last) const {
    const std::vector<unsigned>& samples = AverageDocument->GetPointSamples();
    const unsigned count = AverageDocument->GetPointCount();
    const unsigned long long end = static_cast<unsigned long long>(RangeStart) + RangeWidth;
    first = count;
    last = count;
    for (unsigned p = 0; p < count; ++p) {
        if (samples[p] >= RangeStart && samples[p] < end) {
            first = p;
            break;
        }
    }
    last = first;
    while (last < count && samples[last] < end) {
        ++last;
    }
}

void TEMGAverageView::DrawPointValues(OWL::TDC& dc) {
    RawDataFile* source = AverageDocument->GetSourceData();
    // A zero range width would be a divisor in the x position below.
    if (!source || RangeWidth == 0) {
        return;
    }
    const int height = std::abs(FontSize()) - 4;
    OWL::TFont font(FontName(), -height, 0, 0, 0, FW_NORMAL);
    // The previous font is selected back at the end, because `font` is deleted on return and must
    // not still be selected in the DC then.
    const HFONT oldFont = ::SelectObject(dc, static_cast<HFONT>(font));
    dc.SetTextColor(IsPrinterDC(dc) ? CheckColor(GetGridColor()) : GetGridColor());
    dc.SetBkMode(TRANSPARENT);

    unsigned first = 0, last = 0;
    PointsInRange(first, last);
    unsigned n = last - first;
    double step = 1.0;
    // Too many points are thinned evenly instead of cut off at the right. If the limit were 20, 50
    // points would give a step of 2.5 and the offsets 0, 2, 5, 7 and so on up to 47, which stays
    // inside the range.
    if (n > MaxValuesPerChannel) {
        step = n / static_cast<double>(MaxValuesPerChannel);
        n = MaxValuesPerChannel;
    }
    const OWL::TRect client = GetClientRect();
    const int plotWidth = client.right - Origin.x;
    const std::vector<unsigned>& samples = AverageDocument->GetPointSamples();
    for (int number = 4; number <= 11 && n > 0; ++number) {
        TDataChannel* channel = Graph->GetDataChannel(number);
        const int slot = source->GetChannelOrder(number);
        if (!channel || slot == 255) {
            continue;
        }
        const double scale = source->gain_as_float(slot) * kMicrovoltsPerGainUnit;
        const char* format = FormatFor(*source, slot, false);
        const OWL::TPoint base(channel->Origin().x + 1, channel->Origin().y - 2);
        const std::vector<double>& values = AverageDocument->GetPointValues(number);
        for (unsigned m = 0; m < n; ++m) {
            const unsigned j = first + static_cast<unsigned>(m * step);
            char text[32];
            std::snprintf(text, sizeof text, format, values[j] * scale);
            // Maps the frame linearly onto the plot: with a range from 1000, 2000 wide, on 800
            // pixels, frame 1500 lands 200 pixels right of the base. The product is formed in 64
            // bits, since a long recording times the plot width can exceed 32 bits.
            const long long offset = static_cast<long long>(samples[j]) - RangeStart;
            const int x = base.x + static_cast<int>(offset * plotWidth / RangeWidth);
            dc.TextOut(x, base.y, text);
        }
    }
    ::SelectObject(dc, oldFont);
}

// ---------------------------------------------------------------------------
// Messages and commands

void TEMGAverageView::EvSize(UINT sizeType, const OWL::TSize& size) {
    // Calls TWindowView directly, passing over TSweepView, because this view rebuilds its own kind
    // of graph below.
    OWL::TWindowView::EvSize(sizeType, size);
    if (size.cx == 0 || size.cy == 0 || sizeType == SIZE_MINIMIZED) {
        return;
    }
    // An unchanged size keeps the graph; ClientRect holds the size last handled for this
    // comparison.
    if (size.cx == ClientRect.right && size.cy == ClientRect.bottom) {
        return;
    }
    ClientRect = OWL::TRect(0, 0, size.cx, size.cy);
    Invalidate(false);
    DeleteGraph();
    BuildAverageGraph();
}

void TEMGAverageView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (key == VK_APPS) {
        ShowViewMenuPopup();
        return;
    }
    OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
}

bool TEMGAverageView::VnScaleChanged(LPARAM) {
    // The graph received the scales when it was built, so it has to be replaced; the next paint
    // does that with the new ones.
    DeleteGraph();
    Invalidate(true);
    return true;
}

LRESULT TEMGAverageView::EvMoveZoom(WPARAM, LPARAM lParam) {
    const auto* request = reinterpret_cast<const TZoomRequest*>(lParam);
    if (!request) {
        return 0;
    }
    RangeStart = request->FirstSample;
    RangeWidth = request->Width;
    // Only the range changes, so the graph is kept. If there is none yet, the next build picks up
    // the two stored values.
    if (Graph) {
        Graph->DataLimits(RangeStart, RangeWidth, true);
    }
    Invalidate(false);
    return 0;
}

void TEMGAverageView::CmDisable(OWL::TCommandEnabler& ce) {
    ce.Enable(false);
}

// Makes one line per channel that the graph shows, holding every point in view without the
// thinning used on screen. The graph is built first because the order of the lines comes from its
// channel origins.
std::string TEMGAverageView::PointsText() {
    BuildAverageGraph();
    RawDataFile* source = AverageDocument->GetSourceData();
    if (!Graph || !source) {
        return {};
    }
    unsigned first = 0, last = 0;
    PointsInRange(first, last);
    // The scale and format of channel 4 serve every channel (the first EMG
    // slot's when channel 4 is not recorded).
    int slot = source->GetChannelOrder(4);
    if (slot == 255) {
        for (int number = 5; number <= 11 && slot == 255; ++number) {
            slot = source->GetChannelOrder(number);
        }
    }
    if (slot == 255) {
        return {};
    }
    const double scale = source->gain_as_float(slot) * kMicrovoltsPerGainUnit;
    const char* format = FormatFor(*source, slot, true);

    // The channel drawn lowest comes first (y runs upward in the graph).
    std::vector<std::pair<int, int>> shown; // origin y, channel number
    for (int number = 4; number <= 11; ++number) {
        if (TDataChannel* channel = Graph->GetDataChannel(number)) {
            shown.emplace_back(channel->Origin().y, number);
        }
    }
    // Channels with equal origins stay in ascending number order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        const std::vector<double>& values = AverageDocument->GetPointValues(it->second);
        for (unsigned p = first; p < last; ++p) {
            char value[32];
            std::snprintf(value, sizeof value, format, values[p] * scale);
            text += value;
        }
        text += "\n";
    }
    return text;
}

void TEMGAverageView::CmCopy() {
    Hourglass(true);
    OWL::TClipboard clipboard(GetHandle());
    if (clipboard.IsOpen() && clipboard.EmptyClipboard()) {
        const std::string text = PointsText();
        // The clipboard requires movable memory, and CF_TEXT a terminating zero, hence the extra
        // byte. Once SetClipboardData succeeds the system owns the block, so it is freed here only
        // on failure.
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
        if (block) {
            auto* data = static_cast<char*>(::GlobalLock(block));
            std::memcpy(data, text.c_str(), text.size() + 1);
            ::GlobalUnlock(block);
            if (!clipboard.SetClipboardData(CF_TEXT, block)) {
                ::GlobalFree(block);
            }
        }
    }
    if (clipboard.IsOpen()) {
        clipboard.CloseClipboard();
    }
    Hourglass(false);
}

void TEMGAverageView::ApplyFilterWidth(const char* text) {
    AverageDocument->FilterWidth(std::atoi(text));
    // The graph was built on the previous averaged recording, so it is dropped and the next paint
    // builds one on the new data.
    DeleteGraph();
    Invalidate(true);
}

void TEMGAverageView::CmFilterWidth() {
    NumberStruct buffer;
    std::snprintf(buffer.text, sizeof buffer.text, "%d", AverageDocument->GetFilterWidthMs());
    std::string prompt = clyemgvw::Module().LoadString(clyemgvw::IDS_FILTER_WIDTH_PROMPT);
    // The prompt is copied into a writable, terminated buffer that lives until the dialog has
    // finished.
    std::vector<char> caption(prompt.begin(), prompt.end());
    caption.push_back('\0');
    TIntegerDialog dialog(this, clyemgvw::kNumberDialog, caption.data(), 1, 300, &buffer);
    // Must precede Execute, so that the dialog template is looked up in the EMG module.
    dialog.SetModule(&clyemgvw::Module());
    if (dialog.Execute() == IDOK) {
        ApplyFilterWidth(buffer.text);
    }
}
