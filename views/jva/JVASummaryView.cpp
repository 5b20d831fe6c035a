/*
 * Paints a table of left and right measurements: the averages in red, then a boxed column pair for
 * each marked vibration, with row labels at the left and the recording's description below. The
 * same averages and their labels can go to the clipboard as tab-separated text. The figures come
 * from the summary document, which also holds the flag for the side shown first; the view loads
 * that flag from the registry when built, and on a change saves it and notifies the document's
 * views. Painting also works out the layout, and from it the scroll range and the state of the
 * narrative button.
 */
#include "views/jva/JVASummaryView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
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
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVAViewModule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using clydocvw::LoadAppString;
using namespace clyjvavw;

namespace {

// Strings of the main program.
constexpr UINT kViewName = 1083;  // "JVA Summary"
constexpr UINT kNarrative = 1161; // "Narrative"
constexpr UINT kLetterL = 1164;   // "L"
constexpr UINT kLetterR = 1165;   // "R"
constexpr UINT kRight = 5010;     // "Right"
constexpr UINT kLeft = 5011;      // "Left"
constexpr UINT kWindow = 5037;    // "Window"
constexpr UINT kAverage = 5038;   // "Average"
constexpr UINT kLimited = 5056;   // "LIMITED"

// Table rows (the summary's label indexes).
enum Row {
    // rowY multiplies these numbers by the row height, while the labels are placed by their
    // GetLabel index, so both must keep the same order.
    kTotalIntegral = 0,
    kMaxOpening = 1,
    kIntegralBelow = 2,
    kIntegralAbove = 3,
    kRatio = 4,
    kPeakAmplitude = 5,
    kPeakFrequency = 6,
    kMedianFrequency = 7,
    kVelocity = 8,
    kDistance = 9,
    kLateralDeflection = 10,
    kExcursions = 11,
};

// Value indexes of a side.
enum Value {
    kTotal = 0,
    kBelow = 1,
    kAbove = 2,
    kAboveBelowRatio = 3,
    kPeak = 4,
    kPeakHz = 5,
    kMedianHz = 6,
    // Distance comes before velocity here but after it in the table rows, so a row number cannot
    // stand in for a value index.
    kOnsetDistance = 7,
    kOnsetVelocity = 8,
};

// Mirror states of the summary: which side is the mirror image.
constexpr int kMirrorRightOriginates = 2;
constexpr int kMirrorLeftOriginates = 3;

const OWL::TColor kBlack(0, 0, 0);
const OWL::TColor kRed(255, 0, 0);

const char* const kReverseValue = "Reverse";

// Only a raster printer counts as paper; any other device is painted like the screen, with
// background fill and scroller update.
bool OnPaper(const OWL::TDC& dc) {
    return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

// A number in a printf format; a value that is not a number (a broken
// measurement) shows as "-" rather than "nan" or "inf".
std::string Number(const char* format, double value) {
    // The format must take exactly one double. The space flag used by the callers puts a blank
    // where a minus sign would stand, so 42.0 in "% 4.1lf" gives " 42.0".
    if (!std::isfinite(value))
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A whole number (truncated) in a printf format, "-" for no number.
std::string Whole(const char* format, double value) {
    // Converting a double outside the int range is undefined, so the limit of 2e9 stays just under
    // the largest 32-bit int, 2147483647. Within it the cast drops the fraction: 149.9 shows as
    // 149.
    if (!std::isfinite(value) || std::fabs(value) > 2e9)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

// The side that is the mirror image of the other (-1: none).
int MirrorSide(int mirrorState) {
    // Side 0 is left and side 1 is right. When the right side originates the vibration, the left
    // one is its mirror image, so state 2 gives 0.
    if (mirrorState == kMirrorRightOriginates)
        return 0;
    if (mirrorState == kMirrorLeftOriginates)
        return 1;
    return -1;
}

std::string JVAKey() {
    return RegistryRootKey + "\\JVA";
}

// The per-user "Reverse" setting: any value whose first two bytes are not
// both zero means reversed; a missing value means not reversed.
bool ReadReverseSetting() {
    HKEY key = nullptr;
    // This call creates the key if it does not exist yet, so even the first read leaves a key
    // behind. If it cannot be opened, the sides are not reversed.
    if (RegCreateKeyEx(RegistryRoot, JVAKey().c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return false;
    BYTE buffer[50] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    // The result is not checked: with no stored value the zeroed buffer stays as it is and reads
    // as not reversed.
    RegQueryValueEx(key, kReverseValue, nullptr, &type, buffer, &size);
    RegCloseKey(key);
    return buffer[0] != 0 || buffer[1] != 0;
}

void WriteReverseSetting(bool reversed) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(RegistryRoot, JVAKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return;
    // Stored little-endian, 1 gives the bytes 1, 0, 0, 0, which the two-byte test in
    // ReadReverseSetting takes as reversed.
    const DWORD value = reversed ? 1 : 0;
    RegSetValueEx(key, kReverseValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                  sizeof value);
    RegCloseKey(key);
}

// The values of one side, of the averages or of a marked vibration.
using SideValues = double (*)(const void* source, int side, int index);

// The cast from void is unchecked, so this function must be paired with a pointer to the summary
// document, and RecordValue with a pointer to a TJVARecord. Any other pairing would read the wrong
// object.
double AverageValue(const void* source, int side, int index) {
    return static_cast<const TJVASummaryDocument*>(source)->GetMeasurement(
        side, static_cast<short>(index));
}

double RecordValue(const void* source, int side, int index) {
    return static_cast<const TJVARecord*>(source)->GetValue(side, static_cast<short>(index));
}

} // namespace

// The first entry chains to the base class table. The two buttons made in the constructor carry
// CM_SUMMARYHELP and CM_JVANARRATIVE, so a click on them ends in CmHelp or CmNarrative.
const OWL::TResponseTable<TJVASummaryView> TJVASummaryView::ResponseTable{
    {&TSummaryPageView::ResponseTable},
    {
        OWL::OnCommand(CM_COPYVALUES, &TJVASummaryView::CmCopy),
        OWL::OnCommand(CM_COPYLABELS, &TJVASummaryView::CmCopyLabels),
        OWL::OnCommand(CM_JVANARRATIVE, &TJVASummaryView::CmNarrative),
        OWL::OnCommandEnable(CM_JVANARRATIVE, &TJVASummaryView::CeNarrative),
        OWL::OnCommand(CM_REVERSESIDES, &TJVASummaryView::CmReverseSides),
        OWL::OnCommandEnable(CM_REVERSESIDES, &TJVASummaryView::CeReverseSides),
        OWL::OnCommand(CM_SUMMARYHELP, &TJVASummaryView::CmHelp),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TJVASummaryView::EvCopyView),
        OWL::OnViewNotify(vnDataChanged, &TJVASummaryView::VnUpdate),
        OWL::OnViewNotify(OWL::vnViewClosed, &TJVASummaryView::VnViewClosed),
    }};

// The cast gives null for another kind of document, which is why the methods test SummaryDoc
// before they use it.
TJVASummaryView::TJVASummaryView(OWL::TDocument& doc, OWL::TWindow* parent)
    : TSummaryPageView(doc, parent), SummaryDoc(dynamic_cast<TJVASummaryDocument*>(&doc)) {
    Attr.Style |= WS_HSCROLL | WS_VSCROLL;
    Scroller = new OWL::TScroller(this, 1, 1, 100, 100);

    const std::string caption = LoadAppString(kNarrative).substr(0, 50);
    OWL::TScreenDC screen;
    const OWL::TSize extent = screen.GetTextExtent(caption);
    // Both buttons take their size from the narrative caption plus a margin and are stacked at the
    // top left. A text of 100 by 16 gives buttons of 110 by 20, with the second one at y = 20.
    const int w = static_cast<int>(extent.cx * 1.1);
    const int h = static_cast<int>(extent.cy * 1.25);
    HelpButton = new TWindowButton(this, CM_SUMMARYHELP, "Help", 0, 0, w, h);
    NarrativeButton = new TWindowButton(this, CM_JVANARRATIVE, caption.c_str(), 0, h, w, h);
    SetViewMenu(new OWL::TMenuDescr(kSummaryViewMenu, 0, 0, 1, 0, 0, 0, &clyjvavw::Module()));

    if (SummaryDoc)
        SummaryDoc->ReverseSides(ReadReverseSetting());
}

TJVASummaryView::~TJVASummaryView() = default;

// The base call comes first because it creates the child windows, and a button cannot be disabled
// before its window exists. Paint enables it later once there is more than one mark.
void TJVASummaryView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    NarrativeButton->EnableWindow(false);
}

const char* TJVASummaryView::StaticName() {
    // The buffer is static so that the returned pointer outlives the call. Each call fills it
    // again, and names longer than 39 characters are cut.
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LoadAppString(kViewName).c_str());
    return name;
}

const char* TJVASummaryView::GetViewName() {
    // The text is kept in a member so that the returned pointer stays valid until the next call
    // rebuilds it.
    Caption = LoadAppString(kViewName);
    if (SummaryDoc && !SummaryDoc->GetTitle().empty())
        Caption += " - " + SummaryDoc->GetTitle();
    return Caption.c_str();
}

bool TJVASummaryView::CanClose() {
    // The document is asked only after the window itself has agreed to close.
    return OWL::TWindow::CanClose() && (!SummaryDoc || SummaryDoc->CanClose());
}

// Returning true tells Windows that the background is done; Paint fills the area itself, which
// avoids a flash of another colour.
bool TJVASummaryView::EvEraseBkgnd(HDC) {
    return true;
}

void TJVASummaryView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    // The menu key opens the context menu and goes no further; other keys keep their default
    // handling.
    if (key == VK_APPS) {
        OWL::TrackContextMenu(*this, clyjvavw::Module(), kSummaryViewMenu);
        return;
    }
    OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
}

// Works in one pass: choose a font, measure, draw labels, averages and marks, then the
// description. The column positions follow from the widest label and the row positions from the
// text height, so a font change moves everything together.
void TJVASummaryView::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    if (!SummaryDoc)
        return;
    const TJVASummaryDocument& doc = *SummaryDoc;
    RawDataFile* recording = doc.GetData();
    const bool paper = OnPaper(dc);
    const int oldWidth = ContentWidth;
    const int oldHeight = ContentHeight;

