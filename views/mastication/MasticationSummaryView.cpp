/*
 * Shows the figures of a chewing analysis's current pattern as a scrollable page with a donut
 * chart, and copies them as tab-separated text or as a picture. FormatValues turns the document's
 * numbers into stored texts when the window is set up and again when the document reports a change
 * or a revert. Paint and the text copy read those stored texts, so FormatValues has to run before
 * the page is invalidated; Paint takes the jerkiness lines, the parameters and the donut's shares
 * straight from the document. Paint also measures the page and sets the scroller from it. The
 * narrative command opens one narrative view at a time and remembers it until its closing is
 * notified.
 */
#include "views/mastication/MasticationSummaryView.h"

#include "data/RawDataFile.h"
#include "docview/ClipboardText.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphDrawing.h"
#include "docview/PictureExport.h"
#include "docview/Statistics.h"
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
#include "platform/win/MessageBox.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/SummaryCharts.h"
#include "views/mastication/ValueText.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/PatternClass.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

using clydocvw::LoadAppString;
using namespace clychwvw;

namespace {

// Strings of the main program.
constexpr UINT kNarrativeCaption = 1161; // "Narrative"
constexpr UINT kViewNameString = 1199;   // "ACP Summary"
constexpr UINT kRightString = 5010;      // "Right"
constexpr UINT kLeftString = 5011;       // "Left"

// The normal column of the page: opening, closing, occlusal and cycle time
// (ms), turning point vertical, anteroposterior and lateral (mm) and the
// maximum lateral width (mm), each a mean and an SD. No reference values
// are shipped: the page points the reader to the references.
constexpr float kNormalSummaryValues[8][2] = {};

// The phase colours stay with their phases whichever side was chewed on; Paint changes the order
// of the slices, not their colours.
const OWL::TColor kOpeningColour(255, 0, 0);
const OWL::TColor kOcclusalColour(0, 255, 0);
const OWL::TColor kClosingColour(0, 255, 255);

// Reads from this library's own module, whereas LoadAppString fetches the main program's strings.
std::string Text(UINT id) {
    return clychwvw::Module().LoadString(id);
}

// The width of a text in the DC's current font.
int Width(const OWL::TDC& dc, const std::string& text) {
    return dc.GetTextExtent(text).cx;
}
int Height(const OWL::TDC& dc, const std::string& text) {
    return dc.GetTextExtent(text).cy;
}

// Mean and SD of a series of the document, "--" when it does not exist yet.
std::array<std::string, 2> MeanAndSD(const TNumericArray* series, const char* format,
                                     bool negateMean = false) {
    // A missing series gives two placeholders rather than one, so the text copy keeps its number
    // of columns. Negating touches the mean alone: a mean of 2.5 with an SD of 0.8 becomes -2.5
    // and still 0.8.
    if (!series)
        return {"--", "--"};
    const double mean = negateMean ? -series->Mean() : series->Mean();
    return {FormatValue(format, mean), FormatValue(format, series->StandardDeviation())};
}

// A missing series counts as 0 here because the donut needs a number where the table can show a
// placeholder.
double SeriesMean(const TNumericArray* series) {
    return series ? series->Mean() : 0.0;
}

} // namespace

// The two text copies share one enabler. The general Copy command has just its enabler here, since
// the copying itself arrives as WM_COPYVIEW with the wanted size.
const OWL::TResponseTable<TMasticationSummaryView> TMasticationSummaryView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnCommand(CM_ACPSUM_COPYLABELS, &TMasticationSummaryView::CmCopyLabels),
        OWL::OnCommandEnable(CM_ACPSUM_COPYLABELS, &TMasticationSummaryView::CeCopyText),
        OWL::OnCommand(CM_ACPSUM_COPYVALUES, &TMasticationSummaryView::CmCopyValues),
        OWL::OnCommandEnable(CM_ACPSUM_COPYVALUES, &TMasticationSummaryView::CeCopyText),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TMasticationSummaryView::CeCopyView),
        OWL::OnCommand(CM_ACPSUM_HELP, &TMasticationSummaryView::CmHelp),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TMasticationSummaryView::EvCopyView),
        OWL::OnCommand(CM_ACPSUM_NARRATIVE, &TMasticationSummaryView::OpenNarrativeView),
        OWL::OnCommandEnable(CM_ACPSUM_NARRATIVE, &TMasticationSummaryView::CeNarrative),
        OWL::OnViewNotify(TMasticationDocument::kAnalysisChanged,
                          &TMasticationSummaryView::VnDataChanged),
        OWL::OnViewNotify(OWL::vnCommit, &TMasticationSummaryView::VnCommit),
        OWL::OnViewNotify(OWL::vnRevert, &TMasticationSummaryView::VnRevert),
        OWL::OnViewNotify(OWL::vnViewClosed, &TMasticationSummaryView::VnViewClosed),
    }};

