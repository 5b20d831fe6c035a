/*
 * Shows an EGN summary as a table with one column per marked window and copies the first window's
 * values or labels as tab-separated text. The document's label slots decide which rows exist, and
 * the label loop, the value rows and the two copy methods all walk them in the same order, so a
 * new measurement has to be placed alike in each. Directions such as left or down are not stored
 * but worked out from the signs of rotation and velocity. Painting also measures the content, from
 * which the scroll range is set.
 */
#include "views/egn/EGNSummaryView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphSymbol.h"
#include "docview/PictureExport.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Scroller.h"
#include "views/egn/EGNSummaryDocument.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/RecordingTypeDialog.h"
#include "views/egn/SummaryTable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

using clydocvw::LoadAppString;
using namespace clyegnvw;

namespace {

// Strings of the main program.
constexpr UINT kViewName = 1081;   // "EGN Summary"
constexpr UINT kNarrative = 1161;  // "Narrative"
constexpr UINT kMM = 1176;         // "mm"
constexpr UINT kMMPerSec = 1179;   // "mm/sec"
constexpr UINT kLeft = 1164;       // "L"
constexpr UINT kRight = 1165;      // "R"
constexpr UINT kLeftSide = 5018;   // "L-"
constexpr UINT kRightSide = 5019;  // "R-"
constexpr UINT kDown = 5020;       // "Dwn"
constexpr UINT kUp = 5021;         // "Up"
constexpr UINT kForward = 5022;    // "Fwd"
constexpr UINT kBack = 5023;       // "Bk"
constexpr UINT kWindow = 5037;     // "Window"

// The format must fit the call: one number and one string when a text is given, otherwise just the
// number. Output beyond 127 characters is cut.
std::string Format(const char* format, double value, const char* text = nullptr) {
    char buffer[128];
    if (text) {
        std::snprintf(buffer, sizeof buffer, format, value, text);
    } else {
        std::snprintf(buffer, sizeof buffer, format, value);
    }
    return buffer;
}

// The vertical (or A/P) difference a rotation makes across the molars.
double MolarDifference(float rotation) {
    // The sign is dropped here, and callers add a direction or sign of their own. With 50 mm
    // between the molars, a rotation of 30 or -30 degrees gives 25 mm.
    return std::sin(std::fabs(rotation) * std::numbers::pi / 180.0) * DistanceBetweenMolars();
}

} // namespace

// The same rotation points to the other side when the jaw closes. Rotation 2 reads "L-Dwn" at a
// velocity of 10 and "R-Up" at -10. A velocity of 0 counts as opening; a rotation of 0 is grouped
// with the negative ones, so it reads "R-Dwn" while opening.
std::string FrontalDirection(float rotation, float velocity) {
    const bool opening = velocity >= 0;
    const bool left = (rotation > 0) == opening;
    return LoadAppString(left ? kLeftSide : kRightSide) + LoadAppString(opening ? kDown : kUp);
}

// The sides are the reverse of the frontal case, and a rotation of 0 is grouped with the positive
// ones. Rotation 2 reads "R-Fwd" at a velocity of 10 and "L-Bk" at -10.
std::string HorizontalDirection(float rotation, float velocity) {
    const bool opening = velocity >= 0;
    const bool right = (rotation >= 0) == opening;
    return LoadAppString(right ? kRightSide : kLeftSide) + LoadAppString(opening ? kForward : kBack);
}

// Both copy commands share one enabler, so values and labels become available together. The
// data-changed notice that CmSelectType sends arrives here as VnUpdate.
const OWL::TResponseTable<TEGNSummaryView> TEGNSummaryView::ResponseTable{
    {&TSummaryPageView::ResponseTable},
    {
        OWL::OnCommand(CM_COPYVALUES, &TEGNSummaryView::CmCopy),
        OWL::OnCommandEnable(CM_COPYVALUES, &TEGNSummaryView::CeCopy),
        OWL::OnCommand(CM_COPYLABELS, &TEGNSummaryView::CmCopyLabels),
        OWL::OnCommandEnable(CM_COPYLABELS, &TEGNSummaryView::CeCopy),
        OWL::OnCommand(CM_NARRATIVE, &TEGNSummaryView::CmNarrative),
        OWL::OnCommandEnable(CM_NARRATIVE, &TEGNSummaryView::CeNarrative),
        OWL::OnCommand(CM_SELECTTYPE, &TEGNSummaryView::CmSelectType),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TEGNSummaryView::EvCopyView),
        OWL::OnViewNotify(vnDataChanged, &TEGNSummaryView::VnUpdate),
        OWL::OnViewNotify(OWL::vnViewClosed, &TEGNSummaryView::VnViewClosed),
    }};

