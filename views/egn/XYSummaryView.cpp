/*
 * Shows the measurements kept in a recording as a scrolling table and copies them, or their
 * labels, as tab-separated text. Paint gets its rows from XYSummaryLines and draws each with
 * TabbedText, then passes the size it found to the scroller; EvSize reuses that size until the
 * next paint. XYSummaryValues and XYSummaryLabels serve the two copy commands and must agree
 * column by column. The display options and the channels of the recording decide which rows and
 * columns appear. The view reaches its recording through the summary document, so each command
 * first checks that there is one.
 */
#include "views/egn/XYSummaryView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/PictureExport.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Scroller.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/RecordingTypeDialog.h"
#include "views/egn/SummaryTable.h"
#include "views/egn/XYSummaryDocument.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using clydocvw::LoadAppString;
using namespace clyegnvw;

namespace {

constexpr UINT kViewName = 1098;  // "X-Y Summary"
constexpr UINT kNarrative = 1161; // "Narrative"
constexpr UINT kMM = 1176;        // "mm"
constexpr UINT kMMPerSec = 1179;  // "mm/sec"

// Tab stops of the table, from the tab origin.
constexpr int kTabOrigin = 10;
// Counted from kTabOrigin, not from where a line starts, so the stops fall at x 160 and 235.
constexpr int kTabStops[] = {150, 225};

// The format attribute lets the compiler check the arguments against the format string, which a
// plain variadic function would not get.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters, as the buffer keeps one for the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Cuts a string of this module to nine characters, the same limit the units get in XYSummaryLines.
std::string LibraryString(UINT id) { return clyegnvw::Module().LoadString(id).substr(0, 9); }

// A channel order of 255 marks channel 13 as absent; without it the sagittal rows and columns are
// left out.
bool HasSagittal(const RawDataFile& r) { return r.GetChannelOrder(13) != 255; }
bool ShowsRotations(const RawDataFile& r) { return r.RotationData() && DisplayXYRotations(); }

int OpeningVelocity(const RawDataFile& r) { return static_cast<int>(r.MaxOpeningVelocity() + 0.5f); }
// Closing speeds are handled as negative numbers, so half is subtracted: -287.6 becomes -288.1 and
// is cut to -288.
int ClosingVelocity(const RawDataFile& r) { return static_cast<int>(r.MaxClosingVelocity() - 0.5f); }

using PositionGetter = void (RawDataFile::*)(float*) const;

// Adds a title row and three indented rows. The getter fills p in the order vertical, A/P,
// lateral, which the labels below depend on.
void AddPosition(std::vector<std::string>& lines, const char* title, const RawDataFile& r,
                 PositionGetter getter, const std::string& mm) {
    float p[3] = {0, 0, 0};
    (r.*getter)(p);
    lines.push_back(title);
    lines.push_back(Line("   Vertical\t%4.1f %s", static_cast<double>(p[0]), mm.c_str()));
    lines.push_back(Line("   A/P\t%4.1f %s", static_cast<double>(p[1]), mm.c_str()));
    lines.push_back(Line("   Lateral\t%4.1f %s", static_cast<double>(p[2]), mm.c_str()));
}

// Treats a position close to the zero point as not marked. The three magnitudes are added: 0.2,
// 0.1 and 0.1 make 0.4 and the position is hidden, while 0.3, 0.2 and 0.1 make 0.6 and it is
// shown.
bool PositionShown(const RawDataFile& r, PositionGetter getter) {
    float p[3] = {0, 0, 0};
    (r.*getter)(p);
    return std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]) > 0.5f;
}

// Draws a line with its tabs expanded to the table's stops.
void TabbedText(OWL::TDC& dc, int x, int y, const std::string& text) {
    std::size_t start = 0;
    int at = x;
    while (true) {
        const std::size_t tab = text.find('\t', start);
        const std::string part = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        dc.TextOut(at, y, part);
        if (tab == std::string::npos) {
            return;
        }
        const int end = at + dc.GetTextExtent(part).cx;
        // Used when the text already reaches past the last stop: the next part then follows
        // directly, without a gap.
        int next = end;
        for (int stop : kTabStops) {
            // Picks the first stop strictly right of the text. A part ending at x 130 continues at
            // 160, and one ending at 160 or 170 continues at 235.
            if (kTabOrigin + stop > end) {
                next = kTabOrigin + stop;
                break;
            }
        }
        at = next;
        start = tab + 1;
    }
}

} // namespace

