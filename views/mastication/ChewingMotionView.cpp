/*
 * Paints the chewing motion graph, replays it and turns a clicked point into readings. Show builds
 * the graph from the current settings when there is none; a command that changes a value the graph
 * was built with drops it and asks for a paint, which builds it again. The cycle range and the
 * grid are passed to the living graph instead. A replay starts with a draw mode set before a
 * paint, and what that paint leaves over is drawn by timer callbacks that use the graph, so the
 * timer has to stop before the graph is deleted. Settings are kept in the registry and read back
 * when a view is made.
 */
#include "views/mastication/ChewingMotionView.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphDrawing.h"
#include "docview/InputDialogs.h"
#include "docview/PictureExport.h"
#include "docview/ViewGridSetting.h"
#include "docview/ViewSizing.h"
#include "image/BitmapButton.h"
#include "image/TagWindow.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/ContextMenu.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/DC.h"
#include "platform/owl/Menu.h"
#include "platform/win/UserSetting.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"
#include "views/mastication/ChewingMotionGraph.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace clychwvw;
using OWL::TPoint;

namespace {

// The main program's name of the view.
constexpr UINT IDS_CHEWING_MOTION_VIEW_NAME = 1097;

// A null frame gives a null handle, which is passed on to the copy and image calls as it is.
HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

// ---- Settings: the default value of a key under the program's "\Mastication" key.

std::string MasticationKey(const char* setting) {
    // The path is relative to HKEY_CURRENT_USER, which the reader passes as the root.
    return RegistryRootKey + "\\Mastication\\" + setting;
}

// The text of the key's default value: empty when it was never set, nothing
// when the key cannot be opened or made.
std::optional<std::string> ReadMasticationSetting(const char* setting) {
    HKEY key = nullptr;
    // Creating the key instead of opening it means that a first run finds an empty key and not an
    // error, so nullopt is left for real failures such as denied access.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, MasticationKey(setting).c_str(), 0, nullptr, 0, KEY_READ,
                       nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::string text;
    DWORD size = 0;
    // The first query has no buffer and only asks for the size in bytes. A key without a default
    // value fails here and leaves the text empty.
    if (RegQueryValueEx(key, nullptr, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size > 0) {
        // A registry string need not be stored with its terminating zero. The buffer is zeroed and
        // one byte longer than the size given to the second query, so the last byte stays zero and
        // ends the text.
        std::vector<char> buffer(size + 1, '\0');
        if (RegQueryValueEx(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                            &size) == ERROR_SUCCESS) {
            text = buffer.data();
        }
    }
    RegCloseKey(key);
    return text;
}

// Goes through the same MasticationKey as the reader, so a setting must have the same name in both
// places.
void WriteMasticationSetting(const char* setting, const std::string& text) {
    WriteUserDefaultString(MasticationKey(setting), text);
}

// The format must hold exactly one conversion for a double. A text over 63 characters is cut, not
// overrun.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The whole number a text starts with (as atol), clamped to int.
long long LeadingNumber(const std::string& text) {
    // Text without a leading number gives 0 and "12abc" gives 12. Callers compare the wide result
    // with their range before they narrow it to int, so a very long number cannot wrap into the
    // range.
    return std::strtoll(text.c_str(), nullptr, 10);
}

// The button takes its size from the normal bitmap and starts at 0, 0; PlaceScaleButtons moves it
// to its corner later. The focused state loads the normal image a second time as an object of its
// own.
TBitmapButton* NewArrowButton(OWL::TWindow* parent, UINT command, UINT normalId, UINT pressedId) {
    OWL::TModule& module = clychwvw::Module();
    auto* normal = new OWL::TBitmap(module, normalId);
    auto* pressed = new OWL::TBitmap(module, pressedId);
    auto* focused = new OWL::TBitmap(module, normalId);
    return new TBitmapButton(parent, static_cast<int>(command), normal, pressed, focused, nullptr,
                             nullptr, nullptr, 0, 0, normal->Width(), normal->Height(), &module);
}

} // namespace

// ---- TCycleRangeDialog -----------------------------------------------------------------

TCycleRangeDialog::TCycleRangeDialog(OWL::TWindow* parent, OWL::TResId resId,
                                     TCycleRangeTransfer* transfer)
    : OWL::TDialog(parent, resId, &clychwvw::Module()), Transfer(transfer) {
    StartEdit = new OWL::TEdit(this, kStartEdit);
    EndEdit = new OWL::TEdit(this, kEndEdit);
    RangeStatic = new OWL::TStatic(this, kRangeStatic);
}

void TCycleRangeDialog::SetupWindow() {
    // The base call comes first, because the edits can take their texts only once they are tied to
    // the dialog's controls.
    OWL::TDialog::SetupWindow();
    TransferToControls();
    // Over the parent's middle, where the parent is the larger one.
    if (Parent) {
        const OWL::TRect parent = Parent->GetWindowRect();
        const OWL::TRect self = GetWindowRect();
        // Each axis is treated by itself, and one on which the parent is not larger keeps its
        // position. A parent at left 100 and 800 wide puts a dialog 300 wide at 100 + 500 / 2 =
        // 350.
        int x = self.left;
        int y = self.top;
        if (parent.Width() > self.Width()) {
            x = parent.left + (parent.Width() - self.Width()) / 2;
        }
        if (parent.Height() > self.Height()) {
            y = parent.top + (parent.Height() - self.Height()) / 2;
        }
        MoveWindow(x, y, self.Width(), self.Height());
    }
}

void TCycleRangeDialog::TransferToControls() {
    if (!Transfer) {
        return;
    }
    StartEdit->SetText(Transfer->StartText.c_str());
    EndEdit->SetText(Transfer->EndText.c_str());
    RangeStatic->SetText(Transfer->RangeText.c_str());
}

// Only the two cycle numbers come back; the range text and the highest cycle go one way, from the
// caller to the dialog.
void TCycleRangeDialog::TransferFromControls() {
    if (!Transfer) {
        return;
    }
    Transfer->StartText = StartEdit->GetText();
    Transfer->EndText = EndEdit->GetText();
}

// Empty text counts as 0 and fails the first test. "3" and "7" fail with 5 cycles because 7 is
// above 5, and with a maxCycle of 0 no range passes.
bool TCycleRangeDialog::IsValidRange(const std::string& start, const std::string& end,
                                     int maxCycle) {
    const long long first = LeadingNumber(start);
    const long long last = LeadingNumber(end);
    return 1 <= first && first <= last && last <= maxCycle;
}

bool TCycleRangeDialog::CanClose() {
    // The texts reach the transfer before they are checked, so it can hold a refused range. The
    // caller has to look at the result of Execute before it uses them.
    TransferFromControls();
    if (!Transfer) {
        return true;
    }
    return IsValidRange(Transfer->StartText, Transfer->EndText, Transfer->MaxCycle);
}

// ---- TChewingMotionView ----------------------------------------------------------------

const OWL::TResponseTable<TChewingMotionView> TChewingMotionView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnViewNotify(OWL::vnViewClosed, &TChewingMotionView::VnViewClosed),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TChewingMotionView::EvCopyView),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TChewingMotionView::CmCopy),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TChewingMotionView::CmSaveAsImage),
        OWL::OnCommand(CM_MOTION_SCALE_UP, &TChewingMotionView::CmScaleUp),
        OWL::OnCommand(CM_MOTION_SCALE_DOWN, &TChewingMotionView::CmScaleDown),
        OWL::OnCommand(CM_MOTION_REDRAW, &TChewingMotionView::CmRedraw),
        OWL::OnCommand(CM_MOTION_INVERT_AP, &TChewingMotionView::CmInvertAP),
        OWL::OnCommand(CM_MOTION_SCALE, &TChewingMotionView::CmScale),
        OWL::OnCommand(CM_MOTION_UNITS, &TChewingMotionView::CmUnits),
        OWL::OnCommand(CM_MOTION_CYCLES, &TChewingMotionView::CmCycles),
        OWL::OnCommand(CM_MOTION_SPEECH, &TChewingMotionView::CmSpeech),
        OWL::OnCommand(CM_MOTION_SLOW_MOTION, &TChewingMotionView::CmSlowMotion),
        OWL::OnCommand(CM_MOTION_CLIPPING, &TChewingMotionView::CmClipping),
        OWL::OnCommand(CM_MOTION_GRID, &TChewingMotionView::CmGrid),
        OWL::OnCommandEnable(CM_MOTION_GRID, &TChewingMotionView::CeGrid),
        OWL::OnCommandEnable(CM_MOTION_REDRAW, &TChewingMotionView::CeGraph),
        OWL::OnCommandEnable(CM_MOTION_SCALE, &TChewingMotionView::CeGraph),
        OWL::OnCommandEnable(CM_MOTION_UNITS, &TChewingMotionView::CeGraph),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TChewingMotionView::CeGraph),
        OWL::OnCommandEnable(CM_MOTION_INVERT_AP, &TChewingMotionView::CeInvertAP),
        OWL::OnCommandEnable(CM_MOTION_SLOW_MOTION, &TChewingMotionView::CeSlowMotion),
        OWL::OnCommandEnable(CM_MOTION_CYCLES, &TChewingMotionView::CeCycles),
        OWL::OnCommandEnable(CM_MOTION_SPEECH, &TChewingMotionView::CeSpeech),
        OWL::OnCommandEnable(CM_MOTION_CLIPPING, &TChewingMotionView::CeClipping),
    }};

