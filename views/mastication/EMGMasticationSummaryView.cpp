/*
 * Draws a scrolling one-page summary of the averaged muscle activity: a table with one column per
 * muscle, a bar chart of each muscle's share, and the RMS settings. Paint reads the values from
 * the document on each call and measures the page as it draws, which in turn sets the scroll
 * range. The same document values feed RowText, the single source for both the copy commands and
 * their enabling. Without an average, Paint shows only names, labels and a message, and RowText
 * gives only the labels. Notifications from the document trigger the repaint.
 */
#include "views/mastication/EMGMasticationSummaryView.h"

#include "data/RawDataFile.h"
#include "docview/ClipboardText.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphDrawing.h"
#include "docview/GraphSymbol.h"
#include "docview/PictureExport.h"
#include "docview/ViewSizing.h"
#include "image/WindowButton.h"
#include "platform/help/Help.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/ContextMenu.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Scroller.h"
#include "platform/win/GlobalMemory.h"
#include "views/mastication/FiniteValues.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/ValueText.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using clydocvw::LoadAppString;
using namespace clychwvw;

namespace {

// Strings of the main program.
constexpr UINT kNarrativeCaption = 1161; // "Narrative": sizes the Help button
constexpr UINT kViewNameString = 1273;   // "ACC Summary"
// The template of the EMG analysis's narrative.
constexpr const char* kNarrativeKey = "EMGCHWNAR";
// The longest view name.
constexpr std::size_t kViewNameLength = 119;

const OWL::TColor kBlack(0, 0, 0);
const OWL::TColor kWhite(255, 255, 255);
const OWL::TColor kNegativeColour(255, 0, 0);
// The outline of a bar of a muscle that is no elevator.
const OWL::TColor kOtherMuscleColour(128, 64, 255);

// The rows of the table, top to bottom.
constexpr UINT kRowNames[] = {
    IDS_ACCSUM_MEAN_AREA,         IDS_ACCSUM_SD_AREA,           IDS_ACCSUM_CV,
    IDS_ACCSUM_PEAK_AMPLITUDE,    IDS_ACCSUM_SD_PEAK_AMPLITUDE, IDS_ACCSUM_TIME_TO_PEAK,
    IDS_ACCSUM_TIME_TO_HALF_PEAK, IDS_ACCSUM_PEAK_TO_OCCLUSION, IDS_ACCSUM_MEAN_CYCLE_LENGTH};
// Paint writes the values by position, so its sequence of value() calls has to follow kRowNames.
// The last row is apart: it holds one number for the whole analysis.
constexpr int kRowCount = static_cast<int>(std::size(kRowNames));

// Reads from this library's own module, whereas LoadAppString serves the strings of the main
// program.
std::string Text(UINT id) {
    return clychwvw::Module().LoadString(id);
}

// The result depends on the font selected in the DC at that moment, so a width measured in the
// plain font does not fit bold text.
int Width(const OWL::TDC& dc, const std::string& text) {
    return dc.GetTextExtent(text).cx;
}

// The height of a line of text; an empty text still takes a line.
int Height(const OWL::TDC& dc, const std::string& text) {
    return dc.GetTextExtent(text.empty() ? std::string(" ") : text).cy;
}

// A width of 0 lets GDI choose the width that suits the height. Paint makes a plain and a bold
// font this way.
OWL::TFont SummaryFont(int weight) {
    return OWL::TFont(SummaryFontName(), SummaryFontSize(), 0, 0, 0, weight,
                      DEFAULT_PITCH | FF_DONTCARE, false, false, false, DEFAULT_CHARSET);
}

// "%d of %d cycles have silent periods" with the two counts. The loaded
// text is never used as a format: each "%d" is replaced in turn.
std::string SilentPeriodLine(int periods, int cycles) {
    // The inserted digits never contain "%d", so the second search finds the second placeholder: 3
    // and 12 give "3 of 12 cycles...". A text with fewer placeholders simply takes fewer numbers.
    std::string text = Text(IDS_ACCSUM_SILENT_PERIODS);
    for (int value : {periods, cycles}) {
        const std::size_t at = text.find("%d");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, std::to_string(value));
    }
    return text;
}