// Builds the rows of the table from top to bottom, with a tab between label and value. Sections
// depend on the display options, on rotation data and on whether this is a resting recording; the
// maximum open position and the slant are always included.
std::vector<std::string> XYSummaryLines(const RawDataFile& r) {
    const std::string mm = LoadAppString(kMM).substr(0, 9);
    const std::string mmPerSec = LoadAppString(kMMPerSec).substr(0, 9);
    std::vector<std::string> lines;
    if (DisplayXYVelocity()) {
        lines.push_back(Line("Max. Opening Velocity\t%d %s", OpeningVelocity(r), mmPerSec.c_str()));
        lines.push_back(Line("Max. Closing Velocity\t%d %s", ClosingVelocity(r), mmPerSec.c_str()));
    }
    AddPosition(lines, "Max. Open Position", r, &RawDataFile::GetMaxOpenPosition, mm);
    lines.push_back(Line("Max. Slant\t%4.1f %s", static_cast<double>(r.MaximumSlant()), mm.c_str()));
    if (DisplayXYHorizontal()) {
        lines.push_back(Line("Lateral to Left\t%4.1f %s", static_cast<double>(r.LateralToLeft()), mm.c_str()));
        lines.push_back(Line("Lateral to Right\t%4.1f %s", static_cast<double>(r.LateralToRight()), mm.c_str()));
    }
    // Needs both rotation data in the recording and the display option; the copy functions use the
    // same test.
    if (ShowsRotations(r)) {
        lines.push_back("Frontal Rotation");
        lines.push_back(Line("   Minimum\t%4.1f\xB0 %s", static_cast<double>(r.MinimumFrontalRotation()),
                             LibraryString(IDS_SIDE_RU).c_str()));
        lines.push_back(Line("   Maximum\t%4.1f\xB0 %s", static_cast<double>(r.MaximumFrontalRotation()),
                             LibraryString(IDS_SIDE_LU).c_str()));
        lines.push_back("Horizontal Rotation");
        lines.push_back(Line("   Minimum\t%4.1f\xB0 %s", static_cast<double>(r.MinimumHorizontalRotation()),
                             LibraryString(IDS_SIDE_LF).c_str()));
        lines.push_back(Line("   Maximum\t%4.1f\xB0 %s", static_cast<double>(r.MaximumHorizontalRotation()),
                             LibraryString(IDS_SIDE_RF).c_str()));
        if (HasSagittal(r)) {
            lines.push_back("Sagittal Rotation");
            lines.push_back(Line("   CW\t%4.1f\xB0", static_cast<double>(r.MinimumSagittalRotation())));
            lines.push_back(Line("   CCW\t%4.1f\xB0", static_cast<double>(r.MaximumSagittalRotation())));
        }
    }
    // These rows exist only in the table; the copied values and labels leave them out. Protrusion
    // and pulse results each have their own test, because a resting recording may lack either.
    if (r.RestingEGN()) {
        if (r.ProtrusionPresent()) {
            lines.push_back(Line("Protrusion Length\t%4.1f %s", static_cast<double>(r.ProtrusionLength()), mm.c_str()));
        }
        if (r.TENSPulsePresent()) {
            AddPosition(lines, "Ave. Pulse Position", r, &RawDataFile::GetPulsePosition, mm);
            AddPosition(lines, "Ave. Rest Position", r, &RawDataFile::GetRestPosition, mm);
            AddPosition(lines, "Ave. Tap Position", r, &RawDataFile::GetTapPosition, mm);
            lines.push_back("Rest Position to Tap Trajectory A/P Distance");
            lines.push_back(Line("   %4.1f %s", static_cast<double>(r.RestTapAPDistance()), mm.c_str()));
            lines.push_back("Pulse/Tap Trajectories Angle (Frontal Plane)");
            // Angles are rounded to whole degrees with halves away from zero, so 12.5 gives 13 and
            // -12.5 gives -13.
            lines.push_back(Line("   %d\xB0", static_cast<int>(std::lround(r.PulseTapFrontalAngle()))));
            lines.push_back("Pulse/Tap Trajectories Angle (Sagittal Plane)");
            lines.push_back(Line("   %d\xB0", static_cast<int>(std::lround(r.PulseTapSagittalAngle()))));
        }
        struct Marked {
            const char* Title;
            PositionGetter Getter;
        };
        // Member pointers let one loop test and print the marked positions; a further position
        // needs only a row here. The order of the rows is the order on screen.
        static const Marked kMarked[] = {{"Open Position", &RawDataFile::GetMarkedOpenPosition},
                                         {"Close Position", &RawDataFile::GetMarkedClosePosition},
                                         {"Forward Position", &RawDataFile::GetMarkedForwardPosition},
                                         {"Target Position", &RawDataFile::GetMarkedTargetPosition}};
        for (const Marked& marked : kMarked) {
            if (PositionShown(r, marked.Getter)) {
                AddPosition(lines, marked.Title, r, marked.Getter, mm);
            }
        }
    }
    // An empty row sets the closing note and the description apart from the measurements.
    lines.emplace_back();
    lines.push_back("[Note: All measurements are relative to CO]");
    lines.push_back(r.Description());
    return lines;
}