TChewingMotionView::TChewingMotionView(TMasticationDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Doc(&doc) {
    FirstCycle = Doc->StartingCycle();
    // A document without cycles still gives a last cycle of 1.
    LastCycle = std::max(1, Doc->NumberOfCycles());
    // Without analysis the view starts in speech mode, and CmSpeech then refuses to leave it.
    SpeechMode = Doc->AnalysisDisabled();

    const std::optional<std::string> scale = ReadMasticationSetting("Scale");
    // A missing or non-numeric text becomes 0.0, which lies below the accepted 0.5 to 10 and so
    // gives 2.0; a stored "3.50" gives 3.5.
    const double scaleValue = scale ? std::atof(scale->c_str()) : 0.0;
    // A damaged value falls back to the default as an unset one does.
    ScaleFactor =
        std::isfinite(scaleValue) && scaleValue >= 0.5 && scaleValue <= 10.0 ? scaleValue : 2.0;
    const std::optional<std::string> units = ReadMasticationSetting("Units");
    const long long unitsValue = units ? LeadingNumber(*units) : 0;
    // The same scheme as for the scale: 0 stands for no number and falls outside 1 to 10, which
    // gives 5. The range is checked before the cast.
    Units = unitsValue >= 1 && unitsValue <= 10 ? static_cast<int>(unitsValue) : 5;
    const std::optional<std::string> clipping = ReadMasticationSetting("Clipping");
    // An empty text reads as 0 and means no clipping; true applies when the key could not be
    // opened.
    Clipping = clipping ? LeadingNumber(*clipping) != 0 : true;

    ScaleUpButton =
        NewArrowButton(this, CM_MOTION_SCALE_UP, kScaleUpBitmap, kScaleUpPressedBitmap);
    ScaleDownButton = NewArrowButton(this, CM_MOTION_SCALE_DOWN, kScaleDownBitmap,
                                     kScaleDownPressedBitmap);
    SetViewMenu(new OWL::TMenuDescr(kMotionViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
}

// The replay stops first, since its callbacks draw with the graph that is deleted below.
TChewingMotionView::~TChewingMotionView() {
    Replay.Stop();
    EndMeasurement();
    delete Graph;
    Graph = nullptr;
}

const char* TChewingMotionView::StaticName() {
    // Loaded at the first call and kept for the life of the program, so the returned pointer stays
    // valid. The name is cut to 40 characters.
    static const std::string name =
        clydocvw::LoadAppString(IDS_CHEWING_MOTION_VIEW_NAME).substr(0, 40);
    return name.c_str();
}

const char* TChewingMotionView::GetViewName() {
    return StaticName();
}

void TChewingMotionView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    GetGridSetting();
}

// The grid choice is stored on closing, unlike scale, units and clipping, which their own commands
// write.
bool TChewingMotionView::CanClose() {
    SaveGridSetting();
    return true;
}

bool TChewingMotionView::VnViewClosed(LPARAM) {
    return true;
}

// ---- Painting --------------------------------------------------------------------------

void TChewingMotionView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    // A minimized window draws nothing; Show would otherwise build a graph for the size of the
    // icon.
    if (IsIconic()) {
        return;
    }
    OWL::TRect client = GetClientRect();
    // Show relies on the DC being set up already. The timer callback and EndReplay each do the
    // same for their own DC before they draw.
    SetupDC(dc, client);
    Show(dc);
}

void TChewingMotionView::Show(OWL::TDC& dc) {
    const OWL::TRect client = GetClientRect();
    if (!Graph) {
        double scales[16];
        TDataDocument* recording = Doc->GetDataDocument();
        for (int i = 0; i < 16; ++i) {
            // Without a recording every slot gets the neutral scale 1.0, so the graph can still be
            // built.
            scales[i] = recording ? recording->Scale(i) : 1.0;
        }
        Graph =
            new TChewingMotionGraph(Doc, 0, 0, 0, 0, client.right, client.bottom, scales,
                                    GlobalGraphColors(), SpeechMode, ScaleFactor, Units, Clipping);
    }
    // Set at each paint because the range is not among the values the graph is built with. A range
    // chosen while there was no graph takes effect here.
    Graph->SetCycleRange(FirstCycle, LastCycle);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    if (IsPrinterDC(dc)) {
        Graph->CalcPrinterClippingRegions(dc);
    }
    DrawWholeGraph(*Graph, dc, ShowGrid);
    dc.SetBkMode(oldMode);

    // Only a DC that belongs to a window goes on as a timed replay. For other DCs control falls
    // through to the stop below.
    if (dc.GetWindow() && Graph->DataPending()) {
        // The rest of a paced replay comes from the timer.
        Replay.Start(
            GetHandle(),
            [this](OWL::TDC& timerDc, double elapsedMs) {
                // The callback reaches the graph through the view at each call and keeps no
                // pointer of its own, so after DropGraph it finds null and not a deleted object.
                if (!Graph) {
                    return false;
                }
                OWL::TRect rect = GetClientRect();
                // The timer's DC has not been through Paint, so it needs the same set-up and
                // transparent text mode before the graph goes on drawing.
                SetupDC(timerDc, rect);
                timerDc.SetBkMode(TRANSPARENT);
                return Graph->ContinueData(timerDc, elapsedMs);
            },
            [this] { ImmediateNextPaint(); });
        return;
    }
    // A copy or a printout drawn meanwhile has ended a replay on the window.
    Replay.Stop();
    ImmediateNextPaint();
}

// A replay is asked for once. Without this reset each later repaint, for instance when another
// window uncovers this one, would run it again.
void TChewingMotionView::ImmediateNextPaint() {
    if (Graph) {
        Graph->SetDrawMode(TChewingMotionGraph::kImmediate);
        Graph->SetFadeTrail(false);
    }
}

// The timer stops first so that no further step is drawn while the graph finishes through a client
// DC. The reset at the end runs without a running replay too, and so also cancels one that was
// asked for but not yet painted.
void TChewingMotionView::EndReplay() {
    if (Replay.IsRunning()) {
        Replay.Stop();
        if (Graph && GetHandle()) {
            OWL::TClientDC dc(GetHandle());
            OWL::TRect rect = GetClientRect();
            SetupDC(dc, rect);
            Graph->EndReplay(dc);
        }
    }
    ImmediateNextPaint();
}

// Asks for no paint itself; the callers invalidate the window, and until that paint Graph is null
// and must be tested.
void TChewingMotionView::DropGraph() {
    Replay.Stop();
    delete Graph;
    Graph = nullptr;
}

bool TChewingMotionView::EvEraseBkgnd(HDC) {
    // Answering true tells Windows that the background is dealt with, so nothing is wiped before
    // the paint and the window does not flash.
    return true;
}

// ---- Size, keys and mouse --------------------------------------------------------------

void TChewingMotionView::EvSize(UINT sizeType, const OWL::TSize& size) {
    // ClientRect still holds the former size here and is renewed only when the call returns true.
    if (!clydocvw::PassNewSize(*this, sizeType, size, ClientRect)) {
        return;
    }
    // The graph was laid out for the old client size, so it cannot be used again. The buttons are
    // placed last because they are positioned from the renewed ClientRect.
    DropGraph();
    ClientRect = GetClientRect();
    InvalidateRect(ClientRect, true);
    PlaceScaleButtons();
}

void TChewingMotionView::PlaceScaleButtons() {
    if (!ScaleUpButton || !ScaleDownButton) {
        return;
    }
    // The up arrow's bitmap gives the size for both buttons. In a client area of 400 by 300 with
    // arrows of 16 by 16, up goes to 384, 268 and down to 384, 284, one above the other in the
    // lower right corner.
    const OWL::TBitmap arrow(clychwvw::Module(), kScaleUpBitmap);
    const int bw = arrow.Width();
    const int bh = arrow.Height();
    const int w = ClientRect.Width();
    const int h = ClientRect.Height();
    // A size message can arrive before the buttons have windows; they are then left where they
    // are.
    if (ScaleUpButton->GetHandle()) {
        ScaleUpButton->MoveWindow(w - bw, h - 2 * bh, bw, bh, true);
    }
    if (ScaleDownButton->GetHandle()) {
        ScaleDownButton->MoveWindow(w - bw, h - bh, bw, bh, true);
    }
}

// The keys handled here do not reach the base class. Escape without a running replay just makes
// the next paint an immediate one.
void TChewingMotionView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    case VK_ESCAPE:
        EndReplay();
        return;
    case VK_F6:
        CmRedraw();
        return;
    case VK_APPS: {
        OWL::TrackContextMenu(*this, clychwvw::Module(), kMotionViewMenu);
        return;
    }
    default:
        OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
    }
}

