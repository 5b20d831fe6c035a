/*
 * Turns the two average spectra of a summary into a table of means and shows it, prints it and
 * copies it as text. Recompute fetches the spectra and the sample rate from the document,
 * ComputeFrequencyMeans condenses them, and the result stays in Means, which Paint, ValuesText and
 * LabelsText read without touching the spectra again. A change of the data or of the interval
 * therefore has to pass through Recompute before the window is invalidated. The interval comes
 * from the registry when the view is constructed and goes back there through SetInterval.
 */
#include "views/jva/MeanFrequencyView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/Spectrum.h"
#include "docview/ViewSizing.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Scroller.h"
#include "platform/win/GlobalMemory.h"
#include "shared/RegistryPaths.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVAViewModule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using clydocvw::LoadAppString;
using namespace clyjvavw;

namespace {

// Strings of the main program.
constexpr UINT kViewName = 1163; // "Frequency Means"
constexpr UINT kRight = 5010;    // "Right"
constexpr UINT kLeft = 5011;     // "Left"
constexpr UINT kHz = 5026;       // "Hz"

// Stands in when the registry holds no usable interval. The minimum and maximum below are handed
// to the input dialog only; ReadIntervalSetting and SetInterval accept any value from 1 up.
constexpr int kDefaultInterval = 50;
constexpr int kMinimumInterval = 10;
constexpr int kMaximumInterval = 500;
constexpr const char* kIntervalValue = "FFTAveInterval";

// The spectra's scale to the measurements' units, in single precision as
// the measurements use it.
const double kScale = static_cast<double>(static_cast<float>(1.28 / 13.0));

std::string IntervalKey() {
    return RegistryRootKey + "\\JVA";
}

// Cuts results at 63 characters, so it suits single cells and labels only. The arguments go
// through C varargs: a std::string has to be passed as c_str().
template <typename... Args> std::string Format(const char* format, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Paint uses this to leave out the grey background on a printer, where the rows go straight onto
// the paper.
bool OnPaper(const OWL::TDC& dc) {
    return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

} // namespace

// Walks both spectra once with a shared index j that is not reset between intervals, so no value
// counts twice. With a rate of 4000 and 1000 values, a is 2000 and perHertz 0.5; at an interval of
// 50 there are 40 rows, the first taking indices 0 to 24 (floor(0.5 * 51) = 25) and the second 25
// to 49 (floor(0.5 * 101) = 50). A zero or negative input gives an empty table.
TFrequencyMeans ComputeFrequencyMeans(const FFT_Results& left, const FFT_Results& right,
                                      int sampleRate, int interval) {
    TFrequencyMeans means;
    const int a = static_cast<int>(sampleRate * 0.5);
    const int b = left.Count();
    if (interval < 1 || a < 1 || b < 1) {
        return means;
    }
    // The division drops a remainder: half a rate of 2000 Hz at an interval of 300 gives 6 rows,
    // and the values above the last bound of 1801 Hz enter no mean.
    const int count = a / interval;
    means.Left.assign(static_cast<std::size_t>(count), 0.0);
    means.Right.assign(static_cast<std::size_t>(count), 0.0);
    means.Counts.assign(static_cast<std::size_t>(count), 0);
    // Both spectra cover 0 Hz to a; no index may pass either of them.
    const int n = std::min(b, right.Count());
    // Taken from the left spectrum's length for both sides. If the right one is shorter, n stops
    // the walk at its end and the remaining intervals stay empty on both sides.
    const double perHertz = static_cast<double>(b) / a;
    int j = 0;
    for (int i = 0; i < count; ++i) {
        // The bound is exclusive and lies one hertz past the interval's upper edge: 51, 101, 151
        // for an interval of 50.
        const int bound = interval + 1 + i * interval;
        const int end = std::min(static_cast<int>(std::floor(perHertz * bound)), n);
        double l = 0.0;
        double r = 0.0;
        int added = 0;
        for (; j < end; ++j, ++added) {
            l += left[j];
            r += right[j];
        }
        const auto k = static_cast<std::size_t>(i);
        means.Counts[k] = added;
        // Coarse spectra leave some intervals without a value: 10 values over 2000 Hz give 0.005
        // per hertz, so at an interval of 50 the first three bounds all floor to 0. The test also
        // keeps the division by added from meeting zero.
        if (added > 0) {
            const double factor = (static_cast<double>(a) / b) * kScale / added;
            means.Left[k] = l * factor;
            means.Right[k] = r * factor;
        }
    }
    return means;
}

const OWL::TResponseTable<TMeanFrequencyView> TMeanFrequencyView::ResponseTable{
    {&TSummaryPageView::ResponseTable},
    {
        OWL::OnCommand(CM_MEANFREQUENCYCOPY, &TMeanFrequencyView::CmCopy),
        OWL::OnCommandEnable(CM_MEANFREQUENCYCOPY, &TMeanFrequencyView::CeCopy),
        OWL::OnCommand(CM_MEANFREQUENCYCOPYLABELS, &TMeanFrequencyView::CmCopyLabels),
        OWL::OnCommandEnable(CM_MEANFREQUENCYCOPYLABELS, &TMeanFrequencyView::CeCopy),
        OWL::OnCommand(CM_MEANFREQUENCYINTERVAL, &TMeanFrequencyView::CmSetInterval),
        OWL::OnViewNotify(vnDataChanged, &TMeanFrequencyView::VnDataChanged),
    }};

// Reads the interval here, before SetupWindow runs the first Recompute. The scroll range of 100 by
// 100 is a placeholder until Paint has measured the table.
TMeanFrequencyView::TMeanFrequencyView(TJVASummaryDocument& document, OWL::TWindow* parent)
    : TSummaryPageView(document, parent), Document(&document), Interval(ReadIntervalSetting()) {
    Attr.Style |= WS_HSCROLL | WS_VSCROLL;
    Scroller = new OWL::TScroller(this, 1, 1, 100, 100);
    SetViewMenu(new OWL::TMenuDescr(kMeanFrequencyMenu, 0, 0, 1, 0, 0, 0, &clyjvavw::Module()));
}

TMeanFrequencyView::~TMeanFrequencyView() = default;

// The buffer is static so that the returned pointer outlives the call; each call fills it again,
// and names are cut at 39 characters.
const char* TMeanFrequencyView::StaticName() {
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LoadAppString(kViewName).c_str());
    return name;
}

const char* TMeanFrequencyView::GetViewName() {
    return StaticName();
}

void TMeanFrequencyView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    Recompute();
}