// The cast gives null for any other kind of document, which is why the methods test SummaryDoc
// before they use it.
TEGNSummaryView::TEGNSummaryView(OWL::TDocument& doc, OWL::TWindow* parent)
    : TSummaryPageView(doc, parent), SummaryDoc(dynamic_cast<TEGNSummaryDocument*>(&doc)) {
    Attr.Style |= WS_HSCROLL | WS_VSCROLL;
    // The range of 100 by 100 is only a start; Paint fits it to the table once the size is known.
    Scroller = new OWL::TScroller(this, 3, 3, 100, 100);

    char caption[50];
    std::snprintf(caption, sizeof caption, "%s", LoadAppString(kNarrative).c_str());
    OWL::TScreenDC screen;
    const OWL::TSize extent = screen.GetTextExtent(caption);
    // The button is sized from its caption with some margin, so a translated text still fits: a
    // caption of 60 by 16 pixels gives a button of 66 by 20.
    NarrativeButton = new OWL::TButton(this, CM_NARRATIVE, caption, 0, 0, static_cast<int>(extent.cx * 1.1),
                                       static_cast<int>(extent.cy * 1.25));
    SetViewMenu(new OWL::TMenuDescr(kSummaryViewMenu, 0, 0, 1, 0, 0, 0, &clyegnvw::Module()));
}

TEGNSummaryView::~TEGNSummaryView() = default;

void TEGNSummaryView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    // The button can be disabled only after the base class has set up the window. It stays
    // disabled until Paint has drawn the summary once.
    NarrativeButton->EnableWindow(false);
}

const char* TEGNSummaryView::StaticName() {
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LoadAppString(kViewName).c_str());
    return name;
}

const char* TEGNSummaryView::GetViewName() {
    // The buffer is shared by all views of this class and rewritten at each call, so a caller that
    // needs the name for longer must copy it. Names are cut at 119 characters.
    static char name[120];
    std::string text = LoadAppString(kViewName);
    if (SummaryDoc && !SummaryDoc->GetTitle().empty()) {
        text += " - " + SummaryDoc->GetTitle();
    }
    std::snprintf(name, sizeof name, "%s", text.c_str());
    return name;
}

// Reporting the background as erased keeps Windows from clearing it before each paint, which would
// flicker.
bool TEGNSummaryView::EvEraseBkgnd(HDC) { return true; }