std::string TChewingMotionView::MeasurementText(const TPoint& p) const {
    if (!Graph) {
        return {};
    }
    // Everything in client device units, y down: the panels' origins are
    // turned over once with the client height.
    const int bottom = GetClientRect().bottom;
    // With a client height of 300, the mouse point 100, 250 becomes 101, 50. The hit test below
    // uses p, the values are computed from q.
    const TPoint q(p.x + 1, bottom - p.y);
    struct Candidate {
        TXYMotionChannel* channel;
        const char* format;
        bool verticalFirst; // the text names the y value first
        bool centred;       // the square is centred on the origin
    };
    // The first panel that holds the point wins, so the order decides if two should overlap.
    const Candidate candidates[] = {
        {Graph->GetVelocityChannel(), "  Velocity %4.1f mm/sec, Vert %4.1f mm", false, false},
        {Graph->GetHorizontalChannel(), "  AP %4.1f mm, Lateral %4.1f mm", true, true},
        {Graph->GetSagittalChannel(), "  Vert %4.1f mm, AP %4.1f mm", true, false},
        {Graph->GetFrontalChannel(), "  Vert %4.1f mm, Lat %4.1f mm", true, false},
    };
    for (const Candidate& c : candidates) {
        if (!c.channel) {
            continue;
        }
        const TPoint o = c.channel->Origin();
        const TPoint e = c.channel->Extent();
        // A panel lies centred on its origin from left to right. Downwards it starts at the
        // origin, or half its height above it when centred. With a bottom of 300, origin 100, 200
        // and extent 180, 260 it is 80 by 60: left is 60, and top is 100, or 70 when centred.
        const int width = e.x - o.x;
        const int height = e.y - o.y;
        const int left = o.x - width / 2;
        const int top = c.centred ? bottom - o.y - height / 2 : bottom - o.y;
        // The left and top edges belong to the panel and the right and bottom ones do not, so
        // panels side by side share no point.
        if (p.x < left || p.x >= left + width || p.y < top || p.y >= top + height) {
            continue;
        }
        const double h = c.channel->HorizontalScale();
        const double v = c.channel->VerticalScale();
        // The scales are divisors below; a panel without a usable one gives no text and so no tag.
        if (h == 0.0 || v == 0.0) {
            return {};
        }
        // The distance from the origin divided by device units per unit of value: 40 units at a
        // scale of 8 read as 5.0. Values left of or below the origin are negative.
        const double a = (q.x - o.x) / h;
        const double b = (q.y - o.y) / v;
        // The order has to match the names in the format: the velocity text names the horizontal
        // value first, the other three the vertical one.
        const double first = c.verticalFirst ? b : a;
        const double second = c.verticalFirst ? a : b;
        // Sized for the values, however large.
        std::vector<char> text(
            static_cast<std::size_t>(std::snprintf(nullptr, 0, c.format, first, second)) + 1);
        std::snprintf(text.data(), text.size(), c.format, first, second);
        return text.data();
    }
    return {};
}