// Gives the values as one line, with a tab after each, the last included. Any change to the order
// or the conditions here must be made in XYSummaryLabels too, or pasted values end up under the
// wrong headings.
std::string XYSummaryValues(const RawDataFile& r) {
    std::string text;
    if (DisplayXYVelocity()) {
        text += Line("%d\t%d\t", OpeningVelocity(r), ClosingVelocity(r));
    }
    float open[3] = {0, 0, 0};
    r.GetMaxOpenPosition(open);
    // These four columns are always present. With velocity on and both horizontal and rotations
    // off, the line has 2 + 4 = 6 columns; with everything shown, sagittal included, it has 14.
    text += Line("%4.1f\t%4.1f\t%4.1f\t%4.1f\t", static_cast<double>(open[0]), static_cast<double>(open[1]),
                 static_cast<double>(open[2]), static_cast<double>(r.MaximumSlant()));
    if (DisplayXYHorizontal()) {
        text += Line("%4.1f\t%4.1f\t", static_cast<double>(r.LateralToLeft()), static_cast<double>(r.LateralToRight()));
    }
    if (ShowsRotations(r)) {
        text += Line("%4.1f\t%4.1f\t%4.1f\t%4.1f\t", static_cast<double>(r.MinimumFrontalRotation()),
                     static_cast<double>(r.MaximumFrontalRotation()),
                     static_cast<double>(r.MinimumHorizontalRotation()),
                     static_cast<double>(r.MaximumHorizontalRotation()));
        if (HasSagittal(r)) {
            text += Line("%4.1f\t%4.1f\t", static_cast<double>(r.MinimumSagittalRotation()),
                         static_cast<double>(r.MaximumSagittalRotation()));
        }
    }
    return text;
}

// The headings for XYSummaryValues, under the same three options and the same sagittal test. Units
// are left out in both, so a pasted table holds plain numbers.
std::string XYSummaryLabels(const RawDataFile& r) {
    std::string text;
    if (DisplayXYVelocity()) {
        text += "Max. Opening Velocity\tMax. Closing Velocity\t";
    }
    // Follows the order of the array filled by GetMaxOpenPosition: vertical, A/P, lateral.
    text += "Max. Open Vert\tMax. Open AP\tMax. Open Lat\t";
    text += "Max. Slant\t";
    if (DisplayXYHorizontal()) {
        text += "Lateral to Left\tLateral to Right\t";
    }
    if (ShowsRotations(r)) {
        text += "Min. Frontal Rotation\tMax. Frontal Rotation\t";
        text += "Min. Horizontal Rotation\tMax. Horizontal Rotation\t";
        if (HasSagittal(r)) {
            text += "Min. Sagittal Rotation\tMax. Sagittal Rotation\t";
        }
    }
    return text;
}

// The base class table is listed as the parent, so messages not named here are still looked up
// there. A data change and the closing of a view both arrive as view notifications.
const OWL::TResponseTable<TXYSummaryView> TXYSummaryView::ResponseTable{
    {&TSummaryPageView::ResponseTable},
    {
        OWL::OnCommand(CM_COPYVALUES, &TXYSummaryView::CmCopy),
        OWL::OnCommandEnable(CM_COPYVALUES, &TXYSummaryView::CeAlways),
        OWL::OnCommand(CM_COPYLABELS, &TXYSummaryView::CmCopyLabels),
        OWL::OnCommand(CM_NARRATIVE, &TXYSummaryView::CmNarrative),
        OWL::OnCommandEnable(CM_NARRATIVE, &TXYSummaryView::CeAlways),
        OWL::OnCommand(CM_SELECTTYPE, &TXYSummaryView::CmSelectType),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TXYSummaryView::EvCopyView),
        OWL::OnViewNotify(vnDataChanged, &TXYSummaryView::VnUpdate),
        OWL::OnViewNotify(OWL::vnViewClosed, &TXYSummaryView::VnViewClosed),
    }};