    if (!paper) {
        dc.FillRect(rect, OWL::TBrush(GetSummaryColor()));
        dc.SetBkColor(GetSummaryColor());
    }
    const OWL::TPoint origin = dc.GetWindowOrg();
    const int ox = origin.x;
    const int oy = origin.y;
    dc.SetTextColor(kBlack);

    // The table font; on paper as large as lets twenty rows fit the page.
    int size = std::abs(SummaryFontSize());
    if (paper) {
        // Tries each size from the configured one downwards. On a page 300 high, a text height of
        // 16 needs 320 and is rejected, while 15 needs exactly 300 and is taken. Size 4 is
        // accepted without measuring, which ends the search.
        while (size > 4) {
            OWL::TFont test(FontName(), size, 0, 0, 0, FW_NORMAL, DEFAULT_PITCH | FF_DONTCARE,
                            false, false, false, ANSI_CHARSET);
            dc.SelectObject(test);
            const int height = dc.GetTextExtent("O").cy;
            // The test font is destroyed at the end of each round and must not still be selected
            // in the device context then.
            dc.RestoreFont();
            if (20 * height <= rect.bottom)
                break;
            --size;
        }
    }
    OWL::TFont font(SummaryFontName(), size, 0, 0, 0, SummaryFontStyle(),
                    DEFAULT_PITCH | FF_DONTCARE, false, false, false, ANSI_CHARSET);
    dc.SelectObject(font);

