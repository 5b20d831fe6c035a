/*
 * Turns a recording's data into lines of text and draws them as a header block with a tabbed
 * channel table below. Paint builds the text afresh from the document, through HeaderLines and
 * ChannelLines, and records the drawn size in ContentSize. EvSize forces a paint and only then
 * fits the scroller to that size. The right-button handler edits two fields of the same recording
 * through AskValue.
 */
#include "docview/TraceInfoView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/TextLayout.h"
#include "docview/ViewSizing.h"
#include "platform/owl/DC.h"
#include "platform/owl/InputDialog.h"
#include "platform/owl/Scroller.h"
#include "platform/win/DateFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace clydocvw;

namespace {

// printf-style text from a format of the string table.
template <typename... Args> std::string Format(const std::string& format, Args... args) {
    // The first snprintf call writes nothing and returns the length needed; the second fills a
    // buffer with one byte more for the ending zero, which resize then cuts off. The arguments
    // must match the conversions of the format in type and order, since the compiler cannot check
    // a format loaded at run time. A failed or empty result gives an empty string.
    const int length = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), args...);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Tab stops of the channel table, from the left edge of the text.
constexpr int kTabStops[] = {100, 200};
constexpr int kLeft = 10;

// Writes a line with its tabs expanded to the table's stops; returns its width.
int TabbedLine(OWL::TDC& dc, int x, int y, const std::string& line, bool draw) {
    // Each pass handles the part up to the next tab and moves the pen past it. With draw off the
    // same steps only measure.
    int pen = x;
    std::size_t start = 0;
    int stop = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        const std::string part =
            line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (draw && !part.empty()) {
            dc.TextOut(pen, y, part);
        }
        pen += dc.GetTextExtent(part).cx;
        if (tab == std::string::npos) {
            break;
        }
        // The next stop past the pen; past the last stop, a stop every 100.
        int next = 0;
        // Stops are counted from x and not used twice in a line. With x = 10 they lie at 110, 210,
        // 310 and so on: a part that ends at 140 skips 110, and the next part starts at 210. A pen
        // exactly on a stop also moves to the following one.
        do {
            next = stop < 2 ? x + kTabStops[stop] : x + kTabStops[1] + 100 * (stop - 1);
            ++stop;
        } while (next <= pen);
        pen = next;
        start = tab + 1;
    }
    return pen - x;
}

} // namespace

const OWL::TResponseTable<TTraceInfoView> TTraceInfoView::ResponseTable{
    {&OWL::TWindowView::ResponseTable}, {}};

TTraceInfoView::TTraceInfoView(TDataDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Document(&doc) {
    Attr.Style |= WS_HSCROLL | WS_VSCROLL;
    Scroller = new OWL::TScroller(this, 1, 1, 100, 100);
}

TTraceInfoView::~TTraceInfoView() = default;

const char* TTraceInfoView::StaticName() {
    // The buffer is static so that the returned pointer outlives the call. Each call fills it
    // again, and a name over 39 characters is cut.
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LoadAppString(IDS_TRACE_INFORMATION).c_str());
    return name;
}

const char* TTraceInfoView::GetViewName() {
    return StaticName();
}

std::string TTraceInfoView::RecordingTimeText(RawDataFile& data) {
    FILETIME stamp{};
    data.GetTime(stamp);
    // A high half of zero is taken as no time stamp.
    if (stamp.dwHighDateTime != 0) {
        FILETIME local{};
        SYSTEMTIME parts{};
        char date[80];
        char time[40];
        if (::FileTimeToLocalFileTime(&stamp, &local) && ::FileTimeToSystemTime(&local, &parts) &&
            ::GetDateFormat(LOCALE_USER_DEFAULT, DATE_LONGDATE, &parts, nullptr, date,
                            sizeof date) > 0 &&
            ::GetTimeFormat(LOCALE_USER_DEFAULT, 0, &parts, "hh':'mm':'ss tt", time, sizeof time) >
                0) {
            // The milliseconds follow the seconds, before the AM/PM designator.
            std::string clock = time;
            // The last space stands before the designator: "02:05:09 PM" with 250 milliseconds
            // becomes "02:05:09.250 PM". Without a space the milliseconds go at the end.
            const std::size_t space = clock.rfind(' ');
            const std::string millis = "." + std::to_string(parts.wMilliseconds);
            clock.insert(space == std::string::npos ? clock.size() : space, millis);
            return std::string(date) + " at " + clock;
        }
    }
    // No time stamp, or one that cannot be shown: the stored date text.
    return data.Date() ? data.Date() : "";
}

std::vector<std::string> TTraceInfoView::HeaderLines(RawDataFile& data) {
    std::vector<std::string> lines;
    // This line is added even without a patient name, so the list is never empty; Paint relies on
    // that when it calls lines.front().
    lines.push_back(
        Format(LoadAppString(IDS_PATIENT), data.PatientName() ? data.PatientName() : ""));
    lines.push_back(Format(LoadAppString(IDS_RECORDED_ON), RecordingTimeText(data).c_str()));
    if (data.DoctorName() && *data.DoctorName()) {
        lines.push_back(Format(LoadAppString(IDS_RECORDED_BY), data.DoctorName()));
    }
    if (!data.GetName().empty()) {
        lines.push_back(Format(LoadAppString(IDS_PRESET), data.GetName().c_str()));
    }
    // The format string must take an int and then a double, the order of these two arguments.
    lines.push_back(Format(LoadAppString(IDS_SAMPLED_AT), static_cast<int>(data.SampleRate()),
                           data.SamplePeriod() * 0.001));
    lines.push_back(Format(LoadAppString(IDS_BIT_DATA), static_cast<int>(data.DataWidth())));
    if (data.Description() && *data.Description()) {
        lines.push_back(LoadAppString(IDS_DESCRIPTION) + data.Description());
    }
    // 0 leaves the line out, 1 is shown as left, and any other value as right.
    if (data.ChewingSide() != 0) {
        lines.push_back(
            LoadAppString(IDS_MASTICATION) +
            (data.ChewingSide() == 1 ? ": left side chewing " : ": right side chewing ") +
            ", bolus: " + (data.BolusType() ? data.BolusType() : ""));
    }
    return lines;
}