void TEGNSummaryView::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    if (IsIconic() || !SummaryDoc) {
        return;
    }
    const TEGNSummaryDocument& doc = *SummaryDoc;
    // The previous size is kept so that FitScroller gets both the old and the new one at the end.
    const int oldWidth = ContentWidth;
    const int oldHeight = ContentHeight;
    OWL::TFont font(SummaryFontName(), SummaryFontSize(), 0, 0, 0, SummaryFontStyle(), DEFAULT_PITCH | FF_DONTCARE,
                    false, false, false, ANSI_CHARSET);
    const clyegnvw::SummaryTableLayout table = clyegnvw::BeginSummaryTable(dc, rect, font);
    const bool paper = table.Paper;
    const OWL::TPoint origin = table.Origin;
    const OWL::TSize cell = table.Cell;
    const int rowStep = table.RowStep;
    const int columnStep = 3 * cell.cx;
    const std::string mm = LoadAppString(kMM).substr(0, 9);
    const std::string mmPerSec = LoadAppString(kMMPerSec).substr(0, 9);

    // Row labels.
    const int firstRow = table.FirstRow;
    int y = firstRow;
    int widest = 0;
    // The order here fixes which line each value belongs to. An empty slot takes no line, so the
    // value rows below must leave out the same ones.
    const std::optional<std::string>* slots[] = {
        &doc.SlantLabel,    &doc.VerticalLabel,     &doc.APLabel,        &doc.LateralLabel,
        &doc.VelocityLabel, &doc.FrontalLabel,      &doc.DiffVerticalLabel, &doc.HorizontalLabel,
        &doc.DiffAPLabel,   &doc.SagittalLabel};
    for (const auto* slot : slots) {
        if (*slot) {
            dc.TextOut(origin.x + 2, y, **slot);
            widest = std::max(widest, static_cast<int>(dc.GetTextExtent(**slot).cx));
            y += rowStep;
        }
    }
    ContentHeight = y;

    // One column per window, values right-aligned at the column's x.
    int x = origin.x + widest + columnStep + 2;
    // With right alignment, x is the right edge of a column, so the numbers line up whatever their
    // width.
    const UINT oldAlign = dc.SetTextAlign(TA_RIGHT);
    for (short index = 0; index < doc.NumberOfMarkers(); ++index) {
        auto* r = dynamic_cast<TEGNRecord*>(doc.GetMark(index));
        if (!r) {
            continue;
        }
        y = firstRow;
        // The previous window's header left its own colour in the DC, so the values have to be set
        // back to black.
        dc.SetTextColor(OWL::TColor(0, 0, 0));
        auto row = [&](const std::string& text) {
            dc.TextOut(x, y, text);
            y += rowStep;
        };
        if (doc.SlantLabel) {
            row(Format("% 4.1f %s", r->Slant, mm.c_str()));
        }
        if (doc.VerticalLabel) {
            row(Format("% 4.1f %s", r->Vertical, mm.c_str()));
            if (doc.APLabel) {
                row(Format("% 4.1f %s", r->AP, mm.c_str()));
            }
        }
        if (doc.LateralLabel) {
            // The sign becomes a side letter: -2.5 is shown as 2.5 mm with "R", 2.5 with "L", and
            // exactly 0 with no letter.
            std::string side;
            if (r->Lateral > 0) {
                side = LoadAppString(kLeft);
            } else if (r->Lateral < 0) {
                side = LoadAppString(kRight);
            }
            row(Format("% 4.1f %s ", std::fabs(r->Lateral), mm.c_str()) + side);
        }
        if (doc.VelocityLabel) {
            row(Format("% 4.0f %s", r->Velocity, mmPerSec.c_str()));
        }
        if (doc.FrontalLabel) {
            // One frontal slot makes two rows, the angle and the molar difference, which line up
            // with the frontal label and the "Diff." label after it. The horizontal rotation works
            // the same way.
            const std::string direction = FrontalDirection(r->FrontalRotation, r->Velocity);
            row(Format("% 4.1f \xB0 ", std::fabs(r->FrontalRotation)) + direction);
            row(Format("% 4.1f %s ", MolarDifference(r->FrontalRotation), mm.c_str()) + direction);
        }
        if (doc.HorizontalLabel) {
            const std::string direction = HorizontalDirection(r->HorizontalRotation, r->Velocity);
            row(Format("% 4.1f \xB0 ", std::fabs(r->HorizontalRotation)) + direction);
            row(Format("% 4.1f %s ", MolarDifference(r->HorizontalRotation), mm.c_str()) + direction);
        }
        if (doc.SagittalLabel) {
            row(Format("% 4.1f \xB0 ", r->SagittalRotation));
        }
        // The header is drawn last in each column and carries the marker's colour, which goes
        // through CheckColor when the table is drawn on paper.
        dc.SetTextColor(paper ? CheckColor(r->GetColor()) : r->GetColor());
        char header[64];
        std::snprintf(header, sizeof header, "%s %d", LoadAppString(kWindow).c_str(), r->GetNumber());
        dc.TextOut(x, origin.y, header);
        x += columnStep;
    }
    // By now x is one column step past the last window, which leaves a margin at the right of the
    // scrolled area.
    ContentWidth = x;
    // The description below is placed by its left edge, so the old alignment has to be back before
    // it is drawn.
    dc.SetTextAlign(oldAlign);

    dc.SetTextColor(OWL::TColor(0, 0, 0));
    if (RawDataFile* recording = doc.GetData()) {
        const char* description = recording->Description();
        dc.TextOut(0, ContentHeight, description);
        ContentHeight += dc.GetTextExtent(description).cy;
    }
    // The font is a local object, so the DC must let go of it before Paint returns and destroys
    // it.
    dc.RestoreFont();
    clyegnvw::FitScroller(*this, ContentWidth, ContentHeight, oldWidth, oldHeight);
    NarrativeButton->EnableWindow(true);
}