// A per-cycle series of a muscle's average: its mean or its standard
// deviation; no number without the series.
double SeriesMean(const TCycleAverage* series) {
    // The point count is tested before index 0 is read; a missing or empty series gives NaN
    // instead of a plausible zero.
    return series && series->NumberOfPoints() > 0 ? series->Mean(0) : std::nan("");
}
double SeriesSD(const TCycleAverage* series) {
    return series && series->NumberOfPoints() > 0 ? series->SD(0) : std::nan("");
}

// The RMS trace's description ("" without a trace).
std::string Description(const TEMGMasticationDocument& doc) {
    const RawDataFile* trace = doc.GetRMSData();
    // Description() may give null, and building a std::string from a null pointer is undefined,
    // hence the test on return.
    const char* text = trace ? trace->Description() : nullptr;
    return text ? text : "";
}

// The time constant (ms) of the RMS trace the analysis reads.
int TimeConstant(const TEMGMasticationDocument& doc) {
    const TEMG_RMSDocument* rms = doc.GetRMSDocument();
    return rms ? rms->TimeConstant() : 0;
}

bool IsElevator(const TEMGMasticationDocument& doc, int muscle) {
    const RawDataFile* trace = doc.GetRMSData();
    // A muscle's index in the analysis is not its channel in the trace, so ChannelNumber
    // translates it first. Without a trace no muscle counts as an elevator, the chart's total
    // stays 0 and no bars appear.
    return trace && trace->IsElevatorMuscle(doc.ChannelNumber(muscle));
}

} // namespace

// A copy command needs three things to work: its handler here, its CeCopyRow entry here, and a
// case in RowText. Without the case RowText returns an empty text and the command stays disabled.
const OWL::TResponseTable<TEMGMasticationSummaryView> TEMGMasticationSummaryView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnCommand(CM_ACCSUM_COPYLABELS, &TEMGMasticationSummaryView::CmCopyLabels),
        OWL::OnCommand(CM_ACCSUM_COPYAREAS, &TEMGMasticationSummaryView::CmCopyAreas),
        OWL::OnCommand(CM_ACCSUM_COPYSDS, &TEMGMasticationSummaryView::CmCopySDs),
        OWL::OnCommand(CM_ACCSUM_COPYCVS, &TEMGMasticationSummaryView::CmCopyCVs),
        OWL::OnCommand(CM_ACCSUM_COPYPEAKS, &TEMGMasticationSummaryView::CmCopyPeaks),
        OWL::OnCommand(CM_ACCSUM_COPYPEAKSDS, &TEMGMasticationSummaryView::CmCopyPeakSDs),
        OWL::OnCommand(CM_ACCSUM_COPYPEAKTIMES, &TEMGMasticationSummaryView::CmCopyPeakTimes),
        OWL::OnCommand(CM_ACCSUM_COPYRISINGTIMES, &TEMGMasticationSummaryView::CmCopyRisingTimes),
        OWL::OnCommand(CM_ACCSUM_COPYPEAKTOCLOSE,
                       &TEMGMasticationSummaryView::CmCopyPeakToCloseTimes),
        OWL::OnCommandEnable(CM_ACCSUM_COPYLABELS, &TEMGMasticationSummaryView::CeCopyRow),
        OWL::OnCommandEnable(CM_ACCSUM_COPYAREAS, &TEMGMasticationSummaryView::CeCopyRow),
        OWL::OnCommandEnable(CM_ACCSUM_COPYSDS, &TEMGMasticationSummaryView::CeCopyRow),
        OWL::OnCommandEnable(CM_ACCSUM_COPYCVS, &TEMGMasticationSummaryView::CeCopyRow),
        OWL::OnCommandEnable(CM_ACCSUM_COPYPEAKS, &TEMGMasticationSummaryView::CeCopyRow),
        OWL::OnCommandEnable(CM_ACCSUM_COPYPEAKSDS, &TEMGMasticationSummaryView::CeCopyRow),
        OWL::OnCommandEnable(CM_ACCSUM_COPYPEAKTIMES, &TEMGMasticationSummaryView::CeCopyRow),
        OWL::OnCommandEnable(CM_ACCSUM_COPYRISINGTIMES, &TEMGMasticationSummaryView::CeCopyRow),
        OWL::OnCommandEnable(CM_ACCSUM_COPYPEAKTOCLOSE, &TEMGMasticationSummaryView::CeCopyRow),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TEMGMasticationSummaryView::EvCopyView),
        OWL::OnCommand(CM_ACCSUM_HELP, &TEMGMasticationSummaryView::CmHelp),
        OWL::OnCommand(CM_ACCSUM_NARRATIVE, &TEMGMasticationSummaryView::CmNarrative),
        OWL::OnCommandEnable(CM_ACCSUM_NARRATIVE, &TEMGMasticationSummaryView::CeNarrative),
        OWL::OnViewNotify(TEMGMasticationDocument::kAnalysisChanged,
                          &TEMGMasticationSummaryView::VnDataChanged),
        OWL::OnViewNotify(OWL::vnCommit, &TEMGMasticationSummaryView::VnCommit),
        OWL::OnViewNotify(OWL::vnRevert, &TEMGMasticationSummaryView::VnRevert),
        OWL::OnViewNotify(OWL::vnViewClosed, &TEMGMasticationSummaryView::VnViewClosed),
    }};