    // Measures.
    const bool reversed = doc.SidesReversed();
    const std::string left = LoadAppString(kLeft);
    const std::string right = LoadAppString(kRight);
    const std::string header = reversed ? right + "    " + left : left + "    " + right;
    // A row is one and a half text heights less 2. With a text height of 16, rows are 22 apart and
    // the first starts 50 below the origin, leaving room for the two heading lines.
    const int h = (3 * dc.GetTextExtent(header).cy) / 2 - 2;
    const OWL::TSize number = dc.GetTextExtent("1999.9");
    const int numW = number.cx;
    const int y0 = oy + 3 * number.cy + 2;

    // Labels, one row each.
    int labels = 0;
    int labelW = 2;
    // The document ends the list with a null label. The width starts at 2, so the column spacing
    // is above zero even without labels.
    for (short i = 0; const char* label = doc.GetLabel(i); ++i) {
        dc.TextOut(ox + 2, y0 + i * h, label);
        labelW = std::max(labelW, dc.GetTextExtent(label).cx);
        labels = i + 1;
    }
    const int yD = y0 + labels * h + h / 2;
    auto rowY = [y0, h](int row) { return y0 + row * h; };

    const int mirrorSide = MirrorSide(doc.GetMirrorVibration());
    // Only the column order depends on this: with reversed sides the first column holds side 1.
    // Values are still fetched by true side, so the figures stay with their side.
    const int firstSide = reversed ? 1 : 0;