std::string TEGNSummaryView::ValuesText() const {
    std::string text;
    // Only the first window is copied. Without one, the text is empty.
    auto* r = SummaryDoc ? dynamic_cast<TEGNRecord*>(SummaryDoc->GetMark(static_cast<short>(0))) : nullptr;
    if (!r) {
        return text;
    }
    const TEGNSummaryDocument& doc = *SummaryDoc;
    // The copied text has no direction words, so the difference takes the sign of its rotation:
    // -30 degrees with 50 mm between the molars gives -25.0.
    auto signedDifference = [](float rotation) { return (rotation >= 0 ? 1.0 : -1.0) * MolarDifference(rotation); };
    if (doc.SlantLabel) {
        text += Format("% 4.1f\t", r->Slant);
    }
    if (doc.VerticalLabel) {
        text += Format("% 4.1f\t", r->Vertical);
        if (doc.APLabel) {
            text += Format("% 4.1f\t", r->AP);
        }
    }
    if (doc.LateralLabel) {
        text += Format("% 4.1f\t", r->Lateral);
    }
    if (doc.VelocityLabel) {
        text += Format("% 4.0f\t", r->Velocity);
    }
    // Each value ends with a tab, the last one included. Sagittal rotation is shown in the table
    // but not copied, and LabelsText leaves it out as well.
    if (doc.FrontalLabel) {
        text += Format("% 4.1f\t", r->FrontalRotation);
        text += Format("% 4.1f\t", signedDifference(r->FrontalRotation));
    }
    if (doc.HorizontalLabel) {
        text += Format("% 4.1f\t", r->HorizontalRotation);
        text += Format("% 4.1f\t", signedDifference(r->HorizontalRotation));
    }
    return text;
}

std::string TEGNSummaryView::LabelsText() const {
    std::string text;
    // The labels do not depend on a window, but asking for one keeps this text empty exactly when
    // ValuesText is.
    if (!SummaryDoc || !SummaryDoc->GetMark(static_cast<short>(0))) {
        return text;
    }
    const TEGNSummaryDocument& doc = *SummaryDoc;
    auto add = [&text](const std::optional<std::string>& label) {
        if (label) {
            text += *label + "\t";
        }
    };
    add(doc.SlantLabel);
    add(doc.VerticalLabel);
    add(doc.APLabel);
    add(doc.LateralLabel);
    add(doc.VelocityLabel);
    // The difference label is added only along with its rotation, matching the pair of values that
    // ValuesText writes.
    if (doc.FrontalLabel) {
        add(doc.FrontalLabel);
        add(doc.DiffVerticalLabel);
    }
    if (doc.HorizontalLabel) {
        add(doc.HorizontalLabel);
        add(doc.DiffAPLabel);
    }
    return text;
}

void TEGNSummaryView::CmCopy() { CopyText(ValuesText()); }

void TEGNSummaryView::CmCopyLabels() { CopyText(LabelsText()); }

void TEGNSummaryView::CeCopy(OWL::TCommandEnabler& ce) {
    ce.Enable(SummaryDoc && SummaryDoc->NumberOfMarkers() > 0);
}

void TEGNSummaryView::CeNarrative(OWL::TCommandEnabler& ce) { ce.Enable(true); }

void TEGNSummaryView::CmNarrative() {
    if (SummaryDoc) {
        // The type selection is passed along as a callback, so the shared narrative code can run
        // this view's own command.
        clyegnvw::OpenSummaryNarrative(*this, *SummaryDoc, NarrativeView, [this] { CmSelectType(); });
    }
}

void TEGNSummaryView::CmSelectType() {
    auto* data = SummaryDoc ? dynamic_cast<TDataDocument*>(SummaryDoc->GetDataDocument()) : nullptr;
    // The views are told only when the selection reports success. The recording's EGN function
    // decides which narrative is built and is stored with the summary, so they have to catch up.
    if (data && SelectEGNFunction(*data)) {
        SummaryDoc->NotifyViews(vnDataChanged, 0);
    }
}