// Runs before the window exists, so it sets the style, creates the scroller and buttons, and
// formats the normal column, which doesn't depend on the document. The pattern's values wait for
// SetupWindow.
TMasticationSummaryView::TMasticationSummaryView(TMasticationDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Doc(&doc) {
    Attr.Style |= WS_VSCROLL | WS_HSCROLL;
    // One scroll unit is one pixel. The range of 100 by 100 is provisional until Paint has
    // measured the page.
    Scroller = new OWL::TScroller(this, 1, 1, 100, 100);

    const std::string caption = LoadAppString(kNarrativeCaption);
    OWL::TScreenDC screen;
    const OWL::TSize extent = screen.GetTextExtent(caption);
    // Both buttons take their size from the narrative caption plus a margin: a caption of 80 by 16
    // pixels gives buttons of 88 by 20.
    const int w = static_cast<int>(extent.cx * 1.1);
    const int h = static_cast<int>(extent.cy * 1.25);
    HelpButton = new TWindowButton(this, CM_ACPSUM_HELP, "Help", 0, 0, w, h);
    NarrativeButton = new TWindowButton(this, CM_ACPSUM_NARRATIVE, caption.c_str(), w, 0, w, h);
    // The strip the two buttons cover side by side, 176 by 20 in that example. Paint starts the
    // page below it on the screen.
    ButtonReserve = OWL::TSize(2 * w, h);

    const char* timeFormat = "%4.0f";
    const char* mmFormat = "%4.1f";
    // Rows 0 to 3 of the table are the times, 4 to 6 the turning point's axes and 7 the maximum
    // lateral width. The loops rely on that order.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k)
            NormalTexts.Timing[i][k] = FormatValue(timeFormat, kNormalSummaryValues[i][k]);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k)
            NormalTexts.TurningPoint[i][k] = FormatValue(mmFormat, kNormalSummaryValues[4 + i][k]);
    for (int k = 0; k < 2; ++k)
        NormalTexts.MaxLateralWidth[k] = FormatValue(mmFormat, kNormalSummaryValues[7][k]);

    SetViewMenu(new OWL::TMenuDescr(kACPSummaryViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
}

TMasticationSummaryView::~TMasticationSummaryView() = default;

void TMasticationSummaryView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    // Comes after the base class has set up the window, because the narrative button can be
    // enabled or disabled only once it has a handle.
    FormatValues();
}

const char* TMasticationSummaryView::StaticName() {
    static std::string name;
    // The string is reassigned on each call, so a caller should copy the name rather than keep the
    // pointer.
    name = LoadAppString(kViewNameString);
    return name.c_str();
}

const char* TMasticationSummaryView::GetViewName() {
    // Built afresh each time so that a changed document title shows up in the caption. The text
    // lives in the view, so the pointer holds until this view's next call or its end.
    ViewName = LoadAppString(kViewNameString);
    if (Doc && !Doc->GetTitle().empty())
        ViewName += " - " + Doc->GetTitle();
    return ViewName.c_str();
}

// The common guard of the values, the copy commands and the pattern parts of Paint. A true result
// also means that Doc isn't null, which callers such as CeCopyView depend on.
bool TMasticationSummaryView::HasPattern() const {
    return Doc && Doc->HasACP();
}

// ---- Values ----------------------------------------------------------------------------------

void TMasticationSummaryView::FormatValues() {
    // Every value comes from the current pattern: without one the page
    // shows no values rather than those of a pattern that is gone.
    Texts = TValueTexts{};
    // These are cleared along with the texts, or the page would go on showing a classification,
    // and the narrative command would stay enabled, after the pattern has gone.
    Classified = false;
    ClassificationText.clear();
    if (!HasPattern()) {
        // The early return needs its own call, otherwise the button would keep the state of the
        // previous pattern.
        UpdateNarrativeButton();
        return;
    }
    TMasticationDocument& doc = *Doc;
    const TACP* acp = doc.GetACP();

    // Pattern cycles are counted from 1, but the text lists their numbers within the recording: a
    // pattern made of cycles 3, 4 and 6 reads "3,4,6".
    for (int k = 1; k <= acp->NumberOfCycles(); ++k) {
        if (!Texts.SelectedCycles.empty())
            Texts.SelectedCycles += ",";
        Texts.SelectedCycles += std::to_string(doc.GetACPCycle(static_cast<short>(k)).Number());
    }

    if (RawDataFile* recording = doc.GetData()) {
        // 1 is left and 2 is right; another value, such as a side not yet set, shows as a question
        // mark.
        const short side = recording->ChewingSide();
        Texts.ChewingSide = side == 1   ? LoadAppString(kLeftString)
                            : side == 2 ? LoadAppString(kRightString)
                                        : "?";
        // A null bolus must become an empty text, as a std::string can't be assigned from a null
        // pointer.
        Texts.BolusType = recording->BolusType() ? recording->BolusType() : "";
    }

    const char* f = "%4.1f";
    Texts.Timing[0] = MeanAndSD(doc.OpeningTimes(), f);
    Texts.Timing[1] = MeanAndSD(doc.ClosingTimes(), f);
    Texts.Timing[2] = MeanAndSD(doc.OcclusalTimes(), f);
    Texts.Timing[3] = MeanAndSD(doc.CycleTimes(), f);

    // The lateral means read towards the chewing side: negated for the right.
    const bool right = !doc.LeftSide();
    const TCycleStats* curves[3] = {doc.ACPVertical(), doc.ACPAntPost(), doc.ACPLateral()};
    for (int c = 0; c < 3; ++c) {
        const TCycleStats* curve = curves[c];
        // The turning point's texts stay empty for a curve without points, and the index below is
        // never taken from an empty curve.
        if (!curve || curve->NumberOfPoints() < 1)
            continue;
        // The turning point is read at the middle of the curve: 100 points give index 50, and a
        // single point gives index 0.
        const int i = curve->NumberOfPoints() / 2;
        // Only the lateral curve, c == 2, changes sign; the vertical and anteroposterior means
        // keep theirs on both sides.
        const double mean = c == 2 && right ? -curve->Mean(i) : curve->Mean(i);
        Texts.TurningPoint[c] = {FormatValue(f, mean), FormatValue(f, curve->SD(i))};
    }
    Texts.TerminalPosition[0] = MeanAndSD(doc.TCPVertical(), f);
    Texts.TerminalPosition[1] = MeanAndSD(doc.TCPAntPost(), f);
    Texts.TerminalPosition[2] = MeanAndSD(doc.TCPLateral(), f, right);
    Texts.MaxLateralWidth = MeanAndSD(doc.MaxLateralWidths(), f);

    // The order is frontal then horizontal, opening before closing. Paint's angle labels and
    // LabelsText list the angles in the same order, so a change here has to be made in those
    // places too.
    Texts.Angles = {
        FormatValue(f, doc.FrontalOpeningAngle()), FormatValue(f, doc.HorizontalOpeningAngle()),
        FormatValue(f, doc.FrontalClosingAngle()), FormatValue(f, doc.HorizontalClosingAngle())};
    const char* v = "%6.1f";
    Texts.Velocities = {
        FormatValue(v, doc.MaxOpeningVelocity()), FormatValue(v, doc.MaxClosingVelocity()),
        FormatValue(v, doc.AverageOpeningVelocity()), FormatValue(v, doc.AverageClosingVelocity())};
    Texts.Jerk = {FormatValue(f, doc.OpeningJerk()), FormatValue(f, doc.OpeningJerkSD()),
                  FormatValue(f, doc.ClosingJerk()), FormatValue(f, doc.ClosingJerkSD())};

    // One non-zero class among the five is enough to count as classified. The text then names all
    // five, including those that are still 0.
    for (int c = 0; c < 5; ++c)
        Classified = Classified || doc.PatternClass(c) != 0;
    if (Classified) {
        for (int c = 0; c < 5; ++c) {
            if (c > 0)
                ClassificationText += " ";
            ClassificationText += ClassAsString(doc.PatternClass(c));
        }
    }
    UpdateNarrativeButton();
}

void TMasticationSummaryView::UpdateNarrativeButton() {
    // The handle is checked because the button object exists from the constructor on, before its
    // window does.
    if (NarrativeButton && NarrativeButton->GetHandle())
        NarrativeButton->EnableWindow(Classified);
}

// ---- Painting --------------------------------------------------------------------------------

void TMasticationSummaryView::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    // Works in two passes: the labels first, noting the position of each line, then the values at
    // those positions. A minimised window has no page to draw.
    if (IsIconic() || !Doc)
        return;
    TMasticationDocument& doc = *Doc;
    // Kept to tell at the end whether this pass made the page larger.
    const int oldWidth = PageWidth;
    const int oldHeight = PageHeight;
    const bool paper = DrawsOnPrinter(dc);

    OWL::TFont font(SummaryFontName(), SummaryFontSize(), 0, 0, 0, SummaryFontStyle(),
                    DEFAULT_PITCH | FF_DONTCARE, false, false, false, DEFAULT_CHARSET);
    dc.SelectObject(font);

    // The layout scales with the font through this sample number. If it measures 30 by 16, the
    // column step C is 45, the wide line step G is 24 and the normal line step L is 20.
    const OWL::TSize cell = dc.GetTextExtent("999.9");
    const int C = 3 * cell.cx / 2;
    const int G = 3 * cell.cy / 2;
    const int L = 5 * cell.cy / 4;

    OWL::TSize reserve(0, 0);
    // On paper there is neither a background to fill nor a button strip to leave free, so the
    // reserve stays 0 and the page starts at the top.
    if (!paper) {
        dc.FillRect(rect, OWL::TBrush(GetSummaryColor()));
        dc.SetBkColor(GetSummaryColor());
        reserve = ButtonReserve;
    }
    dc.SetTextColor(OWL::TColor(0, 0, 0));
    const OWL::TPoint origin = dc.GetWindowOrg();
    const int X0 = origin.x + 2;
    int Y = origin.y + reserve.cy + 2;
    // The left edge of the normal column's "±", six column steps in: 270 pixels from X0 when C is
    // 45.
    const int P = X0 + 6 * C;

    const std::string plusMinus = Text(IDS_ACPSUM_PLUS_MINUS);
    const std::string ms = Text(IDS_ACPSUM_MS);
    const std::string mm = Text(IDS_ACPSUM_MM);
    const std::string blankWidth = " ";

    // Header lines.
    OWL::TPoint classificationAt;
    // The line exists only for a classified pattern; without it the lines below move up.
    if (Classified) {
        const std::string label = Text(IDS_ACPSUM_CLASSIFICATION);
        dc.TextOut(X0, Y, label);
        classificationAt = OWL::TPoint(X0 + Width(dc, label), Y);
        Y += Height(dc, label);
    }
    const std::string cyclesLabel = Text(IDS_ACPSUM_SELECTED_CYCLES);
    dc.TextOut(X0, Y, cyclesLabel);
    const OWL::TPoint cyclesAt(X0 + Width(dc, cyclesLabel), Y);
    Y += G;
    const std::string sideLabel = Text(IDS_ACPSUM_CHEWING_SIDE);
    const std::string bolusLabel = Text(IDS_ACPSUM_BOLUS_TYPE);
    dc.TextOut(X0, Y, sideLabel);
    const OWL::TPoint sideAt(X0 + Width(dc, sideLabel), Y);
    // Leaves room for the side's value, twice the width of "Right", before the bolus label starts.
    const int bolusX = X0 + Width(dc, sideLabel) + 2 * Width(dc, Text(IDS_ACPSUM_RIGHT));
    dc.TextOut(bolusX, Y, bolusLabel);
    const OWL::TPoint bolusAt(bolusX + Width(dc, bolusLabel), Y);
    Y += G;
    auto centred = [&dc](int x, int y, const std::string& text) {
        dc.TextOut(x - Width(dc, text) / 2, y, text);
    };
    centred(X0 + 3 * C, Y, Text(IDS_ACPSUM_PATIENT));
    centred(P, Y, Text(IDS_ACPSUM_NORMAL_HEADING));
    Y += G;

    // A labelled line with "±" and the unit beside the value column, and
    // with the normal column when asked.
    const int A = X0 + Width(dc, Text(IDS_ACPSUM_OPENING_TIME)) + 10 + C;
    auto measuredLine = [&](int y, const std::string& label, const std::string& unit, bool normal) {
        dc.TextOut(X0, y, label);
        // The means end at A and the SDs at A + C, so the sign falls between them and the unit
        // starts one blank after the SD.
        dc.TextOut(A + Width(dc, plusMinus), y, plusMinus);
        dc.TextOut(A + C + Width(dc, blankWidth), y, unit);
        if (normal) {
            dc.TextOut(P, y, plusMinus);
            dc.TextOut(P + C, y, unit);
        }
    };

    // Timing block.
    dc.TextOut(X0 + 50, Y, Text(IDS_ACPSUM_TIMING));
    // The height of the timing heading is remembered because the donut is placed level with it.
    const int T = Y;
    Y += L;
    int timingY[4];
    const UINT timingLabels[4] = {IDS_ACPSUM_OPENING_TIME, IDS_ACPSUM_CLOSING_TIME,
                                  IDS_ACPSUM_OCCLUSAL_TIME, IDS_ACPSUM_CYCLE_TIME};
    for (int i = 0; i < 4; ++i) {
        timingY[i] = Y + i * L;
        measuredLine(timingY[i], Text(timingLabels[i]), ms, true);
    }
    Y = timingY[3] + G;

    // Turning point and terminal chewing position blocks.
    const UINT axisLabels[3] = {IDS_ACPSUM_VERTICAL, IDS_ACPSUM_ANTPOST, IDS_ACPSUM_LATERAL};
    dc.TextOut(X0 + 50, Y, Text(IDS_ACPSUM_TURNING_POINT));
    Y += L;
    int turningY[3];
    for (int i = 0; i < 3; ++i) {
        turningY[i] = Y + i * L;
        measuredLine(turningY[i], Text(axisLabels[i]), mm, true);
    }
    Y = turningY[2] + L;
    const std::string tcpHeading = Text(IDS_ACPSUM_TERMINAL_POSITION);
    dc.TextOut(X0 + 50, Y, tcpHeading);
    // Widths are taken into PageWidth as they are drawn; the widest part decides how far the page
    // scrolls.
    PageWidth = std::max(PageWidth, X0 + 50 + Width(dc, tcpHeading));
    Y += L;
    int terminalY[3];
    for (int i = 0; i < 3; ++i) {
        terminalY[i] = Y + i * L;
        // No normal column here: the table of normal values has no rows for the terminal position.
        measuredLine(terminalY[i], Text(axisLabels[i]), mm, false);
    }
    Y = terminalY[2] + 2 * L;

    // Maximum lateral width.
    const int widthY = Y;
    measuredLine(widthY, Text(IDS_ACPSUM_MAX_LATERAL_WIDTH), mm, true);
    PageWidth = std::max(PageWidth, P + C + Width(dc, mm));
    Y += L;

    // Velocities.
    const UINT velocityLabels[4] = {IDS_ACPSUM_MAX_OPEN_VEL, IDS_ACPSUM_MAX_CLOSE_VEL,
                                    IDS_ACPSUM_AVE_OPEN_VEL, IDS_ACPSUM_AVE_CLOSE_VEL};
    const std::string velocityUnit = Text(IDS_ACPSUM_MM_PER_SEC);
    int velocityY[4];
    for (int i = 0; i < 4; ++i) {
        velocityY[i] = Y + i * L;
        dc.TextOut(X0, velocityY[i], Text(velocityLabels[i]));
        dc.TextOut(A + C + X0, velocityY[i], velocityUnit);
    }
    Y = velocityY[3] + 2 * L;

    // Angles.
    const UINT angleLabels[4] = {
        IDS_ACPSUM_OPENING_ANGLE_FRONTAL, IDS_ACPSUM_OPENING_ANGLE_HORIZONTAL,
        IDS_ACPSUM_CLOSING_ANGLE_FRONTAL, IDS_ACPSUM_CLOSING_ANGLE_HORIZONTAL};
    // V is both the right edge of the angle values and the left edge of the degree sign, so the
    // sign follows directly after the number.
    const int V = X0 + Width(dc, Text(IDS_ACPSUM_OPENING_ANGLE_HORIZONTAL)) + C;
    const std::string degree = Text(IDS_ACPSUM_DEGREE);
    int angleY[4];
    for (int i = 0; i < 4; ++i) {
        angleY[i] = Y + i * L;
        dc.TextOut(X0, angleY[i], Text(angleLabels[i]));
        dc.TextOut(V, angleY[i], degree);
    }
    // The label font is taken out of the DC before the value font goes in. The second font has the
    // same settings, so the widths measured so far still fit.
    dc.RestoreFont();
    OWL::TFont valueFont(SummaryFontName(), SummaryFontSize(), 0, 0, 0, SummaryFontStyle(),
                         DEFAULT_PITCH | FF_DONTCARE, false, false, false, DEFAULT_CHARSET);
    dc.SelectObject(valueFont);

    // Values: the header's left-aligned, the table's ending at their columns.
    if (Classified)
        dc.TextOut(classificationAt.x, classificationAt.y, ClassificationText);
    dc.TextOut(cyclesAt.x, cyclesAt.y, Texts.SelectedCycles);
    dc.TextOut(sideAt.x, sideAt.y, Texts.ChewingSide);
    dc.TextOut(bolusAt.x, bolusAt.y, Texts.BolusType);

    // From here x is the right end of a text, which lines the numbers up at their last digit. The
    // old alignment has to come back before the left-aligned lines further down.
    const UINT oldAlign = dc.SetTextAlign(TA_RIGHT);
    // One blank short of P, so a normal mean ends just before its "±" and its SD just before the
    // unit at P + C.
    const int N = P - Width(dc, blankWidth);
    auto pair = [&dc, A, C](int y, const std::array<std::string, 2>& values) {
        dc.TextOut(A, y, values[0]);
        dc.TextOut(A + C, y, values[1]);
    };
    auto normalPair = [&dc, N, C](int y, const std::array<std::string, 2>& values) {
        dc.TextOut(N, y, values[0]);
        dc.TextOut(N + C, y, values[1]);
    };
    for (int i = 0; i < 4; ++i) {
        pair(timingY[i], Texts.Timing[i]);
        normalPair(timingY[i], NormalTexts.Timing[i]);
    }
    for (int i = 0; i < 3; ++i) {
        pair(turningY[i], Texts.TurningPoint[i]);
        normalPair(turningY[i], NormalTexts.TurningPoint[i]);
        pair(terminalY[i], Texts.TerminalPosition[i]);
    }
    pair(widthY, Texts.MaxLateralWidth);
    normalPair(widthY, NormalTexts.MaxLateralWidth);
    for (int i = 0; i < 4; ++i) {
        dc.TextOut(A, velocityY[i], Texts.Velocities[i]);
        dc.TextOut(V, angleY[i], Texts.Angles[i]);
    }
    dc.SetTextAlign(oldAlign);

    // Jerkiness and the analysis parameters.
    Y = angleY[3] + 2 * L;
    // Checked again here since these lines read the document rather than the stored texts; without
    // a pattern a message takes their place.
    if (HasPattern()) {
        const char* j = "%3.1f";
        dc.TextOut(0, Y,
                   "Opening jerkiness measure: " + FormatValue(j, doc.OpeningJerk()) + " (" +
                       FormatValue(j, doc.OpeningJerkSD()) + " SD)");
        dc.TextOut(0, Y + L,
                   "Closing jerkiness measure: " + FormatValue(j, doc.ClosingJerk()) + " (" +
                       FormatValue(j, doc.ClosingJerkSD()) + " SD)");
    } else {
        dc.TextOut(0, Y, Text(IDS_ACPSUM_NO_PATTERN));
    }
    const std::string parameters =
        FormatText("Occlusal Threshold: % 4.2f Std. Dev. Limit:% 4.2f", doc.OcclusalThreshold(),
                   doc.StandardDeviationLimit());
    // Steps past the two jerkiness lines and an empty one, although the parameters themselves were
    // already formatted above.
    Y += 3 * L;
    dc.TextOut(0, Y, parameters);
    Y += 2 * L;

    // The donut of the phase shares: opening, occlusal and closing, read
    // from the chewing side round.
    const int left = P + 2 * C;
    const int diameter = 125;
    DonutChart donut(left, T, left + diameter, T + diameter, -3.0 * std::numbers::pi / 2.0,
                     diameter / 3, GetSummaryColor());
    // Without a pattern each phase gets a share of 0, in keeping with the empty value columns.
    const double opening = HasPattern() ? SeriesMean(doc.OpeningTimes()) : 0.0;
    const double occlusal = HasPattern() ? SeriesMean(doc.OcclusalTimes()) : 0.0;
    const double closing = HasPattern() ? SeriesMean(doc.ClosingTimes()) : 0.0;
    const bool leftSide = doc.LeftSide();
    // The slices go in the reverse order for the left side, which mirrors the donut. The captions
    // below swap in step: "Opening" stands at the left edge for a left-side recording and at the
    // right edge otherwise.
    if (leftSide) {
        donut.AddSlice(closing, kClosingColour);
        donut.AddSlice(occlusal, kOcclusalColour);
        donut.AddSlice(opening, kOpeningColour);
    } else {
        donut.AddSlice(opening, kOpeningColour);
        donut.AddSlice(occlusal, kOcclusalColour);
        donut.AddSlice(closing, kClosingColour);
    }
    donut.Draw(dc);
    // The captions overlap the ring, so they are drawn without their background box, and the old
    // mode is put back afterwards.
    const int bkMode = dc.SetBkMode(TRANSPARENT);
    const int b = diameter / 2;
    const std::string openingText = Text(IDS_ACPSUM_OPENING);
    const std::string closingText = Text(IDS_ACPSUM_CLOSING);
    const std::string occlusionText = Text(IDS_ACPSUM_OCCLUSION);
    centred(leftSide ? left : left + diameter, T + b, openingText);
    centred(leftSide ? left + diameter : left, T + b, closingText);
    centred(left + b, T - Height(dc, occlusionText), occlusionText);
    dc.SetBkMode(bkMode);

    // The recording's description.
    if (RawDataFile* recording = doc.GetData()) {
        const std::string description = recording->Description() ? recording->Description() : "";
        dc.TextOut(0, Y, description);
        // An empty description is measured as a blank so that the line height isn't 0. Eight such
        // heights are added to the page.
        const OWL::TSize size =
            dc.GetTextExtent(description.empty() ? std::string(" ") : description);
        Y += 8 * size.cy;
        PageWidth = std::max(PageWidth, size.cx);
    }
    // Paint raises the page size but doesn't lower it, so a repaint with shorter texts leaves the
    // scroll range alone.
    PageHeight = std::max(PageHeight, Y);
    // The font must leave the DC before valueFont is destroyed at the end of the method.
    dc.RestoreFont();
    // Skipped when the size is unchanged, so an ordinary repaint doesn't touch the scroller.
    if (PageWidth != oldWidth || PageHeight != oldHeight)
        AdjustScroller(this, PageWidth, PageHeight);
}