TEMGMasticationSummaryView::TEMGMasticationSummaryView(TEMGMasticationDocument& doc,
                                                       OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Doc(&doc) {
    // The scroll bars are asked for here because the style has to be set before the window is
    // created.
    Attr.Style |= WS_VSCROLL | WS_HSCROLL;
    // These are only starting ranges; Paint replaces them through AdjustScroller once it has
    // measured the page.
    Scroller = new OWL::TScroller(this, 1, 1, 100, 100);

    // The Help button is as large as the word "Narrative" with a margin.
    OWL::TScreenDC screen;
    // The view has no window of its own during construction, so the text is measured on a screen
    // DC.
    const OWL::TSize extent = screen.GetTextExtent(LoadAppString(kNarrativeCaption));
    // A caption of 60 x 16 pixels gives a button of 66 x 20.
    const int w = static_cast<int>(extent.cx * 1.1);
    const int h = static_cast<int>(extent.cy * 1.25);
    HelpButton = new TWindowButton(this, CM_ACCSUM_HELP, "Help", 0, 0, w, h);
    // Paint starts the text this far down on screen, so that the button does not cover the
    // description.
    VerticalOffset = h;

    SetViewMenu(new OWL::TMenuDescr(kEMGSummaryViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
}

TEMGMasticationSummaryView::~TEMGMasticationSummaryView() = default;

void TEMGMasticationSummaryView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
}

const char* TEMGMasticationSummaryView::StaticName() {
    // The static string keeps the returned pointer valid after the return, but the next call may
    // replace its buffer, so callers should not hold on to it.
    static std::string name;
    name = LoadAppString(kViewNameString);
    return name.c_str();
}

const char* TEMGMasticationSummaryView::GetViewName() {
    // The text is kept in a member because the caller gets a pointer into it. The next call
    // rebuilds it, so the pointer lasts only until then.
    ViewName = LoadAppString(kViewNameString);
    if (Doc && !Doc->GetTitle().empty())
        ViewName += " - " + Doc->GetTitle();
    if (ViewName.size() > kViewNameLength)
        ViewName.resize(kViewNameLength);
    return ViewName.c_str();
}

bool TEMGMasticationSummaryView::HasAverage() const {
    // Guards the values in both Paint and RowText. It also promises at least one muscle, which the
    // chart needs for column(muscles - 1).
    return Doc && Doc->NumberOfMuscles() > 0 && Doc->HasACC();
}

// ---- Painting --------------------------------------------------------------------------------

void TEMGMasticationSummaryView::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    if (IsIconic() || !Doc)
        return;
    TEMGMasticationDocument& doc = *Doc;
    // The old size is kept for the comparison at the end. Within a paint the size only grows,
    // since each measurement is merged with std::max.
    const int oldWidth = ContentWidth;
    const int oldHeight = ContentHeight;
    // Printing changes four things: the background is white, nothing is filled, the button's room
    // is dropped, and the pen and text colours that may not be black go through CheckColor.
    const bool paper = DrawsOnPrinter(dc);
    // The count bounds the columns, the labels and the bars alike; a negative count becomes 0 and
    // draws an empty table.
    const int muscles = std::clamp(doc.NumberOfMuscles(), 0, 8);

    // The gap between the row names and the first column, in the DC's font.
    const int gap = 3 * Width(dc, "999.9") / 2;

    const OWL::TColor background = paper ? kWhite : GetSummaryColor();
    OWL::TBrush brush(background);
    // This fill is the only erasing on screen, because EvEraseBkgnd suppresses the normal one.
    if (!paper)
        dc.FillRect(rect, brush);
    dc.SetBkColor(background);
    const int offset = paper ? 0 : VerticalOffset;
    // The brush stays selected until the end of the paint, so Rectangle later fills the bars with
    // the page's background and only their outline stands out.
    dc.SelectObject(brush);
    dc.SetTextColor(kBlack);
    OWL::TFont plain = SummaryFont(SummaryFontStyle());
    dc.SelectObject(plain);

    // The page scrolls with the scroller: its top-left corner is the
    // logical origin, the Help button's room kept above it on screen.
    const int x0 = 2;
    int y = offset + 2;

    // The recording's description and the averaged cycles.
    const std::string description = Description(doc);
    dc.TextOut(0, y, description);
    ContentWidth = std::max(ContentWidth, Width(dc, description));
    y += Height(dc, description);
    const std::string cyclesLabel = Text(IDS_ACCSUM_SELECTED_CYCLES);
    dc.TextOut(x0, y, cyclesLabel);
    // The position after the label is remembered here, while the plain font is selected; the cycle
    // numbers follow later in bold.
    const OWL::TPoint cyclesAt(x0 + Width(dc, cyclesLabel), y);
    y += Height(dc, cyclesLabel);

    // Columns: right edges one step apart, the first after the widest row
    // name.
    OWL::TFont bold = SummaryFont(FW_BOLD);
    dc.RestoreFont();
    dc.SelectObject(bold);
    // With "999.9" 30 pixels wide, columns lie 48 apart. If the widest name takes 150 and the gap
    // is 45, their right edges are at 195, 243, 291 and so on.
    const int w = Width(dc, "999.9");
    const int step = static_cast<int>(1.6 * w);
    const int first = Width(dc, Text(IDS_ACCSUM_TIME_TO_HALF_PEAK)) + gap;
    auto column = [first, step](int j) { return first + j * step; };

    std::string cycles;
    // Averaged cycles are counted from 1, but the text shows each one's own Number(), for example
    // "3,5,6" for three cycles.
    for (int n = 1; n <= doc.NumberOfACCCycles(); ++n) {
        if (n > 1)
            cycles += ",";
        cycles += std::to_string(doc.GetACCCycle(static_cast<unsigned>(n)).Number());
    }
    dc.TextOut(cyclesAt.x, cyclesAt.y, cycles);
    ContentWidth = std::max(ContentWidth, cyclesAt.x + Width(dc, cycles));

    // The muscle labels over the columns.
    std::vector<std::string> labels(static_cast<std::size_t>(muscles));
    for (int i = 0; i < muscles; ++i)
        labels[static_cast<std::size_t>(i)] = doc.ChannelLabel(i);
    // With TA_RIGHT the x passed to TextOut is the right edge of the text, so labels and numbers
    // end at column(i). The old alignment is put back because the row names start at the left.
    UINT oldAlign = dc.SetTextAlign(TA_RIGHT);
    for (int i = 0; i < muscles; ++i)
        dc.TextOut(column(i), y, labels[static_cast<std::size_t>(i)]);
    dc.SetTextAlign(oldAlign);
    // The test also protects labels.back(), which is undefined on an empty vector.
    if (muscles > 0)
        ContentWidth = std::max(ContentWidth, column(muscles - 1) + Width(dc, labels.back()));
    const int textHeight = Height(dc, "999.9");
    y += textHeight;
    // Row pitch with a tenth of spacing: a text height of 20 gives 22. firstRow keeps the top of
    // the table so that each muscle's column can start there again.
    const int r = static_cast<int>(1.1 * textHeight);
    const int firstRow = y;

    // The row names.
    for (int k = 0; k < kRowCount; ++k) {
        const std::string name = Text(kRowNames[k]);
        dc.TextOut(x0, y, name);
        ContentWidth = std::max(ContentWidth, x0 + Width(dc, name));
        // y stays on the last row instead of moving past it. The chart begins two rows lower,
        // which leaves the row between for the silent-period line.
        if (k + 1 < kRowCount)
            y += r;
    }
    const int chartTop = y + 2 * r;
    ContentHeight = std::max(ContentHeight, chartTop);

    dc.RestoreFont();
    dc.SelectObject(plain);
    // Cleared before the test for an average, so that no bars of an earlier paint remain when
    // there are none to draw.
    LastBars.clear();
    if (!HasAverage()) {
        const std::string none = Text(IDS_ACCSUM_NO_AVERAGE);
        dc.TextOut(x0, chartTop, none);
        ContentWidth = std::max(ContentWidth, x0 + Width(dc, none));
        ContentHeight = std::max(ContentHeight, chartTop + r);
    } else {
        // The values, ending at their columns.
        oldAlign = dc.SetTextAlign(TA_RIGHT);
        for (int i = 0; i < muscles; ++i) {
            // May be null; of the table's values only the standard deviation of the peak depends
            // on it, and SeriesSD then gives NaN.
            const TACC* acc = doc.GetACC(i);
            const int x = column(i);
            int row = firstRow;
            // Each call draws one value and moves one row down, so adding or dropping a call
            // shifts all the values below it against their names.
            auto value = [&dc, x, &row, r](const std::string& text) {
                dc.TextOut(x, row, text);
                row += r;
            };
            value(FormatValue("%5.1f", doc.MeanArea(i)));
            value(FormatValue("%5.2f", doc.SDArea(i)));
            value(FormatValue("%6.2f", doc.CV(i)));
            value(FormatValue("%5.1f", doc.PeakAmplitude(i)));
            value(FormatValue("%5.1f", SeriesSD(acc ? &acc->PeakAmplitude() : nullptr)));
            value(std::to_string(doc.TimeToPeak(i)));
            value(std::to_string(doc.TimeToHalfPeak(i)));
            const int peakToOcclusion = doc.PeakToOcclusionTime(i);
            // A negative time is shown in red. The colour goes back to black right after it,
            // before the next muscle's values.
            const OWL::TColor textColour = peakToOcclusion < 0 ? kNegativeColour : kBlack;
            dc.SetTextColor(paper ? CheckColor(textColour) : textColour);
            value(std::to_string(peakToOcclusion));
            dc.SetTextColor(kBlack);
        }
        // The mean cycle length belongs to the analysis, not to a muscle, so it stands once, under
        // the first column.
        dc.TextOut(column(0), firstRow + (kRowCount - 1) * r,
                   std::to_string(doc.MeanCycleLength()));
        dc.SetTextAlign(oldAlign);

        y += r;
        if (doc.NumberOfSilentPeriods() > 0) {
            const std::string line =
                SilentPeriodLine(doc.NumberOfSilentPeriods(), doc.NumberOfACCCycles());
            dc.TextOut(x0, y, line);
            ContentWidth = std::max(ContentWidth, x0 + Width(dc, line));
            y += r;
        }

        // Each muscle's share of the elevator muscles' mean area: a bar that
        // reaches the chart's top at half of the total.
        int chartWidth = column(muscles - 1);
        // Keeps the chart at least 100 pixels wide from the first column's left edge. With one
        // column ending at 195 and w = 30, 95 is less than 165, so the width becomes 265.
        if (chartWidth - 100 < column(0) - w)
            chartWidth = column(0) - w + 100;
        // The height follows the width: 265 / 4 + 5 is 71 in whole numbers.
        const int H = chartWidth / 4 + 5;
        const int base = chartTop + H;
        ContentHeight = std::max(ContentHeight, H);
        double total = 0.0;
        for (int i = 0; i < muscles; ++i) {
            // Only elevator muscles enter the total, though every muscle gets a bar. With
            // elevators of 30 and 50 the total is 80, and another muscle with an area of 100 shows
            // 125%.
            if (IsElevator(doc, i))
                total += chewvalues::Finite(doc.MeanArea(i));
        }
        const int percentHeight = Height(dc, "0%");
        // Without a positive total the shares have no value: no bars.
        if (total > 0.0) {
            for (int i = 0; i < muscles; ++i) {
                TBar bar;
                bar.Elevator = IsElevator(doc, i);
                const double f = chewvalues::Ratio(chewvalues::Finite(doc.MeanArea(i)), total);
                // Adding 0.5 before the cut rounds halves up: an area of 50 out of 80 is 62.5 and
                // shows as 63%.
                bar.Percent = chewvalues::Trunc(f * 100.0 + 0.5);
                const int b = column(i) - w + 4;
                // Shares of half the total or more reach the top; the chart
                // never grows over the table above it.
                const int top =
                    std::clamp(chewvalues::Trunc((1.0 - 2.0 * f) * H + chartTop), chartTop, base);
                // The bar is 10 pixels wider than w. For a column ending at 195 with w = 30, b is
                // 169 and the bar runs from 164 to 204. Its top comes from f: a share of 0.375
                // with H = 80 starts 20 pixels below chartTop, and 0.625 would start above it and
                // is clamped.
                bar.Rect = OWL::TRect(b - 5, top, b + w + 5, base);
                const OWL::TColor outline = bar.Elevator ? GetGridColor() : kOtherMuscleColour;
                OWL::TPen pen(paper ? CheckColor(outline) : outline, 1);
                dc.SelectObject(pen);
                dc.Rectangle(bar.Rect);
                // The pen is destroyed at the end of each pass, and GDI cannot delete a pen that
                // is still selected, so it is deselected first.
                dc.RestorePen();
                const std::string percent = std::to_string(bar.Percent) + "%";
                // Centres the percentage in the bar; a text wider than the bar starts at its left
                // edge instead of running out to the left.
                const int inset = std::max(0, (bar.Rect.Width() - Width(dc, percent)) / 2);
                dc.TextOut(bar.Rect.left + inset, base - percentHeight - 2, percent);
                // Keeps the bar as drawn, its rectangle in page coordinates, until the next paint
                // clears the list.
                LastBars.push_back(bar);
            }
        }
        // A loop of its own, outside the test on the total: the labels stand under the baseline
        // even when no bars are drawn.
        for (int i = 0; i < muscles; ++i) {
            const std::string& label = labels[static_cast<std::size_t>(i)];
            const int b = column(i) - w + 4;
            const int x = b + std::max(0, (w - Width(dc, label)) / 2);
            dc.TextOut(x, base, label);
            ContentWidth = std::max(ContentWidth, x + Width(dc, label));
        }

        // The RMS parameters.
        y = base + 2 * r;
        const std::string timeConstant =
            Text(IDS_ACCSUM_TIME_CONSTANT) + " " + std::to_string(TimeConstant(doc));
        dc.TextOut(x0, y, timeConstant);
        // The threshold follows on the same line, 20 pixels after the measured end of the time
        // constant, so a longer number pushes it to the right.
        const int thresholdX = x0 + Width(dc, timeConstant) + 20;
        const std::string threshold =
            Text(IDS_ACCSUM_THRESHOLD) + " " + FormatValue("%g", doc.RMSThreshold());
        dc.TextOut(thresholdX, y, threshold);
        ContentWidth = std::max(ContentWidth, thresholdX + Width(dc, threshold));
        y += r;
        ContentHeight = std::max(ContentHeight, y);
    }

    // The fonts and the brush are locals, so they have to leave the DC before their destructors
    // run at the end of this function.
    dc.RestoreFont();
    dc.RestoreBrush();
    // The scroller is adjusted only when the measured size has changed, so an ordinary repaint
    // leaves the scroll range alone.
    if (ContentWidth != oldWidth || ContentHeight != oldHeight)
        AdjustScroller(this, ContentWidth, ContentHeight);
}

// ---- Window events ---------------------------------------------------------------------------

void TEMGMasticationSummaryView::EvSize(UINT sizeType, const OWL::TSize& size) {
    // Passes on the size measured by the last paint; before the first one there is no measured
    // page yet.
    clydocvw::ResizeSummaryPage(*this, sizeType, size, ContentWidth, ContentHeight, false);
}

bool TEMGMasticationSummaryView::EvEraseBkgnd(HDC) {
    // Reports the background as done, since Paint fills it itself. Erasing it here as well would
    // make the page flicker.
    return true;
}

void TEMGMasticationSummaryView::EvKeyDown(UINT key, UINT, UINT) {
    // The context-menu key opens the view's menu; other keys are ignored here.
    if (key != VK_APPS)
        return;
    OWL::TrackContextMenu(*this, clychwvw::Module(), kEMGSummaryViewMenu);
}

// ---- Clipboard -------------------------------------------------------------------------------

std::string TEMGMasticationSummaryView::RowText(UINT command) const {
    if (!Doc)
        return {};
    const TEMGMasticationDocument& doc = *Doc;
    const int muscles = std::clamp(doc.NumberOfMuscles(), 0, 8);
    // The labels are there from the start; the values only with an average.
    if (command != CM_ACCSUM_COPYLABELS && !HasAverage())
        return {};
    std::string text;
    for (int i = 0; i < muscles; ++i) {
        const TACC* acc = doc.GetACC(i);
        std::string field;
        switch (command) {
        case CM_ACCSUM_COPYLABELS:
            field = doc.ChannelLabel(i);
            break;
        case CM_ACCSUM_COPYAREAS:
            field = FormatValue("%6.3f", doc.MeanArea(i));
            break;
        case CM_ACCSUM_COPYSDS:
            field = FormatValue("%6.3f", doc.SDArea(i));
            break;
        case CM_ACCSUM_COPYCVS:
            field = FormatValue("%6.3f", doc.CV(i));
            break;
        case CM_ACCSUM_COPYPEAKS:
            // The copied peak is the mean over the cycles' own peaks, while the table draws
            // doc.PeakAmplitude. The two times below likewise come from the per-cycle series and
            // not from TimeToPeak and TimeToHalfPeak.
            field = FormatValue("%5.1f", SeriesMean(acc ? &acc->PeakAmplitude() : nullptr));
            break;
        case CM_ACCSUM_COPYPEAKSDS:
            field = FormatValue("%5.1f", SeriesSD(acc ? &acc->PeakAmplitude() : nullptr));
            break;
        case CM_ACCSUM_COPYPEAKTIMES:
            field = FormatValue("%4.f", SeriesMean(acc ? &acc->PeakTime() : nullptr));
            break;
        case CM_ACCSUM_COPYRISINGTIMES:
            field = FormatValue("%4.f", SeriesMean(acc ? &acc->HalfPeakTime() : nullptr));
            break;
        case CM_ACCSUM_COPYPEAKTOCLOSE:
            field = std::to_string(doc.PeakToOcclusionTime(i));
            break;
        default:
            // An unknown command gives an empty text, which CeCopyRow turns into a disabled item
            // and CopyRow into no action.
            return {};
        }
        // The tab goes before each field but the first, so a row has no trailing tab and pastes
        // into one spreadsheet cell per muscle.
        if (i > 0)
            text += "\t";
        text += field;
    }
    return text;
}

void TEMGMasticationSummaryView::CopyText(const std::string& text) {
    clydocvw::CopyTextToClipboard(*this, text);
}

// An empty row leaves the clipboard as it is.
void TEMGMasticationSummaryView::CopyRow(UINT command) {
    const std::string text = RowText(command);
    if (!text.empty())
        CopyText(text);
}

// This handler and the eight after it only bind a menu command to its row; formats and conditions
// belong in RowText.
void TEMGMasticationSummaryView::CmCopyLabels() {
    CopyRow(CM_ACCSUM_COPYLABELS);
}
void TEMGMasticationSummaryView::CmCopyAreas() {
    CopyRow(CM_ACCSUM_COPYAREAS);
}
void TEMGMasticationSummaryView::CmCopySDs() {
    CopyRow(CM_ACCSUM_COPYSDS);
}
void TEMGMasticationSummaryView::CmCopyCVs() {
    CopyRow(CM_ACCSUM_COPYCVS);
}
void TEMGMasticationSummaryView::CmCopyPeaks() {
    CopyRow(CM_ACCSUM_COPYPEAKS);
}
void TEMGMasticationSummaryView::CmCopyPeakSDs() {
    CopyRow(CM_ACCSUM_COPYPEAKSDS);
}
void TEMGMasticationSummaryView::CmCopyPeakTimes() {
    CopyRow(CM_ACCSUM_COPYPEAKTIMES);
}
void TEMGMasticationSummaryView::CmCopyRisingTimes() {
    CopyRow(CM_ACCSUM_COPYRISINGTIMES);
}
void TEMGMasticationSummaryView::CmCopyPeakToCloseTimes() {
    CopyRow(CM_ACCSUM_COPYPEAKTOCLOSE);
}

void TEMGMasticationSummaryView::CeCopyRow(OWL::TCommandEnabler& ce) {
    // Builds the very text that would be copied, so an item is enabled exactly when CopyRow would
    // have something to put on the clipboard.
    ce.Enable(!RowText(ce.GetId()).empty());
}

LRESULT TEMGMasticationSummaryView::EvCopyView(WPARAM width, LPARAM height) {
    // The sender passes the size of the wanted picture in the two message parameters.
    return CopyMDIViewToClipboard(*this, static_cast<int>(width), static_cast<int>(height));
}

// ---- Help and narrative ----------------------------------------------------------------------

// The Help button opens the contents of the mastication help.
void TEMGMasticationSummaryView::CmHelp() {
    RH_ShowHelp(reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), ChewHelpPath(),
                HH_DISPLAY_TOC, 0);
}

