/*
 * Shows an EMG summary as a scrollable page and carries out the commands of its menu and buttons.
 * Paint reads labels, means, ratios and marked windows from the document, lays them out in columns
 * from left to right, and on the way measures the page for the scroller. Commands change the
 * document's mode, ranges or recording type, after which the page is redrawn, either by
 * invalidating this view or by sending vnDataChanged to the document's views. The document pointer
 * comes from a cast that can yield null, so it is tested before use.
 */
#include "views/emg/EMGSummaryView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphSymbol.h"
#include "docview/PictureExport.h"
#include "docview/ViewSizing.h"
#include "image/WindowButton.h"
#include "platform/help/Help.h"
#include "platform/owl/Application.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/ContextMenu.h"
#include "platform/owl/DC.h"
#include "platform/owl/Frame.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Scroller.h"
#include "platform/win/GlobalMemory.h"
#include "views/emg/EMGInfoDialog.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSummaryResources.h"
#include "views/emg/EMGThresholdDialogs.h"
#include "views/emg/EMGViewModule.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using clydocvw::LoadAppString;
using namespace clyemgvw;

namespace {

// Strings of the main program.
constexpr UINT kViewName = 1082;    // "EMG Summary"
constexpr UINT kNarrative = 1161;   // "Narrative"
constexpr UINT kAverageUv = 5025;   // "Ave. µV"
constexpr UINT kWindow = 5037;      // "Window"
constexpr UINT kAverageMs = 5096;   // "Ave. ms"
constexpr UINT kSDUv = 5097;        // "SD µV"
// One string heads the three columns of a window block: level, onset and median frequency. Its
// text height also sets the row distance in Paint.
constexpr UINT kUnitsLine = 5101;   // "µV      ms      Hz"

// Help contexts of the resting and the other modes.
constexpr DWORD_PTR kRestingHelp = 7005;
constexpr DWORD_PTR kFunctionalHelp = 7006;

const OWL::TColor kGreen(0, 160, 0);
const OWL::TColor kAmber(235, 192, 0);
const OWL::TColor kRed(255, 0, 0);
const OWL::TColor kOrange(255, 200, 0);
const OWL::TColor kBlack(0, 0, 0);

// Other devices than a raster printer count as a screen and get the background fill and unchanged
// colours.
bool OnPaper(const OWL::TDC& dc) { return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER; }

// The arguments go straight to snprintf, so they must match the format, and a std::string has to
// be passed as c_str(). Results longer than 127 characters are cut off.
template <typename... Args> std::string Format(const char* format, Args... args) {
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A value judged against the resting range (black when the range is off or
// the value is not above 0).
OWL::TColor RestingColour(double value, const TEMGSummaryDocument::Ranges& r) {
    if (value <= 0.0 || !r.RestingEnabled)
        return kBlack;
    // The low limit belongs to the middle band and the high one to the top band: with limits 2 and
    // 4, 1.9 is green, 2 is amber and 4 is red.
    if (value < r.RestingLow)
        return kGreen;
    return value < r.RestingHigh ? kAmber : kRed;
}

// Tests neither for a switched-off range nor for a missing ratio; Paint calls it after checking
// both. The page prints 100 / ratio, so a high ratio, drawn in red, goes with a low percentage:
// 1.25 reads as 80%, 2 as 50%.
OWL::TColor RatioColour(double ratio, const TEMGSummaryDocument::Ranges& r) {
    if (ratio < r.FunctionalLow)
        return kGreen;
    return ratio < r.FunctionalHigh ? kAmber : kRed;
}

} // namespace

// The base table comes first so that this view also answers what its base class handles. The
// Narrative button and the menu entry share CM_NARRATIVE and so end in the same handler.
// vnDataChanged, which the type and threshold commands send, comes back here to VnUpdate.
const OWL::TResponseTable<TEMGSummaryView> TEMGSummaryView::ResponseTable{
    {&TSummaryPageView::ResponseTable},
    {
        OWL::OnCommand(CM_COPYVALUES, &TEMGSummaryView::CmCopy),
        OWL::OnCommand(CM_COPYLABELS, &TEMGSummaryView::CmCopyLabels),
        OWL::OnCommand(CM_NARRATIVE, &TEMGSummaryView::CmNarrative),
        OWL::OnCommandEnable(CM_NARRATIVE, &TEMGSummaryView::CeNarrative),
        OWL::OnCommand(CM_EMGNONE, &TEMGSummaryView::CmNone),
        OWL::OnCommandEnable(CM_EMGNONE, &TEMGSummaryView::CeNone),
        OWL::OnCommand(CM_RESTING, &TEMGSummaryView::CmResting),
        OWL::OnCommandEnable(CM_RESTING, &TEMGSummaryView::CeResting),
        OWL::OnCommand(CM_FUNCTIONAL, &TEMGSummaryView::CmFunctional),
        OWL::OnCommandEnable(CM_FUNCTIONAL, &TEMGSummaryView::CeFunctional),
        OWL::OnCommand(CM_SELECTTYPE, &TEMGSummaryView::CmSelectType),
        OWL::OnCommandEnable(CM_SELECTTYPE, &TEMGSummaryView::CeSelectType),
        OWL::OnCommand(CM_THRESHOLDS, &TEMGSummaryView::CmThresholds),
        OWL::OnCommand(CM_REVERSEPERCENTAGES, &TEMGSummaryView::CmReversePercentages),
        OWL::OnCommandEnable(CM_REVERSEPERCENTAGES, &TEMGSummaryView::CeReversePercentages),
        OWL::OnCommand(CM_ZQVTHRESHOLDS, &TEMGSummaryView::CmZQVThresholds),
        OWL::OnCommand(CM_HELP, &TEMGSummaryView::CmHelp),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TEMGSummaryView::EvCopyView),
        OWL::OnViewNotify(vnDataChanged, &TEMGSummaryView::VnUpdate),
        OWL::OnViewNotify(OWL::vnViewClosed, &TEMGSummaryView::VnViewClosed),
    }};

TEMGSummaryView::TEMGSummaryView(OWL::TDocument& doc, OWL::TWindow* parent)
    : TSummaryPageView(doc, parent), SummaryDoc(dynamic_cast<TEMGSummaryDocument*>(&doc)) {
    // The scroll bar styles have to be in Attr before the window is created. The scroller starts
    // with an empty range, and Paint sets the real one once it has measured the page.
    Attr.Style |= WS_HSCROLL | WS_VSCROLL;
    Scroller = new OWL::TScroller(this, 1, 1, 0, 0);

    // This view has no window yet, so the caption is measured on a screen DC. Both buttons take
    // their size from it with a margin: a caption of 50 by 16 gives 55 by 20, and the second
    // button sits at y 20, right below the first.
    const std::string caption = LoadAppString(kNarrative);
    OWL::TScreenDC screen;
    const OWL::TSize extent = screen.GetTextExtent(caption);
    const int w = static_cast<int>(extent.cx * 1.1);
    const int h = static_cast<int>(extent.cy * 1.25);
    HelpButton = new TWindowButton(this, CM_HELP, "Help", 0, 0, w, h);
    NarrativeButton = new TWindowButton(this, CM_NARRATIVE, caption.c_str(), 0, h, w, h);
    // The menu has one popup, counted in the third of OWL's six merge groups, hence the single 1.
    // Passing the module makes the menu load from this library's resources, not from the
    // program's.
    SetViewMenu(new OWL::TMenuDescr(kSummaryViewMenu, 0, 0, 1, 0, 0, 0, &clyemgvw::Module()));
}

TEMGSummaryView::~TEMGSummaryView() = default;

// The button has a window to disable only after the base class has created the children, so that
// call comes first. It stays disabled until Paint finds a marked window.
void TEMGSummaryView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    NarrativeButton->EnableWindow(false);
}