// ---- Window events ---------------------------------------------------------------------------

void TMasticationSummaryView::EvSize(UINT sizeType, const OWL::TSize& size) {
    clydocvw::ResizeSummaryPage(*this, sizeType, size, PageWidth, PageHeight, false);
}

bool TMasticationSummaryView::EvEraseBkgnd(HDC) {
    // Tells Windows that the background is dealt with. Paint fills the area itself, which avoids a
    // flash between erasing and drawing.
    return true;
}

void TMasticationSummaryView::EvKeyDown(UINT key, UINT, UINT) {
    // The keyboard's menu key opens the same menu as the view's own; other keys have no effect
    // here.
    if (key != VK_APPS)
        return;
    OWL::TrackContextMenu(*this, clychwvw::Module(), kACPSummaryViewMenu);
}

// ---- Clipboard -------------------------------------------------------------------------------

std::string TMasticationSummaryView::LabelsText() const {
    // Has to match ValuesText field for field: 36 entries, made up of side and bolus, 8 for the
    // times, 12 for the two positions, 2 for the width, 4 velocities, 4 angles and 4 for the
    // jerkiness. Each is followed by a tab, the last one too.
    std::string text;
    auto add = [&text](const std::string& field) { text += field + "\t"; };
    add(Text(IDS_ACPSUM_CHEWING_SIDE));
    add(Text(IDS_ACPSUM_BOLUS_TYPE));
    for (UINT id : {IDS_ACPSUM_OPENING, IDS_ACPSUM_CLOSING, IDS_ACPSUM_OCCLUSAL_TIME,
                    IDS_ACPSUM_CYCLE_TIME}) {
        add(Text(id));
        add(Text(id) + " SD");
    }
    for (const char* field : {"TP-V", "TP-V SD", "TP-AP", "TP-AP SD", "TP-LAT", "TP-LAT SD",
                              "TCP-V", "TCP-V SD", "TCP-AP", "TCP-AP SD", "TCP-LAT", "TCP-LAT SD"})
        add(field);
    add(Text(IDS_ACPSUM_MAX_LATERAL_WIDTH));
    add(Text(IDS_ACPSUM_MAX_LATERAL_WIDTH) + " SD");
    for (UINT id : {IDS_ACPSUM_MAX_OPEN_VEL, IDS_ACPSUM_MAX_CLOSE_VEL, IDS_ACPSUM_AVE_OPEN_VEL,
                    IDS_ACPSUM_AVE_CLOSE_VEL, IDS_ACPSUM_OPENING_ANGLE_FRONTAL,
                    IDS_ACPSUM_OPENING_ANGLE_HORIZONTAL, IDS_ACPSUM_CLOSING_ANGLE_FRONTAL,
                    IDS_ACPSUM_CLOSING_ANGLE_HORIZONTAL})
        add(Text(id));
    for (const char* field : {"Opening Jerk", "Opening Jerk SD", "Closing Jerk", "Closing Jerk SD"})
        add(field);
    return text;
}