void TChewingMotionView::ShowMouseMeasurements(const TPoint& point) {
    const std::string text = MeasurementText(point);
    // A click outside the panels leaves a tag that is already open alone.
    if (text.empty()) {
        return;
    }
    // The old tag is closed before Tag is overwritten, or its pointer would be lost.
    EndMeasurement();
    TagAnchor = point;
    // With the mouse captured, moves outside the window still arrive at EvMouseMove, which closes
    // the tag.
    SetCapture();
    TPoint at = point;
    Tag = new TTagWindow(this, text.c_str(), at);
    Tag->Create();
}

void TChewingMotionView::EndMeasurement() {
    // Also reached with no tag open, as the destructor and ShowMouseMeasurements do not look at
    // Tag first.
    CloseTagWindow(Tag);
}

void TChewingMotionView::EvLButtonDown(UINT, const TPoint& point) {
    if (Graph) {
        ShowMouseMeasurements(point);
    }
}

// Releasing the button leaves the tag up; it goes when the mouse moves far enough.
void TChewingMotionView::EvLButtonUp(UINT, const TPoint&) {}

void TChewingMotionView::EvMouseMove(UINT, const TPoint& point) {
    // A tolerance of 5 in each direction keeps a shaking hand from closing the tag: from 100, 100
    // a move to 105, 95 keeps it and 106, 100 closes it.
    if (Tag && (std::abs(point.x - TagAnchor.x) > 5 || std::abs(point.y - TagAnchor.y) > 5)) {
        EndMeasurement();
    }
}