// Opens the narrative of the analysis once, when the program has a view
// for it.
void TEMGMasticationSummaryView::CmNarrative() {
    // A non-null NarrativeView stands for an open narrative. VnViewClosed clears it, after which
    // the command can open a new one.
    if (NarrativeView || !Doc)
        return;
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    // Without a template the pointer stays null, so a later command searches again.
    if (OWL::TDocTemplate* tpl = manager.MatchTemplate(kNarrativeKey))
        NarrativeView = manager.CreateView(*Doc, tpl);
}

void TEMGMasticationSummaryView::CeNarrative(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

// ---- Notifications ---------------------------------------------------------------------------

bool TEMGMasticationSummaryView::VnDataChanged(LPARAM) {
    Invalidate(false);
    // The caption is rebuilt as well, because GetViewName includes the document's title, which may
    // have changed with the data.
    if (Parent)
        Parent->SetCaption(GetViewName());
    return true;
}

bool TEMGMasticationSummaryView::VnCommit(LPARAM) {
    // The view only displays values and holds no edits of its own, so a commit finds nothing to
    // write back.
    return true;
}

bool TEMGMasticationSummaryView::VnRevert(LPARAM) {
    // After a revert the document's values may differ from those on screen, so the page is drawn
    // again.
    Invalidate(false);
    return true;
}

bool TEMGMasticationSummaryView::VnViewClosed(LPARAM view) {
    // The pointer is only compared, not followed, as the view is closing. Clearing NarrativeView
    // here keeps CmNarrative from treating a closed view as open.
    if (NarrativeView && reinterpret_cast<const OWL::TView*>(view) == NarrativeView) {
        NarrativeView = nullptr;
        return false;
    }
    return true;
}