std::string TMasticationSummaryView::ValuesText() const {
    // Missing values are still added, as a placeholder or an empty field, so later values stay
    // under their labels when both texts are pasted into a table.
    std::string text;
    auto add = [&text](const std::string& field) { text += field + "\t"; };
    add(Texts.ChewingSide);
    add(Texts.BolusType);
    for (const auto& line : Texts.Timing)
        for (const auto& value : line)
            add(value);
    for (const auto& line : Texts.TurningPoint)
        for (const auto& value : line)
            add(value);
    for (const auto& line : Texts.TerminalPosition)
        for (const auto& value : line)
            add(value);
    for (const auto& value : Texts.MaxLateralWidth)
        add(value);
    for (const auto& value : Texts.Velocities)
        add(value);
    for (const auto& value : Texts.Angles)
        add(value);
    for (const auto& value : Texts.Jerk)
        add(value);
    return text;
}

void TMasticationSummaryView::CopyText(const std::string& text) {
    clydocvw::CopyTextToClipboard(*this, text);
}

void TMasticationSummaryView::CmCopyLabels() {
    if (HasPattern())
        CopyText(LabelsText());
}

void TMasticationSummaryView::CmCopyValues() {
    if (HasPattern())
        CopyText(ValuesText());
}

void TMasticationSummaryView::CeCopyText(OWL::TCommandEnabler& ce) {
    ce.Enable(HasPattern());
}