// ---- Commands --------------------------------------------------------------------------

LRESULT TChewingMotionView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyViewToClipboard(MdiClientOf(Parent), this, static_cast<int>(width),
                               static_cast<int>(height));
}

void TChewingMotionView::CmCopy() {
    // Copies at the present client size, whereas EvCopyView takes the size from the message.
    CopyViewToClipboard(MdiClientOf(Parent), this, ClientRect.right, ClientRect.bottom);
}

void TChewingMotionView::CmSaveAsImage() {
    SaveAsImage(MdiClientOf(Parent), this, GetViewName());
}

void TChewingMotionView::CmRedraw() {
    if (!Graph) {
        return;
    }
    // Must come before the mode is set, because EndReplay puts the graph back to immediate
    // drawing. The replay itself begins in the paint that Invalidate asks for.
    EndReplay();
    Graph->SetDrawMode(RedrawMode);
    Graph->SetFadeTrail(true);
    Invalidate(false);
}

void TChewingMotionView::CmSlowMotion() {
    // The choice stays in RedrawMode for later redraws, and the replay starts at once at the new
    // speed.
    RedrawMode = RedrawMode == TChewingMotionGraph::kSlowMotion ? TChewingMotionGraph::kRealTime
                                                                : TChewingMotionGraph::kSlowMotion;
    CmRedraw();
}