// The buffer is static so that the returned pointer outlives the call; a name longer than 39
// characters is cut.
const char* TEMGSummaryView::StaticName() {
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LoadAppString(kViewName).c_str());
    return name;
}

// One static buffer serves all views of this class, so the next call on any of them overwrites the
// text; a caller that wants to keep it must copy it. An untitled document shows the bare view
// name.
const char* TEMGSummaryView::GetViewName() {
    static char name[200];
    std::string text = LoadAppString(kViewName);
    if (SummaryDoc && !SummaryDoc->GetTitle().empty())
        text += " - " + SummaryDoc->GetTitle();
    std::snprintf(name, sizeof name, "%s", text.c_str());
    return name;
}

// Claims the background as erased, because Paint fills the area itself; erasing here as well would
// make the page flicker.
bool TEMGSummaryView::EvEraseBkgnd(HDC) { return true; }

void TEMGSummaryView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (key == VK_APPS) {
        OWL::TrackContextMenu(*this, clyemgvw::Module(), kSummaryViewMenu);
        return;
    }
    OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
}

void TEMGSummaryView::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    if (IsIconic() || !SummaryDoc)
        return;
    const TEMGSummaryDocument& doc = *SummaryDoc;
    const TEMGSummaryDocument::Ranges& normal = doc.Normals();
    const int oldWidth = ContentWidth;
    const int oldHeight = ContentHeight;
    const bool paper = OnPaper(dc);
    // Screen colours pass unchanged; for a printer they go through CheckColor first. Coloured
    // text, brackets and frames below take their colour through this.
    auto ink = [paper](const OWL::TColor& c) { return paper ? CheckColor(c) : c; };

    if (!paper) {
        dc.FillRect(rect, OWL::TBrush(GetSummaryColor()));
        dc.SetBkColor(GetSummaryColor());
    }
    dc.SetTextColor(kBlack);
    // This font is a local object, so both ways out after it is selected call RestoreFont before
    // it is destroyed.
    OWL::TFont font(SummaryFontName(), SummaryFontSize(), 0, 0, 0, SummaryFontStyle(),
                    DEFAULT_PITCH | FF_DONTCARE, false, false, false, ANSI_CHARSET);
    dc.SelectObject(font);

    // Measures.
    const OWL::TPoint origin = dc.GetWindowOrg();
    const std::string units = LoadAppString(kUnitsLine);
    // Rows are one and a half text heights apart, and C, four widths of "999.9", is the unit for
    // column distances. With text 16 high and W at 30, L is 24 and C is 120.
    const int L = (3 * dc.GetTextExtent(units).cy) / 2;
    const OWL::TSize cell = dc.GetTextExtent("999.9");
    const int W = cell.cx;
    const int h = cell.cy;
    const int C = 4 * W;
    const int muscles = doc.NumberOfChannels();
    const EMGType mode = doc.DisplayMode();

    // Labels, one row each.
    const int y0 = origin.y + 3 * h + 2;
    std::vector<int> rowTop(static_cast<std::size_t>(muscles));
    int y = y0;
    for (int i = 0; i < muscles; ++i) {
        rowTop[static_cast<std::size_t>(i)] = y;
        dc.TextOut(origin.x + 2, y, doc.GetLabel(i));
        y += L;
    }
    const int rowsBottom = y;
    ContentHeight = y + L;
    auto centre = [&rowTop, h](int i) { return rowTop[static_cast<std::size_t>(i)] + h / 2; };

    // The mean heading, then right-aligned text.
    int x = origin.x + 2 * W + 2;
    // The heading is still drawn left-aligned, and x then moves to its right end, which becomes
    // the right edge of the means below it. Without a type there are no means, and x merely skips
    // some space.
    if (mode != EMGTypeNone) {
        const std::string heading = LoadAppString(kAverageUv);
        dc.TextOut(x, origin.y + L, heading);
        x += dc.GetTextExtent(heading).cx;
    } else {
        x += (3 * W) / 2;
    }
    // From here x is the right edge of a column, so numbers of different length line up at their
    // last digit.
    const UINT oldAlign = dc.SetTextAlign(TA_RIGHT);

    const int windows = doc.NumberOfMarkers();
    // Without windows the page ends after labels and heading. The width is not measured on this
    // path and keeps its last value, so a change of height is what decides about the scroller.
    if (windows == 0) {
        dc.SetTextAlign(oldAlign);
        dc.RestoreFont();
        if (ContentHeight != oldHeight)
            AdjustScroller(this, ContentWidth, ContentHeight);
        NarrativeButton->EnableWindow(false);
        return;
    }

    RawDataFile* recording = doc.GetData();
    const bool clench = recording && recording->EMGFunction() == 1;
    int next = x;
    if (mode != EMGTypeNone) {
        // Means in their range colours.
        for (int i = 0; i < muscles; ++i) {
            const double value = doc.Mean(i);
            OWL::TColor colour = kBlack;
            // In a clench recording low activity is the bad sign, the reverse of the resting
            // colours: with ClenchLow at 50, an elevator mean of 49 is red and 50 is green. Other
            // muscles, and functions other than clench, stay black.
            if (mode == EMGTypeFunctional) {
                if (clench && value > 0.0 && normal.FunctionalEnabled &&
                    TEMGSummaryDocument::IsElevator(doc.GetLabel(i)))
                    colour = value < normal.ClenchLow ? kRed : kGreen;
            } else {
                colour = RestingColour(value, normal);
            }
            dc.SetTextColor(ink(colour));
            // The space flag holds the place of a minus sign. 3.14159 becomes 3.14 in the resting
            // type and 3.1 in the functional one.
            const char* format = mode == EMGTypeResting ? "% 5.2f " : "% 4.1f ";
            dc.TextOut(x, rowTop[static_cast<std::size_t>(i)], Format(format, value));
        }
        dc.SetTextColor(kBlack);

        if (mode == EMGTypeFunctional && normal.FunctionalEnabled) {
            // Balance: brackets from each muscle to its contralateral one.
            int e = x;
            int arrowX = e + C / 3;
            const int arrowY = origin.y + (3 * L) / 2;
            TGraphArrow(arrowX - 10, arrowY, arrowX + 10, arrowY, kBlack, true, true).Display(dc);
            x = e + C / 2;
            // b is where the upright stroke of the next bracket goes. It moves 4 units right after
            // each one drawn, so that brackets spanning the same rows do not cover one another.
            int b = x + 2;
            const auto& balance = doc.BalanceRatios();
            for (int i = 0; i < muscles; ++i) {
                const double r = balance[static_cast<std::size_t>(i)];
                const int o = doc.OppositeIndex(i);
                // Written as a negation so that NaN is skipped along with zero and negative ratios
                // before 100.0 / r is computed. The index test keeps centre(o) inside rowTop when
                // a muscle has no opposite one on the page.
                if (!(r > 0.0) || o < 0 || o >= muscles)
                    continue;
                const OWL::TColor colour = ink(RatioColour(r, normal));
                OWL::TPen pen(colour, 1, PS_SOLID);
                dc.SelectObject(pen);
                dc.MoveTo(e, centre(i));
                dc.LineTo(b, centre(i));
                dc.LineTo(b, centre(o));
                dc.LineTo(e, centre(o));
                // The pen lives for one pass of the loop and must be out of the DC before it is
                // destroyed.
                dc.RestorePen();
                dc.SetTextColor(colour);
                dc.TextOut(x - 5, centre(o) - h / 2, Format("%2.0lf", 100.0 / r) + "%");
                b += 4;
            }
            dc.SetTextColor(kBlack);
            // Synergy: brackets from each muscle to its same-side partner.
            e = b;
            arrowX += static_cast<int>(0.4 * C);
            TGraphArrow(arrowX, arrowY - 10, arrowX, arrowY + 10, kBlack, true, true).Display(dc);
            x += static_cast<int>(0.4 * C) + 5;
            b = x + 2;
            const auto& synergy = doc.SynergyRatios();
            for (int i = 0; i < muscles; ++i) {
                const double r = synergy[static_cast<std::size_t>(i)];
                const int p = doc.PartnerIndex(i);
                if (!(r > 0.0) || p < 0 || p >= muscles)
                    continue;
                const OWL::TColor colour = ink(RatioColour(r, normal));
                OWL::TPen pen(colour, 1, PS_SOLID);
                dc.SelectObject(pen);
                dc.MoveTo(e - 8, centre(i));
                dc.LineTo(b, centre(i));
                dc.LineTo(b, centre(p));
                dc.LineTo(e - 8, centre(p));
                dc.RestorePen();
                dc.SetTextColor(colour);
                dc.TextOut(x - 3, centre(p) - h / 2, Format("%2.0lf", 100.0 / r) + "%");
                b += 4;
            }
            dc.SetTextColor(kBlack);
            // Counted from the left edge and not from the last bracket, so the columns that follow
            // keep their place however many ratios are drawn. Without brackets they move left, to
            // 1.75 C.
            next = origin.x + static_cast<int>(2.4 * C);
        } else {
            next = origin.x + static_cast<int>(1.75 * C);
        }

        // The standard deviation appears from five windows on.
        if (windows > 4) {
            x = next + C / 4;
            const std::string heading = LoadAppString(kSDUv);
            dc.TextOut(x, origin.y + L, heading);
            for (int i = 0; i < muscles; ++i)
                dc.TextOut(x, rowTop[static_cast<std::size_t>(i)], Format(" %4.1f", doc.StandardDeviation(i)));
            // The heading ends at x, so adding its width does not skip over it but makes room for
            // the next heading, which extends to the left from its own right edge.
            next = x + dc.GetTextExtent(heading).cx;
        }
        if (mode == EMGTypeFunctional) {
            x = next + C / 4;
            const std::string heading = LoadAppString(kAverageMs);
            dc.TextOut(x, origin.y + L, heading);
            for (int i = 0; i < muscles; ++i) {
                // A negative time stands for no value and is shown as dashes; 0 is a real time and
                // is printed. Onsets in the window blocks follow the same rule.
                const double t = doc.Timing(i);
                dc.TextOut(x, rowTop[static_cast<std::size_t>(i)], t < 0 ? std::string("--") : Format(" %4.1f", t));
            }
            next = x + dc.GetTextExtent(heading).cx;
        }
    }

    // One block per marked window.
    x = next;
    const std::string window = LoadAppString(kWindow);
    std::vector<const TEMGRecord*> records;
    for (short index = 0; index < windows; ++index) {
        // A mark of another kind is passed over without using up a column, so records can end up
        // shorter than the window count.
        const auto* record = dynamic_cast<const TEMGRecord*>(doc.GetMark(index));
        if (!record)
            continue;
        records.push_back(record);
        const int levelX = x;
        for (int i = 0; i < muscles; ++i) {
            const double level = record->Level(i);
            // With no type chosen there is no column of means to colour, so the levels of the
            // single windows are judged against the resting range instead.
            dc.SetTextColor(mode == EMGTypeNone ? ink(RestingColour(level, normal)) : kBlack);
            dc.TextOut(x, rowTop[static_cast<std::size_t>(i)], Format("% 4.1f", level));
        }
        dc.SetTextColor(kBlack);
        x += C / 3;
        for (int i = 0; i < muscles; ++i) {
            const double onset = record->OnsetTime(i);
            dc.TextOut(x, rowTop[static_cast<std::size_t>(i)],
                       onset < 0 ? std::string("--") : Format("% d", static_cast<int>(onset)));
        }
        x += C / 3;
        for (int i = 0; i < muscles; ++i) {
            const int median = record->MedianFrequency(i);
            OWL::TColor colour = kBlack;
            // The low limit has to be tested first, since a value below it is below the high one
            // too. With limits 40 and 80, 39 is light red, 40 is amber and 80 is black.
            if (median < normal.MedianFrequencyLow)
                colour = OWL::TColor::LtRed;
            else if (median < normal.MedianFrequencyHigh)
                colour = kAmber;
            dc.SetTextColor(ink(colour));
            dc.TextOut(x, rowTop[static_cast<std::size_t>(i)], Format("% d", median));
        }
        dc.SetTextColor(kBlack);
        // Text runs left from its edge, so the frame starts a full number's width before the level
        // column and closes just after the median column.
        const OWL::TRect box(levelX - W - 2, y0, x + 2, rowsBottom);
        dc.FrameRect(box, OWL::TBrush(ink(record->GetColor())));
        dc.TextOut(x, origin.y, Format("%s %d", window.c_str(), static_cast<int>(record->GetNumber())));
        dc.TextOut(x, origin.y + L, units);
        // Half of C is two number widths, one of which the next block's frame takes up. With W at
        // 30, 26 units remain between two frames. After the last block this step leaves room for
        // the percentages.
        x += C / 2;
    }

    // The first window as a percentage of the second (or the reverse).
    if (windows == 2 && records.size() == 2) {
        // Reached only if both marks were EMG records, which makes the two fixed indexes valid.
        for (int i = 0; i < muscles; ++i) {
            const double P = records[0]->Level(i);
            const double Q = records[1]->Level(i);
            // Stays 0 when the divisor is not positive, and is then printed as a black 0%. Adding
            // 0.5 rounds to the nearest whole number: levels 30 and 40 give 75%, and reversed
            // 133%.
            int p = 0;
            if (normal.ReversePercentages) {
                if (P > 0.0)
                    p = static_cast<int>(Q * 100.0 / P + 0.5);
            } else if (Q > 0.0) {
                p = static_cast<int>(P * 100.0 / Q + 0.5);
            }
            OWL::TColor colour = kBlack;
            if (p > 0 && (TEMGSummaryDocument::LabelContains(doc.GetLabel(i), "TA") ||
                          TEMGSummaryDocument::LabelContains(doc.GetLabel(i), "MM"))) {
                // Unlike the other ranges, the high limit still belongs to the middle band: with
                // limits 80 and 120, 79 is green, 80 and 120 are orange, and 121 is red.
                if (p < normal.PercentageLow)
                    colour = OWL::TColor::LtGreen;
                else if (p <= normal.PercentageHigh)
                    colour = kOrange;
                else
                    colour = OWL::TColor::LtRed;
            }
            dc.SetTextColor(ink(colour));
            dc.TextOut(x, rowTop[static_cast<std::size_t>(i)], Format("% d", p) + "%");
        }
        dc.SetTextColor(kBlack);
    }

    ContentWidth = x;
    // The description starts at the left edge, so left alignment has to be back first;
    // right-aligned at 0 it would run off the page.
    dc.SetTextAlign(oldAlign);
    if (recording) {
        const char* description = recording->Description();
        dc.TextOut(0, ContentHeight, description);
        ContentHeight += dc.GetTextExtent(description).cy;
    }
    dc.RestoreFont();
    if (ContentWidth != oldWidth || ContentHeight != oldHeight)
        AdjustScroller(this, ContentWidth, ContentHeight);
    NarrativeButton->EnableWindow(true);
}