// Summary is null if the document is of another class, which is why the methods below test it
// before use.
TXYSummaryView::TXYSummaryView(OWL::TDocument& doc, OWL::TWindow* parent)
    : TSummaryPageView(doc, parent), Summary(dynamic_cast<TXYSummaryDocument*>(&doc)) {
    Attr.Style |= WS_HSCROLL | WS_VSCROLL;
    // Starts with one-pixel units and a provisional range of 100 by 100; the real size is known
    // only after Paint has measured the rows.
    Scroller = new OWL::TScroller(this, 1, 1, 100, 100);
    char caption[50];
    std::snprintf(caption, sizeof caption, "%s", LoadAppString(kNarrative).c_str());
    // The button is sized from its caption measured on a screen DC, with 10% extra width and 25%
    // extra height: a caption of 60 by 16 pixels gives a button of 66 by 20.
    OWL::TScreenDC screen;
    const OWL::TSize extent = screen.GetTextExtent(caption);
    ButtonWidth = static_cast<int>(extent.cx * 1.1);
    ButtonHeight = static_cast<int>(extent.cy * 1.25);
    NarrativeButton = new OWL::TButton(this, CM_NARRATIVE, caption, 0, 0, ButtonWidth, ButtonHeight);
    SetViewMenu(new OWL::TMenuDescr(kSummaryViewMenu, 0, 0, 1, 0, 0, 0, &clyegnvw::Module()));
}

TXYSummaryView::~TXYSummaryView() = default;

// The buffer is static so that the returned pointer stays valid after the call. Each call fills it
// again, and names over 39 characters are cut.
const char* TXYSummaryView::StaticName() {
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LoadAppString(kViewName).c_str());
    return name;
}

// The text is kept in the ViewName member because the caller gets a pointer into it; the next call
// replaces it. The title is added after a dash only if there is one.
const char* TXYSummaryView::GetViewName() {
    ViewName = LoadAppString(kViewName);
    if (Summary && !Summary->GetTitle().empty()) {
        ViewName += " - " + Summary->GetTitle();
    }
    return ViewName.c_str();
}

// Draws the table and measures it in the same pass. An iconic window or a missing recording leaves
// the sizes of the last paint in place.
void TXYSummaryView::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    RawDataFile* recording = Summary ? Summary->GetData() : nullptr;
    if (IsIconic() || !recording) {
        return;
    }
    // Kept before the new sizes overwrite them, because FitScroller is given both the old and the
    // new extent.
    const int oldWidth = ContentWidth;
    const int oldHeight = ContentHeight;
    OWL::TFont font(SummaryFontName(), SummaryFontSize(), 0, 0, 0, SummaryFontStyle());
    const clyegnvw::SummaryTableLayout table = clyegnvw::BeginSummaryTable(dc, rect, font);
    const int step = table.RowStep;
    const int x = table.Origin.x + 2;
    int y = table.FirstRow;
    int widest = 0;
    for (const std::string& line : XYSummaryLines(*recording)) {
        TabbedText(dc, x, y, line);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(line).cx));
        y += step;
    }
    // Must follow the loop, since the rows are drawn and measured in the table's font.
    dc.RestoreFont();
    ContentWidth = widest;
    // y is already one step below the last row here, so the height includes that row in full.
    ContentHeight = y;
    clyegnvw::FitScroller(*this, ContentWidth, ContentHeight, oldWidth, oldHeight);
    NarrativeButton->EnableWindow(true);
}

void TXYSummaryView::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindowView::EvSize(sizeType, size);
    // Only the restored size is remembered; maximizing or minimizing does not overwrite Attr.
    if (sizeType == SIZE_RESTORED) {
        Attr.W = size.cx;
        Attr.H = size.cy;
    }
    // A minimized window shows no table, so its scroller is left alone. Otherwise the range is
    // refitted to the last painted content, and the repaint is requested without erasing the
    // background.
    if (sizeType != SIZE_MINIMIZED) {
        AdjustScroller(this, ContentWidth, ContentHeight);
        Invalidate(false);
    }
}

// Without a recording an empty text is handed to CopyText, rather than the command doing nothing.
void TXYSummaryView::CmCopy() {
    RawDataFile* recording = Summary ? Summary->GetData() : nullptr;
    CopyText(recording ? XYSummaryValues(*recording) : std::string());
}

void TXYSummaryView::CmCopyLabels() {
    RawDataFile* recording = Summary ? Summary->GetData() : nullptr;
    CopyText(recording ? XYSummaryLabels(*recording) : std::string());
}

void TXYSummaryView::CeAlways(OWL::TCommandEnabler& ce) { ce.Enable(true); }

// Works on the data document behind the summary. If there is no summary, or that document is not a
// TDataDocument, the command does nothing.
void TXYSummaryView::CmSelectType() {
    if (auto* data = Summary ? dynamic_cast<TDataDocument*>(Summary->GetDataDocument()) : nullptr) {
        SelectEGNFunction(*data);
    }
}

void TXYSummaryView::CmNarrative() {
    if (Summary) {
        // The callback lets the narrative side ask for the type selection of this view. It
        // captures this, so it must not be called once the view is gone.
        clyegnvw::OpenSummaryNarrative(*this, *Summary, NarrativeView, [this] { CmSelectType(); });
    }
}