// Does not write the registry: a step of the arrow buttons lasts as long as this view, while
// CmScale stores its value itself.
void TChewingMotionView::NewScaleFactor(double scaleFactor) {
    ScaleFactor = scaleFactor;
    DropGraph();
    Invalidate(false);
}

void TChewingMotionView::CmScaleUp() {
    // Truncation brings a fraction onto whole steps: 2.5 goes to 3 and not to 3.5. From 10 the
    // result is 11 and nothing changes.
    const double s = std::trunc(ScaleFactor + 1.0);
    if (s <= 10.0) {
        NewScaleFactor(s);
    }
}

void TChewingMotionView::CmScaleDown() {
    // 2.5 goes down to 1, and from 1 the result 0 is refused. Factors below 1 can therefore be set
    // in the dialog but not reached with the arrow.
    const double s = std::trunc(ScaleFactor - 1.0);
    if (s >= 1.0) {
        NewScaleFactor(s);
    }
}

void TChewingMotionView::CmScale() {
    NumberStruct buffer;
    // The edit holds at most 5 characters.
    const std::string initial = Printf("%g", ScaleFactor).substr(0, sizeof buffer.text - 1);
    // The text was cut to one less than the buffer, so the terminating zero copied with it still
    // fits.
    std::memcpy(buffer.text, initial.c_str(), initial.size() + 1);
    std::string caption = clychwvw::Module().LoadString(IDS_ACP_SCALE_PROMPT).substr(0, 80);
    std::vector<char> captionText(caption.begin(), caption.end());
    captionText.push_back('\0');
    TFloatDialog dialog(this, kNumberDialog, captionText.data(), 0.5f, 10.0f, &buffer);
    dialog.SetModule(&clychwvw::Module());
    if (dialog.Execute() != IDOK) {
        return;
    }
    const double value = std::atof(buffer.text);
    // Written as a negated test so that a NaN, which fails every comparison, is refused too.
    if (!(value >= 0.5 && value <= 10.0)) {
        return;
    }
    // Stored with two decimals while this view uses the full value: 1.234 applies now and comes
    // back as 1.23 in the next view.
    WriteMasticationSetting("Scale", Printf("%4.2f", value));
    NewScaleFactor(value);
}