// Opens the key with the create call, so a missing key is made and then simply lacks the value.
// The type and size are checked because another kind of value under this name would leave
// meaningless bytes in the number.
int TMeanFrequencyView::ReadIntervalSetting() {
    HKEY key = nullptr;
    if (RegCreateKeyEx(RegistryRoot, IntervalKey().c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return kDefaultInterval;
    }
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    const LONG result = RegQueryValueEx(key, kIntervalValue, nullptr, &type,
                                        reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // Read as signed, so a stored 0xFFFFFFFF becomes -1 and falls back to the default instead of
    // acting as a huge interval.
    const auto stored = static_cast<std::int32_t>(value);
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value || stored < 1) {
        return kDefaultInterval;
    }
    return stored;
}

// A failure is not reported: the new interval then still holds for this view, but the next one
// reads the old setting.
void TMeanFrequencyView::WriteIntervalSetting(int hertz) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(RegistryRoot, IntervalKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return;
    }
    const auto value = static_cast<DWORD>(hertz);
    RegSetValueEx(key, kIntervalValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                  sizeof value);
    RegCloseKey(key);
}

void TMeanFrequencyView::Recompute() {
    const FFT_Results* left = Document ? Document->GetLeftAverage() : nullptr;
    const FFT_Results* right = Document ? Document->GetRightAverage() : nullptr;
    RawDataFile* recording = Document ? Document->GetData() : nullptr;
    // Means is replaced as a whole or not at all, so Paint finds its three vectors equally long.
    if (!left || !right || !recording) {
        return;
    }
    Means = ComputeFrequencyMeans(*left, *right, recording->SampleRate(), Interval);
}

void TMeanFrequencyView::SetInterval(int hertz) {
    if (hertz < 1) {
        return;
    }
    Interval = hertz;
    WriteIntervalSetting(hertz);
    Recompute();
    Invalidate(true);
}

// The text buffer carries the number both ways: the present interval goes in as the dialog's
// initial text, and the edited text is read back only after OK.
void TMeanFrequencyView::CmSetInterval() {
    NumberStruct buffer;
    std::snprintf(buffer.text, sizeof buffer.text, "%d", Interval);
    char caption[] = "Set Average Interval (Hz)";
    // Owned by the view's window, or by the main window while the view has none.
    TIntegerDialog dialog(IsWindow() ? this : nullptr, kMeanFrequencyIntervalDialog, caption,
                          kMinimumInterval, kMaximumInterval, &buffer);
    dialog.SetModule(&clyjvavw::Module());
    if (dialog.Execute() == IDOK) {
        SetInterval(std::atoi(buffer.text));
    }
}