    // The values of one side's column; `average` tells the averages from a
    // marked vibration's.
    auto drawColumn = [&](int x, int side, bool average, SideValues values, const void* source) {
        const bool mirror = side == mirrorSide;
        auto value = [&](int index) { return values(source, side, index); };
        const double own = value(kTotal);
        const double other = values(source, 1 - side, kTotal);
        std::string total;
        // A mirror side shows its total as a percentage of the other side. For the averages,
        // adding 0.5 before truncation rounds: 12.3 against 50.0 is 24.6, then 25.1, shown as 25%.
        // If the other total is zero, negative or not finite, the cell stays blank, which also
        // avoids dividing by zero.
        if (!mirror)
            total = Number("% 4.1lf", own);
        else if (other > 0.0 && std::isfinite(own) && std::isfinite(other))
            total = average ? Whole("% d", 100.0 * own / other + 0.5) + "%"
                            : Number("% 4.0lf", 100.0 * own / other) + "%";
        dc.TextOut(x, rowY(kTotalIntegral), total);
        // Only the averages hide a mirror side's figures behind dashes; a marked vibration shows
        // them. The two frequency rows bypass this helper and show numbers in both cases.
        const bool dashes = mirror && average;
        auto cell = [&](int row, const char* format, int index) {
            dc.TextOut(x, rowY(row), dashes ? std::string("---") : Number(format, value(index)));
        };
        cell(kIntegralBelow, "% 4.1lf", kBelow);
        cell(kIntegralAbove, "% 4.1lf", kAbove);
        cell(kRatio, "% 5.2lf", kAboveBelowRatio);
        cell(kPeakAmplitude, "% 4.1lf", kPeak);
        dc.TextOut(x, rowY(kPeakFrequency), Whole("% d", value(kPeakHz)));
        dc.TextOut(x, rowY(kMedianFrequency), Whole("% d", value(kMedianHz)));
        // Velocity and distance only where an onset was found.
        if (value(kOnsetDistance) >= 0.0) {
            // A distance that is not a number fails the test above too, so both rows then stay
            // blank.
            cell(kVelocity, "% 4.1lf", kOnsetVelocity);
            cell(kDistance, "% 4.1lf", kOnsetDistance);
        }
    };

    // The averages, in red.
    const int c0 = ox + (3 * labelW) / 2;
    dc.SetTextColor(kRed);
    const std::string average = LoadAppString(kAverage);
    dc.TextOut(c0 - numW / 4, oy, average);
    // From here x is the right edge of a text, so numbers line up on their right. The box around a
    // mark therefore starts a number's width to the left of its first column.
    const UINT oldAlign = dc.SetTextAlign(TA_RIGHT);
    dc.TextOut(c0 + labelW / 2, oy + h, header);
    const int xC = c0 + labelW / 4;
    // With a label width of 200 and origin 0, the averages stand at 300 and 400, the first mark at
    // 500 and 600, and the next mark starts at 708.
    const int columnX[2] = {c0, c0 + labelW / 2};
    drawColumn(columnX[0], firstSide, true, AverageValue, &doc);
    drawColumn(columnX[1], 1 - firstSide, true, AverageValue, &doc);

    dc.TextOut(xC, rowY(kMaxOpening), Number("% 4.0lf", doc.GetMaxOpening()));
    const double deflection = doc.GetLateralDeflection();
    // The sign carries the side and the number is printed without it: -3 becomes "3 R", 3 becomes
    // "3 L", and zero gets no letter.
    const std::string deflectionSide = deflection > 0.0   ? LoadAppString(kLetterL)
                                       : deflection < 0.0 ? LoadAppString(kLetterR)
                                                          : std::string();
    char text[80];
    if (std::isfinite(deflection)) {
        std::snprintf(text, sizeof text, "% 4.0lf %s", std::fabs(deflection),
                      deflectionSide.c_str());
        dc.TextOut(xC, rowY(kLateralDeflection), text);
    }
    // Protrusion takes the excursion row when there are no excursions and moves down one row when
    // at least one is shown. Negative values count as absent.
    int protrusionRow = kExcursions;
    if (recording && (recording->LeftExcursion() >= 0 || recording->RightExcursion() >= 0)) {
        // The excursions must follow the column order chosen above, or they would stand under the
        // wrong heading when the sides are reversed.
        const int leftX = firstSide == 0 ? columnX[0] : columnX[1];
        const int rightX = firstSide == 0 ? columnX[1] : columnX[0];
        if (recording->LeftExcursion() >= 0)
            dc.TextOut(leftX, rowY(kExcursions), Whole("% d", recording->LeftExcursion()));
        if (recording->RightExcursion() >= 0)
            dc.TextOut(rightX, rowY(kExcursions), Whole("% d", recording->RightExcursion()));
        ++protrusionRow;
    }
    if (recording && recording->Protrusion() >= 0) {
        // Direction 0 is right and 2 is left; any other value prints the number with no letter.
        const int direction = recording->ProtrusionDirection();
        const std::string letter = direction == 0   ? LoadAppString(kLetterR)
                                   : direction == 2 ? LoadAppString(kLetterL)
                                                    : std::string();
        std::snprintf(text, sizeof text, "% d %s", recording->Protrusion(), letter.c_str());
        dc.TextOut(xC, rowY(protrusionRow), text);
    }