void TChewingMotionView::CmUnits() {
    NumberStruct buffer;
    const std::string initial = std::to_string(Units).substr(0, sizeof buffer.text - 1);
    std::memcpy(buffer.text, initial.c_str(), initial.size() + 1);
    std::string caption = clychwvw::Module().LoadString(IDS_ACP_UNITS_PROMPT).substr(0, 80);
    std::vector<char> captionText(caption.begin(), caption.end());
    captionText.push_back('\0');
    TIntegerDialog dialog(this, kNumberDialog, captionText.data(), 1, 10, &buffer);
    dialog.SetModule(&clychwvw::Module());
    if (dialog.Execute() != IDOK) {
        return;
    }
    const long long value = LeadingNumber(buffer.text);
    // Checked again after the dialog and before the cast to int, so Units stays within 1 to 10.
    if (value < 1 || value > 10) {
        return;
    }
    Units = static_cast<int>(value);
    WriteMasticationSetting("Units", std::to_string(Units));
    // The axis unit is fixed when the graph is built, so a new one is needed.
    DropGraph();
    Invalidate(false);
}

void TChewingMotionView::CmCycles() {
    // A running replay ends before the dialog opens, even if the dialog is then cancelled.
    EndReplay();
    TCycleRangeTransfer transfer;
    transfer.StartText = std::to_string(FirstCycle);
    transfer.EndText = std::to_string(LastCycle);
    transfer.MaxCycle = Doc->NumberOfCycles();
    const std::string format = clychwvw::Module().LoadString(IDS_MOTION_CYCLE_RANGE);
    // 32 extra bytes leave room for the two numbers, which take at most 11 characters each as
    // 32-bit values.
    std::vector<char> range(format.size() + 32, '\0');
    std::snprintf(range.data(), range.size(), format.c_str(), 1, transfer.MaxCycle);
    transfer.RangeText = range.data();
    TCycleRangeDialog dialog(this, TCycleRangeDialog::kResourceId, &transfer);
    if (dialog.Execute() == IDOK &&
        TCycleRangeDialog::IsValidRange(transfer.StartText, transfer.EndText, transfer.MaxCycle)) {
        FirstCycle = static_cast<int>(LeadingNumber(transfer.StartText));
        LastCycle = static_cast<int>(LeadingNumber(transfer.EndText));
        // The graph takes a new range as it is and need not be built again; without one, Show
        // passes the range on.
        if (Graph) {
            Graph->SetCycleRange(FirstCycle, LastCycle);
        }
    }
    // Also needed after a cancel: the replay was stopped where it stood, and this paint draws the
    // whole picture.
    Invalidate(false);
}