// Puts a tab after each mean, the last one included, in the same muscle order as LabelsText, so
// that both texts pasted into a spreadsheet fall into matching columns.
std::string TEMGSummaryView::MeansText() const {
    std::string text;
    if (!SummaryDoc)
        return text;
    for (int i = 0; i < SummaryDoc->NumberOfChannels(); ++i)
        text += Format("% 4.1f\t", SummaryDoc->Mean(i));
    return text;
}

std::string TEMGSummaryView::LabelsText() const {
    std::string text;
    if (!SummaryDoc)
        return text;
    for (int i = 0; i < SummaryDoc->NumberOfChannels(); ++i)
        text += Format("%s\t", SummaryDoc->GetLabel(i));
    return text;
}

void TEMGSummaryView::CmCopy() { CopyText(MeansText()); }

void TEMGSummaryView::CmCopyLabels() { CopyText(LabelsText()); }

void TEMGSummaryView::CeNarrative(OWL::TCommandEnabler& ce) {
    ce.Enable(SummaryDoc && SummaryDoc->NumberOfMarkers() > 0 &&
              SummaryDoc->DisplayMode() == EMGTypeResting);
}

// A view already noted blocks a second one, so NarrativeView has to be reset when that view closes
// before the command can work again. If no template matches, it stays null and the next try starts
// afresh.
void TEMGSummaryView::CmNarrative() {
    if (NarrativeView || !SummaryDoc)
        return;
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    if (OWL::TDocTemplate* tpl = manager.MatchTemplate("EMGNAR"))
        NarrativeView = manager.CreateView(*SummaryDoc, tpl);
}