    // One boxed column pair per marked vibration.
    dc.SetTextColor(kBlack);
    const std::string window = LoadAppString(kWindow);
    const std::string limited = LoadAppString(kLimited);
    const int limitedW = dc.GetTextExtent(limited).cx;
    // The box ends where the lateral deflection row begins, so it encloses the ten rows from total
    // integral to distance. The limited mark goes just below it.
    const int yE = rowY(kLateralDeflection);
    int x = c0 + labelW;
    for (short m = 0; m < doc.NumberOfMarks(); ++m) {
        const auto* record = dynamic_cast<const TJVARecord*>(doc.GetMark(m));
        // Marks of another type are skipped without using up a column.
        if (!record)
            continue;
        const OWL::TColor colour = paper ? CheckColor(record->GetColor()) : record->GetColor();
        const int x2 = x + labelW / 2;
        const int columns[2] = {x, x2};
        for (int c = 0; c < 2; ++c) {
            const int side = c == 0 ? firstSide : 1 - firstSide;
            drawColumn(columns[c], side, false, RecordValue, record);
            // Each side's limited mark goes under the column that holds
            // that side, whichever column it is.
            if (record->IsLimited(side)) {
                dc.SetTextColor(kRed);
                dc.TextOut(columns[c] + (labelW - limitedW) / 2, yE + h / 2, limited);
                dc.SetTextColor(kBlack);
            }
        }
        {
            OWL::TPen pen(colour, 1, PS_SOLID);
            dc.SelectObject(pen);
            const int boxLeft = x - numW - 3;
            dc.MoveTo(boxLeft, y0 - 1);
            dc.LineTo(x2 + 2, y0 - 1);
            dc.LineTo(x2 + 2, yE);
            dc.LineTo(boxLeft, yE);
            dc.LineTo(boxLeft, y0 - 1);
            // The pen is deselected before the end of this block destroys it.
            dc.RestorePen();
        }
        dc.SetTextColor(colour);
        std::snprintf(text, sizeof text, "%s %d", window.c_str(),
                      static_cast<int>(record->GetNumber()));
        dc.TextOut(x2, oy, text);
        dc.SetTextColor(kBlack);
        dc.TextOut(x2, oy + h, header);
        x += labelW + 8;
    }
    // This is where the next mark would start, so the width leaves some space after the last box.
    ContentWidth = x;
    dc.SetTextAlign(oldAlign);
    dc.RestoreFont();

    // The recording's description in the configured summary font.
    if (recording) {
        OWL::TFont descriptionFont(SummaryFontName(), SummaryFontSize(), 0, 0, 0,
                                   SummaryFontStyle(), DEFAULT_PITCH | FF_DONTCARE, false, false,
                                   false, ANSI_CHARSET);
        dc.SelectObject(descriptionFont);
        dc.SetTextColor(kBlack);
        const char* description = recording->Description();
        dc.TextOut(0, yD, description);
        ContentHeight = yD + dc.GetTextExtent(description).cy;
        dc.RestoreFont();
    } else {
        ContentHeight = yD;
    }

    // Printing never touches the scroller, and on screen it is adjusted only when the drawn size
    // differs from the previous pass.
    if (!paper && (ContentWidth != oldWidth || ContentHeight != oldHeight))
        AdjustScroller(this, ContentWidth, ContentHeight);
    NarrativeButton->EnableWindow(doc.NumberOfMarks() > 1);
}