void TChewingMotionView::CmSpeech() {
    if (Doc->AnalysisDisabled()) {
        return;
    }
    SpeechMode = !SpeechMode;
    DropGraph();
    Invalidate(false);
}

void TChewingMotionView::CmClipping() {
    Clipping = !Clipping;
    // The constructor reads this back as a number, where anything but 0 turns clipping on.
    WriteMasticationSetting("Clipping", Clipping ? "1" : "0");
    DropGraph();
    Invalidate(false);
}

void TChewingMotionView::CmInvertAP() {
    if (Graph) {
        DropGraph();
        // Invalidate only queues the paint, so the orientation changed below is in force when the
        // new graph is built. Without a graph the setting changes all the same.
        Invalidate(false);
    }
    AnteriorToLeft(!AnteriorToLeft());
}

void TChewingMotionView::CmGrid() {
    EndReplay();
    ShowGrid = !ShowGrid;
    // The grid is switched on the existing graph, and Show passes ShowGrid again at each paint.
    // The choice is stored when the view closes.
    if (Graph) {
        Graph->Grid(ShowGrid);
    }
    Invalidate(false);
}

void TChewingMotionView::CeGrid(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, ShowGrid);
}

// Shared by redraw, scale, units and copy. They are disabled until the first paint, and again
// between DropGraph and the paint that follows.
void TChewingMotionView::CeGraph(OWL::TCommandEnabler& ce) {
    ce.Enable(Graph != nullptr);
}

void TChewingMotionView::CeInvertAP(OWL::TCommandEnabler& ce) {
    if (Graph) {
        // The check mark stands for the inverted state, anterior not to the left. Without a graph
        // the item is left as it was.
        OWL::SetChecked(ce, !AnteriorToLeft());
    }
}

void TChewingMotionView::CeSlowMotion(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, RedrawMode == TChewingMotionGraph::kSlowMotion);
}

void TChewingMotionView::CeCycles(OWL::TCommandEnabler& ce) {
    if (Graph) {
        ce.Enable(!Doc->AnalysisDisabled());
    }
}

void TChewingMotionView::CeSpeech(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, SpeechMode);
}

void TChewingMotionView::CeClipping(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, Clipping);
}

// ---- Settings --------------------------------------------------------------------------

void TChewingMotionView::GetGridSetting() {
    // The setting is filed under the view's name, so reading and saving must use the same name.
    ShowGrid = clydocvw::ReadViewGridSetting(GetViewName(), true);
}

void TChewingMotionView::SaveGridSetting() {
    clydocvw::SaveViewGridSetting(GetViewName(), ShowGrid);
}