// Hands the document an empty narrative even when the chosen mode is the current one, so picking
// the same entry again also discards the text.
void TEMGSummaryView::SetMode(int mode) {
    if (!SummaryDoc)
        return;
    SummaryDoc->SetNarrativeText("");
    SummaryDoc->SetDisplayMode(static_cast<EMGType>(mode));
    Invalidate(true);
}

void TEMGSummaryView::CmNone() { SetMode(EMGTypeNone); }
void TEMGSummaryView::CmResting() { SetMode(EMGTypeResting); }
void TEMGSummaryView::CmFunctional() { SetMode(EMGTypeFunctional); }

// This and the next two enablers compare the same mode, so at most one of the three entries is
// checked; without a document none is.
void TEMGSummaryView::CeNone(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(SummaryDoc && SummaryDoc->DisplayMode() == EMGTypeNone ? OWL::TCommandEnabler::Checked
                                                                         : OWL::TCommandEnabler::Unchecked);
}

void TEMGSummaryView::CeResting(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(SummaryDoc && SummaryDoc->DisplayMode() == EMGTypeResting
                    ? OWL::TCommandEnabler::Checked
                    : OWL::TCommandEnabler::Unchecked);
}

void TEMGSummaryView::CeFunctional(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(SummaryDoc && SummaryDoc->DisplayMode() == EMGTypeFunctional
                    ? OWL::TCommandEnabler::Checked
                    : OWL::TCommandEnabler::Unchecked);
}