// The first line is the column heading, which Paint runs through the same tab stops as the rows.
// For data that is not 8-bit, a magnification of 4 becomes "4X".
std::vector<std::string> TTraceInfoView::ChannelLines(RawDataFile& data) {
    const bool eightBit = data.DataWidth() == 8;
    std::vector<std::string> table;
    table.push_back(
        LoadAppString(eightBit ? IDS_CHANNEL_AMPLIFICATION : IDS_CHANNEL_MAGNIFICATION));
    for (int slot = 0; slot < data.NumberOfChannels(); ++slot) {
        const char* label = data.ChannelLabel(slot);
        std::string line = std::string(label ? label : "") + "\t";
        if (eightBit) {
            const char* gain = data.GainString(slot);
            line += gain ? gain : "";
        } else {
            line += Format(std::string("%dX"), data.ChannelMagnification(slot));
        }
        table.push_back(line);
    }
    return table;
}

void TTraceInfoView::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    if (Parent && Parent->IsIconic()) {
        DefWindowProc(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetHDC()), 0);
        return;
    }
    // Windows reads a negative font height as a character height and a positive one as a cell
    // height, which includes internal leading. For a size of 10 the printer gets -10 and the
    // screen 12.
    int height = -SummaryFontSize();
    if (!IsRasterPrinter(dc)) {
        const OWL::TBrush grey(static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
        dc.FillRect(rect, grey);
        dc.SetBkColor(OWL::TColor::LtGray);
        height = SummaryFontSize() + 2;
    }
    OWL::TFont font(SummaryFontName(), height, 0, 0, 0, SummaryFontStyle());
    dc.SelectObject(font);
    dc.SetTextColor(OWL::TColor::Black);

    RawDataFile* data = Document ? Document->GetData() : nullptr;
    if (!data) {
        ContentSize = OWL::TSize(0, 0);
        // The font is a local object still selected in the DC, so it has to be taken out before
        // the return destroys it.
        dc.RestoreFont();
        return;
    }
    const std::vector<std::string> lines = HeaderLines(*data);
    // One and a half text heights per line: a height of 16 gives a step of 24. With four header
    // lines the channel table then starts at 10 + 4 * 24 + 16 = 122.
    const int step = (3 * dc.GetTextExtent(lines.front()).cy) / 2;
    int y = kLeft;
    int widest = 0;
    for (const std::string& line : lines) {
        dc.TextOut(kLeft, y, line);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(line).cx));
        y += step;
    }
    // One text height of room above the channel table.
    y += dc.GetTextExtent(lines.front()).cy;
    for (const std::string& line : ChannelLines(*data)) {
        widest = std::max(widest, TabbedLine(dc, kLeft, y, line, true));
        y += step;
    }
    ContentSize = OWL::TSize(kLeft + widest, y);
    dc.RestoreFont();
}

void TTraceInfoView::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindowView::EvSize(sizeType, size);
    // An empty size reaches the base class only; it must not be kept as the window's size or used
    // for a layout.
    if (size.cx == 0 && size.cy == 0) {
        return;
    }
    clydocvw::KeepRestoredSize(*this, sizeType);
    if (sizeType != SIZE_MINIMIZED) {
        Invalidate(true);
        UpdateWindow();
        AdjustScroller(this, ContentSize.cx, ContentSize.cy);
    }
}

bool TTraceInfoView::AskValue(const char* title, const char* prompt, unsigned current,
                              long& value) {
    // Twenty characters hold any 32-bit unsigned number with its ending zero. The dialog starts
    // from this text and writes the user's entry back into the same buffer, which is read after
    // OK; on cancel, value stays untouched.
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%u", current);
    OWL::TInputDialog dialog(this, title, prompt, buffer, sizeof buffer);
    if (dialog.Execute() != IDOK) {
        return false;
    }
    value = std::strtol(buffer, nullptr, 10);
    return true;
}

void TTraceInfoView::EvRButtonUp(UINT modKeys, const OWL::TPoint&) {
    RawDataFile* data = Document ? Document->GetData() : nullptr;
    // A value the 16-bit field cannot hold is refused like one that is not
    // above 0: the field keeps its value.
    auto usable = [](long value) {
        // 65535 is still taken, 0 and 65536 are not. The test is made on the long because the
        // later cast would wrap 65536 to 0.
        return value > 0 && value <= std::numeric_limits<unsigned short>::max();
    };
    long value = 0;
    // Shift is tested first, so with both keys held the sample rate is asked for. A non-null data
    // also proves that Document is set, which is why it is used below without a test.
    if (modKeys & MK_SHIFT) {
        if (data &&
            AskValue("Change Sample Rate", "Enter new Sample Rate", data->SampleRate(), value)) {
            if (usable(value)) {
                data->SampleRate(static_cast<unsigned short>(value));
            }
            Document->SetDirty(true);
        }
    } else if (modKeys & MK_CONTROL) {
        if (data && AskValue("Change Maximum Opening", "Enter new Maximum Opening",
                             data->MaximumOpening(), value)) {
            if (usable(value)) {
                data->MaximumOpening(static_cast<unsigned short>(value));
            }
            Document->SetDirty(true);
        }
    } else if (Parent) {
        Parent->SendMessage(WM_COMMAND, CM_ADDVIEW, 0);
    }
}