// Measures the table while drawing it, since the size depends on the font and on the number of
// rows. The text is right-aligned, so labelX, leftX and rightX are the right edges of their
// columns, each one "1200 Hz" cell wide.
void TMeanFrequencyView::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    const int oldWidth = ContentWidth;
    const int oldHeight = ContentHeight;
    if (!OnPaper(dc)) {
        const OWL::TBrush grey(static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
        dc.FillRect(rect, grey);
        dc.SetBkColor(OWL::TColor::LtGray);
    }
    dc.SetTextColor(OWL::TColor::Black);
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_BOLD);
    dc.SelectObject(font);

    const std::string hz = LoadAppString(kHz);
    const std::string leftTitle = LoadAppString(kLeft);
    const std::string rightTitle = LoadAppString(kRight);
    const OWL::TSize cell = dc.GetTextExtent("1200 Hz");
    const int labelX = cell.cx + 4;
    const int leftX = 2 * cell.cx + 4;
    const int rightX = 3 * cell.cx + 4;
    const UINT oldAlign = dc.SetTextAlign(TA_RIGHT);
    dc.TextOut(leftX, 4, leftTitle);
    dc.TextOut(rightX, 4, rightTitle);

    int y = 2 * dc.GetTextExtent(rightTitle).cy;
    std::string last;
    for (int k = 0; k < Means.Count(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Rows are labelled with the upper edge of their interval: at 50 Hz the first row reads 50
        // and the third 150.
        dc.TextOut(labelX, y, Format("%d %s", (k + 1) * Interval, hz.c_str()));
        // An interval without spectrum values has no mean: its cells stay empty.
        if (!Means.Empty(k)) {
            dc.TextOut(leftX, y, Format("% 6.2f", Means.Left[i]));
            last = Format("% 6.2f", Means.Right[i]);
            dc.TextOut(rightX, y, last);
        }
        y += cell.cy;
    }
    // Has to be measured before RestoreFont, while the table's font is still selected. Without any
    // mean, last is empty and adds no width.
    ContentWidth = rightX + dc.GetTextExtent(last.substr(0, 4)).cx + 4;
    ContentHeight = y + 4;
    dc.SetTextAlign(oldAlign);
    dc.RestoreFont();
    // Only a changed size is passed on, so an ordinary repaint leaves the scroller alone.
    if (ContentWidth != oldWidth || ContentHeight != oldHeight) {
        AdjustScroller(this, ContentWidth, ContentHeight);
    }
}

// Uses the same order as LabelsText, left side first, so that the two copied lines match column by
// column. Left means 1.5 and 2.25 with right means 3 and 4 give four fields in that order; an
// empty interval still writes its tab, or the later fields would shift.
std::string TMeanFrequencyView::ValuesText() const {
    std::string text;
    for (const std::vector<double>* side : {&Means.Left, &Means.Right}) {
        for (int k = 0; k < Means.Count(); ++k) {
            text += Means.Empty(k) ? std::string("\t")
                                   : Format("%6.2f\t", (*side)[static_cast<std::size_t>(k)]);
        }
    }
    return text + "\n";
}

// Counts from 1 because a label names the interval's upper edge; two rows at 50 Hz give L50Hz,
// L100Hz, R50Hz, R100Hz.
std::string TMeanFrequencyView::LabelsText() const {
    const std::string hz = LoadAppString(kHz);
    std::string text;
    for (const char* side : {"L", "R"}) {
        for (int k = 1; k <= Means.Count(); ++k) {
            text += Format("%s%d%s\t", side, k * Interval, hz.c_str());
        }
    }
    return text + "\n";
}

void TMeanFrequencyView::CmCopy() {
    CopyText(ValuesText());
}

void TMeanFrequencyView::CmCopyLabels() {
    CopyText(LabelsText());
}

// Serves both copy commands and does not look at the table; with no rows the copied text is a lone
// line feed.
void TMeanFrequencyView::CeCopy(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

// The table is a stored result, so a repaint alone would show the old means.
bool TMeanFrequencyView::VnDataChanged(LPARAM) {
    Recompute();
    Invalidate(true);
    return true;
}