void TEMGSummaryView::CmSelectType() {
    // data can be non-null only if SummaryDoc is, which is why the branch below uses SummaryDoc
    // without another test.
    auto* data = SummaryDoc ? dynamic_cast<TDataDocument*>(SummaryDoc->GetDataDocument()) : nullptr;
    if (data && SelectEMGFunction(*data))
        SummaryDoc->NotifyViews(vnDataChanged, 0);
}

// The recording's function affects Paint only in the functional type, where it decides whether
// means are judged as a clench.
void TEMGSummaryView::CeSelectType(OWL::TCommandEnabler& ce) {
    ce.Enable(SummaryDoc && SummaryDoc->DisplayMode() == EMGTypeFunctional);
}

// Before this view has a window of its own, dialogs are owned by the main window instead; with no
// application running the result is null.
OWL::TWindow* TEMGSummaryView::DialogParent() {
    if (GetHandle())
        return this;
    OWL::TApplication* app = OWL::TApplication::Current();
    return app ? app->GetMainWindow() : nullptr;
}

void TEMGSummaryView::CmThresholds() {
    if (!SummaryDoc)
        return;
    // The dialog works on a copy, so Cancel leaves the document untouched, and values the dialog
    // does not hold carry over when the whole set is written back. SaveThresholds takes no
    // argument, so SetNormals must come before it; the views are told last and so redraw from the
    // new ranges.
    TEMGSummaryDocument::Ranges ranges = SummaryDoc->Normals();
    TEMGThresholdBuffer buffer = ThresholdBufferFor(ranges);
    TEMGThresholdDialog dialog(DialogParent(), &buffer, kEMGThresholdDialog, &clyemgvw::Module());
    if (dialog.Execute() != IDOK)
        return;
    ApplyThresholdBuffer(buffer, ranges);
    SummaryDoc->SetNormals(ranges);
    SummaryDoc->SaveThresholds();
    SummaryDoc->NotifyViews(vnDataChanged, 0);
}