void TMasticationSummaryView::CeCopyView(OWL::TCommandEnabler& ce) {
    // HasPattern comes first because it also guards the use of Doc.
    ce.Enable(HasPattern() && Doc->NumberValid() > 0);
}

LRESULT TMasticationSummaryView::EvCopyView(WPARAM width, LPARAM height) {
    // Returns 0 without copying when there is no pattern; otherwise the picture takes the width
    // and height carried by the message.
    if (!HasPattern())
        return 0;
    return CopyMDIViewToClipboard(*this, static_cast<int>(width), static_cast<int>(height));
}

// ---- Help and narrative ----------------------------------------------------------------------

void TMasticationSummaryView::CmHelp() {
    if (!Doc)
        return;
    // Looks for the first of the five classes that is still 0 and explains that one. The message
    // strings must therefore have consecutive numbers in the order of the classes.
    for (int c = 0; c < 5; ++c) {
        if (Doc->PatternClass(c) == 0) {
            ::MessageBox(GetHandle(), Text(IDS_ACPSUM_HELP_FRONTAL + static_cast<UINT>(c)).c_str(),
                         Text(IDS_ACPSUM_HELP_TITLE).c_str(), MB_OK);
            return;
        }
    }
    // Reached only when all five classes are set. The topic follows from the first class: class 3
    // opens topic 4063.
    RH_ShowHelp(reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), ChewHelpPath(),
                HH_HELP_CONTEXT, static_cast<DWORD_PTR>(4060 + Doc->PatternClass(0)));
}