// Builds 21 fields, each followed by a tab: ten per side, left first whatever the display order,
// then the deflection. Unlike the painted table it leaves out no onset values, uses no mirror
// percentages or dashes, and keeps the sign of the deflection. The order must match LabelsText.
std::string TJVASummaryView::ValuesText() const {
    std::string text;
    if (!SummaryDoc)
        return text;
    const TJVASummaryDocument& doc = *SummaryDoc;
    auto field = [&text](const std::string& value) { text += value + "\t"; };
    for (int side = 0; side < 2; ++side) {
        auto value = [&doc, side](int index) {
            return doc.GetMeasurement(side, static_cast<short>(index));
        };
        field(Number("% 4.1f", value(kTotal)));
        // The maximum opening belongs to both sides, so the same value is repeated in each group
        // of ten.
        field(Number("% 4.0f", doc.GetMaxOpening()));
        field(Number("% 4.1f", value(kBelow)));
        field(Number("% 4.1f", value(kAbove)));
        field(Number("% 5.2f", value(kAboveBelowRatio)));
        field(Number("% 4.1f", value(kPeak)));
        field(Whole("% d", value(kPeakHz)));
        field(Whole("% d", value(kMedianHz)));
        field(Number("% 4.1f", value(kOnsetVelocity)));
        field(Number("% 4.1f", value(kOnsetDistance)));
    }
    field(Number("% 4.0f", doc.GetLateralDeflection()));
    return text;
}

std::string TJVASummaryView::LabelsText() const {
    std::string text;
    if (!SummaryDoc)
        return text;
    const TJVASummaryDocument& doc = *SummaryDoc;
    auto label = [&doc](int index) {
        // A missing label becomes empty text instead of being skipped, so the later labels stay
        // above their values.
        const char* found = doc.GetLabel(static_cast<short>(index));
        return std::string(found ? found : "");
    };
    for (int side = 0; side < 2; ++side) {
        const std::string name = LoadAppString(side == 0 ? kLeft : kRight);
        // The rows from total integral to distance are the ten fields of one side in ValuesText.
        // The side name is put in front except for the maximum opening, which has no side.
        for (int row = kTotalIntegral; row <= kDistance; ++row)
            text += (row == kMaxOpening ? label(row) : name + " " + label(row)) + "\t";
    }
    text += label(kLateralDeflection) + "\t";
    return text;
}

void TJVASummaryView::CmCopy() {
    CopyText(ValuesText());
}

void TJVASummaryView::CmCopyLabels() {
    CopyText(LabelsText());
}

void TJVASummaryView::CmNarrative() {
    // One narrative view at a time: a view already held here makes the command do nothing. If no
    // template matches "JVANAR", the pointer stays null and the command can be tried again.
    if (NarrativeView || !SummaryDoc || !SummaryDoc->HasDocManager())
        return;
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    if (OWL::TDocTemplate* tpl = manager.MatchTemplate("JVANAR"))
        NarrativeView = manager.CreateView(*SummaryDoc, tpl);
}

void TJVASummaryView::CeNarrative(OWL::TCommandEnabler& ce) {
    // A narrative needs at least two marks, the same condition Paint uses for the button.
    ce.Enable(SummaryDoc && SummaryDoc->NumberOfMarks() > 1);
}

void TJVASummaryView::CmReverseSides() {
    if (!SummaryDoc)
        return;
    // The flag is flipped in the document first, because the saved setting is read back from
    // there. The notice comes last, so views that respond to it see the new order.
    SummaryDoc->ReverseSides(!SummaryDoc->SidesReversed());
    WriteReverseSetting(SummaryDoc->SidesReversed());
    SummaryDoc->NotifyViews(vnDataChanged, 0);
}

void TJVASummaryView::CeReverseSides(OWL::TCommandEnabler& ce) {
    ce.Enable(SummaryDoc != nullptr);
    // The check mark shows the document's current flag, not the registry value.
    ce.SetCheck(SummaryDoc && SummaryDoc->SidesReversed() ? OWL::TCommandEnabler::Checked
                                                          : OWL::TCommandEnabler::Unchecked);
}

void TJVASummaryView::CmHelp() {
    // The help topic is selected by its numeric context id.
    RH_ShowHelp(reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), WinHelpPath(),
                HH_HELP_CONTEXT, kSummaryViewHelpTopic);
}