void TEMGSummaryView::CmZQVThresholds() {
    if (!SummaryDoc)
        return;
    // Follows the same order as CmThresholds: copy, edit, set, save, notify. Both dialogs write
    // back the complete set, so each must start from the document's current ranges or it would
    // undo the other's changes.
    TEMGSummaryDocument::Ranges ranges = SummaryDoc->Normals();
    TEMGZQVThresholdBuffer buffer = ZQVThresholdBufferFor(ranges);
    TEMGZQVThresholdDialog dialog(DialogParent(), &buffer, kZQVThresholdDialog, &clyemgvw::Module());
    if (dialog.Execute() != IDOK)
        return;
    ApplyZQVThresholdBuffer(buffer, ranges);
    SummaryDoc->SetNormals(ranges);
    SummaryDoc->SaveThresholds();
    SummaryDoc->NotifyViews(vnDataChanged, 0);
}

// Flips which of two windows is the divisor. Paint uses this just for summaries with exactly two
// windows; with another number the page looks the same, though the choice is saved. This view
// alone is invalidated, with no notice to the others.
void TEMGSummaryView::CmReversePercentages() {
    if (!SummaryDoc)
        return;
    TEMGSummaryDocument::Ranges ranges = SummaryDoc->Normals();
    ranges.ReversePercentages = !ranges.ReversePercentages;
    SummaryDoc->SetNormals(ranges);
    SummaryDoc->SaveThresholds();
    Invalidate(true);
}

void TEMGSummaryView::CeReversePercentages(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(SummaryDoc && SummaryDoc->Normals().ReversePercentages ? OWL::TCommandEnabler::Checked
                                                                         : OWL::TCommandEnabler::Unchecked);
}

void TEMGSummaryView::CmHelp() {
    // The functional topic also serves when no type is chosen and when there is no document.
    const bool resting = SummaryDoc && SummaryDoc->DisplayMode() == EMGTypeResting;
    RH_ShowHelp(reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), WinHelpPath(), HH_HELP_CONTEXT,
                resting ? kRestingHelp : kFunctionalHelp);
}