void TMasticationSummaryView::OpenNarrativeView() {
    // A narrative view that is already open isn't opened twice. If no template matches, the
    // pointer stays null and the command can be tried again.
    if (NarrativeView || !Doc)
        return;
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    if (OWL::TDocTemplate* tpl = manager.MatchTemplate("CHWNAR"))
        NarrativeView = manager.CreateView(*Doc, tpl);
}

void TMasticationSummaryView::CeNarrative(OWL::TCommandEnabler& ce) {
    ce.Enable(Classified);
}

// ---- Notifications ---------------------------------------------------------------------------

bool TMasticationSummaryView::VnDataChanged(LPARAM) {
    // The texts are rebuilt before the repaint is requested. The caption is renewed as well, as it
    // contains the document's title.
    FormatValues();
    if (Parent)
        Parent->SetCaption(GetViewName());
    Invalidate(false);
    return true;
}

bool TMasticationSummaryView::VnCommit(LPARAM) {
    // The page has no edits of its own to write back, so there is nothing to do.
    return true;
}

bool TMasticationSummaryView::VnRevert(LPARAM) {
    // The document may have returned to other values, so the texts are formatted again, as after a
    // change.
    FormatValues();
    Invalidate(false);
    return true;
}

bool TMasticationSummaryView::VnViewClosed(LPARAM view) {
    // Forgetting the closed view lets the narrative command open a new one and keeps the pointer
    // from outliving it. Other views' closing leaves it untouched.
    if (NarrativeView && reinterpret_cast<const OWL::TView*>(view) == NarrativeView) {
        NarrativeView = nullptr;
        return false;
    }
    return true;
}
