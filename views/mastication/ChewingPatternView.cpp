/*
 * Shows the average chewing pattern and lets the user classify it by clicking on the picture. A
 * paint runs through Show, which builds the graph on demand from the view's scale, units and SD
 * settings, and derives the clickable areas from the graph's channel origins. Changes of size,
 * scale, units or direction discard the graph, and the next Show builds a new one. A click goes
 * from HitArea to Classify, which runs a modal dialog of picture tiles and stores the chosen class
 * in the document. A slow redraw continues after the paint with a plain pointer to the graph, so
 * it must be stopped before the graph is deleted. The copy commands put the picture, or rows of
 * tab-separated numbers, on the clipboard.
 */
#include "views/mastication/ChewingPatternView.h"

#include "data/RawDataFile.h"
#include "docview/ClipboardText.h"
#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/PictureExport.h"
#include "docview/ViewSizing.h"
#include "image/BitmapButton.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/ContextMenu.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/win/Registry.h"
#include "platform/win/UserSetting.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"
#include "views/mastication/ACPGraph.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/PatternArtwork.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace clychwvw;
using OWL::TPoint;
using OWL::TRect;

namespace {

// The per-user settings of the view: the default values of these keys.
const std::string& ScaleKey() {
    // Built at the first call, not at program start, so the key does not depend on the order in
    // which static objects of different source files are initialised.
    static const std::string key = RegistryRootKey + "\\Mastication\\Scale";
    return key;
}
const std::string& UnitsKey() {
    static const std::string key = RegistryRootKey + "\\Mastication\\Units";
    return key;
}

// The key's default value as text; empty when it cannot be read or does
// not fit the 19 characters a setting may have.
std::string ReadSetting(const std::string& path) {
    HKEY key = nullptr;
    // The create call also opens an existing key. On the first run it makes an empty key, the
    // query below then fails, and the caller gets an empty text and falls back to its default.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_READ, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return {};
    }
    char buffer[20] = {};
    // One byte is held back because the registry may return a string without its terminator.
    // Longer data makes the query fail with an error instead of being cut.
    DWORD size = sizeof buffer - 1;
    const LONG result =
        RegQueryValueEx(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        return {};
    }
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

void WriteSetting(const std::string& path, const std::string& text) {
    WriteUserDefaultString(path, text);
}

// The format must consume exactly one double. Output beyond 63 characters is cut, never written
// past the buffer.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The picture functions take the window that contains the frame, hence one level above the view's
// Parent. Without a frame the result is null.
HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

// The tiles of a hot area: bitmaps, layout, and the first class they set.
struct TileSet {
    std::vector<UINT> Bitmaps;
    int Layout;
    // The tile at index i stands for the class FirstClass + i, so the order of a bitmap table must
    // follow the order of the class values.
    int FirstClass;
};

// The frontal and horizontal tiles are mirrored by side, the sagittal ones by the anterior
// direction, and the velocity tiles have one version only. The first class of an area does not
// depend on the mirroring, so both tables of an area must list the same classes in the same order.
TileSet TilesOf(int area, bool leftSide) {
    auto pick = [](const UINT* ids, int count) { return std::vector<UINT>(ids, ids + count); };
    switch (area) {
    case TChewingPatternView::Frontal:
        return {pick(leftSide ? kFrontalTiles : kFrontalMirroredTiles, 4), TTileDialog::Grid,
                ClassF1};
    case TChewingPatternView::Sagittal:
        return {pick(AnteriorToLeft() ? kSagittalTiles : kSagittalMirroredTiles, 2),
                TTileDialog::Column, ClassS1};
    case TChewingPatternView::Horizontal:
        return {pick(leftSide ? kHorizontalTiles : kHorizontalMirroredTiles, 2), TTileDialog::Row,
                ClassH1};
    case TChewingPatternView::OpeningVelocity:
        return {pick(kOpeningVelocityTiles, 3), TTileDialog::Row, ClassOV1};
    default:
        return {pick(kClosingVelocityTiles, 3), TTileDialog::Row, ClassCV1};
    }
}

// A command that carries its own identifier to the handler.
OWL::TResponseTableEntry OnCopyData(UINT id) {
    return OWL::OnCommandWith(id, &TChewingPatternView::CmCopyData, id);
}

// The identifiers in the response table must cover those the constructor gives its buttons,
// FirstTileId + i, or a click on a tile would not reach CmTile.
OWL::TResponseTableEntry OnTile(UINT id) {
    return OWL::OnCommandWith(id, &TTileDialog::CmTile, id);
}

} // namespace

// ---- The tile dialog ---------------------------------------------------------------------

const OWL::TResponseTable<TTileDialog> TTileDialog::ResponseTable{
    {&OWL::TDialog::ResponseTable}, {OnTile(100), OnTile(101), OnTile(102), OnTile(103)}};

// Creates the buttons and works out their offsets and the total client size; the window itself is
// sized and the tiles are placed in SetupWindow. The array must hold at least the clamped count of
// bitmaps, and they must outlive the dialog because the buttons only borrow their handles.
TTileDialog::TTileDialog(OWL::TWindow* parent, int count, TPoint& position, OWL::TBitmap** bitmaps,
                         int layout, OWL::TModule* module)
    : OWL::TDialog(parent, kTileDialog, module),
      TileCount(std::clamp(count, 0, static_cast<int>(MaxTiles))), Position(position) {
    for (int i = 0; i < TileCount; ++i) {
        OWL::TBitmap* b = bitmaps[i];
        // The button deletes its pictures: it gets a wrapper that borrows
        // the caller's tile.
        auto* picture = new OWL::TBitmap(static_cast<HBITMAP>(*b), OWL::NoAutoDelete);
        Buttons[i] = new TBitmapButton(this, FirstTileId + i, picture, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, 0, 0, b->Width(), b->Height(), module);
    }
    // Without tiles there is no last tile to measure, so the layout below must not run.
    if (TileCount == 0) {
        return;
    }
    auto size = [&](int i) { return TPoint(bitmaps[i]->Width(), bitmaps[i]->Height()); };
    Offsets[0] = TPoint(0, 0);
    const int last = TileCount - 1;
    // The first tile sets the column and row split, so the four tiles should match in size. Four
    // tiles of 60 x 50 land at (0,0), (60,0), (0,50) and (60,50) in a client area of 120 x 100. A
    // grid with another count is laid out as a row.
    if (layout == Grid && TileCount == 4) {
        const TPoint s0 = size(0);
        Offsets[1] = TPoint(s0.x, 0);
        Offsets[2] = TPoint(0, s0.y);
        Offsets[3] = TPoint(s0.x, s0.y);
        ClientSize = TPoint(s0.x + size(3).x, s0.y + size(3).y);
        return;
    }
    const bool column = layout == Column;
    // Each tile starts where the one before it ends. In a row, widths of 40, 50 and 60 give the x
    // offsets 0, 40 and 90.
    for (int i = 1; i < TileCount; ++i) {
        const TPoint s = size(i - 1);
        Offsets[i] = column ? TPoint(0, Offsets[i - 1].y + s.y) : TPoint(Offsets[i - 1].x + s.x, 0);
    }
    // The last tile closes the extent along the run, here 90 + 60 = 150. Across the run it gives
    // only a first value, which the loops below raise to the largest tile.
    ClientSize = TPoint(Offsets[last].x + size(last).x, Offsets[last].y + size(last).y);
    if (column) {
        // The widest tile sets the column's width.
        for (int i = 0; i < TileCount; ++i) {
            ClientSize.x = std::max(ClientSize.x, size(i).x);
        }
    } else {
        for (int i = 0; i < TileCount; ++i) {
            ClientSize.y = std::max(ClientSize.y, size(i).y);
        }
    }
}

TTileDialog::~TTileDialog() = default;

void TTileDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    // The window's frame (caption and borders) on top of the tiles: what
    // the window has beyond its client area now.
    const int frameWidth = GetWindowRect().Width() - GetClientRect().Width();
    const int frameHeight = GetWindowRect().Height() - GetClientRect().Height();
    const int width = ClientSize.x + frameWidth;
    const int height = ClientSize.y + frameHeight;
    const int right = GetSystemMetrics(SM_CXSCREEN);
    const int bottom = GetSystemMetrics(SM_CYSCREEN);
    // A dialog that would cross the right or bottom screen edge is moved back until it touches the
    // edge: with a screen width of 1920, a 300 pixel wide dialog at x = 1800 moves to 1620.
    if (Position.x + width > right) {
        Position.x = right - width;
    }
    if (Position.y + height > bottom) {
        Position.y = bottom - height;
    }
    constexpr UINT flags = SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOZORDER;
    SetWindowPos(nullptr, Position.x, Position.y, width, height, flags);
    for (int i = 0; i < TileCount; ++i) {
        if (Buttons[i] && Buttons[i]->GetHandle()) {
            const TRect r = Buttons[i]->GetWindowRect();
            Buttons[i]->SetWindowPos(nullptr, Offsets[i].x, Offsets[i].y, r.Width(), r.Height(),
                                     flags);
        }
    }
}

// The button's identifier becomes the result of Execute, from which Classify subtracts FirstTileId
// to get the tile index.
void TTileDialog::CmTile(UINT id) {
    CloseWindow(static_cast<int>(id));
}

// ---- The view ----------------------------------------------------------------------------

const OWL::TResponseTable<TChewingPatternView> TChewingPatternView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnViewNotify(OWL::vnViewClosed, &TChewingPatternView::VnViewClosed),
        OWL::OnViewNotify(vnDataChanged, &TChewingPatternView::VnDataChanged),
        OWL::OnViewNotify(vnScaleChanged, &TChewingPatternView::VnScaleChanged),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TChewingPatternView::EvCopyView),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TChewingPatternView::CmSaveAsImage),
        OWL::OnCommand(CM_ACP_INVERTAP, &TChewingPatternView::CmInvertAP),
        OWL::OnCommandEnable(CM_ACP_INVERTAP, &TChewingPatternView::CeInvertAP),
        OWL::OnCommand(CM_ACP_SCALE, &TChewingPatternView::CmScale),
        OWL::OnCommand(CM_ACP_UNITS, &TChewingPatternView::CmUnits),
        OWL::OnCommandEnable(CM_ACP_SCALE, &TChewingPatternView::CeGraph),
        OWL::OnCommandEnable(CM_ACP_UNITS, &TChewingPatternView::CeGraph),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TChewingPatternView::CeGraph),
        OWL::OnCommand(CM_ACP_REDRAWNORMAL, &TChewingPatternView::CmRedrawNormal),
        OWL::OnCommand(CM_ACP_TOGGLESD, &TChewingPatternView::CmToggleSDs),
        OWL::OnCommand(CM_ACP_SCALEUP, &TChewingPatternView::CmScaleUp),
        OWL::OnCommand(CM_ACP_SCALEDOWN, &TChewingPatternView::CmScaleDown),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TChewingPatternView::CmCopy),
        OnCopyData(CM_ACP_COPYLABELS),
        OnCopyData(CM_ACP_COPYVERTICALAVE),
        OnCopyData(CM_ACP_COPYVERTICALSD),
        OnCopyData(CM_ACP_COPYAPAVE),
        OnCopyData(CM_ACP_COPYAPSD),
        OnCopyData(CM_ACP_COPYLATERALAVE),
        OnCopyData(CM_ACP_COPYLATERALSD),
        OnCopyData(CM_ACP_COPYTIMEAVE),
        OnCopyData(CM_ACP_COPYTIMESD),
        OnCopyData(CM_ACP_COPYVELOCITYAVE),
        OnCopyData(CM_ACP_COPYVELOCITYSD),
    }};

TChewingPatternView::TChewingPatternView(TMasticationDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Doc(&doc) {
    const double scale = std::atof(ReadSetting(ScaleKey()).c_str());
    // A missing or unreadable setting gives an empty text, which atof turns into 0, and so the
    // default of 2.0 applies. The limit keeps a near-zero factor from the graph; it tests the
    // magnitude only, so it is wider than the range CmScale accepts.
    ScaleFactor = std::isfinite(scale) && std::fabs(scale) >= 0.01 ? scale : 2.0;
    const long units = std::atol(ReadSetting(UnitsKey()).c_str());
    // Here too 0 means no usable setting and gives the default of 5. The upper limit also keeps
    // the conversion from long to int in range.
    Units = units != 0 && std::labs(units) <= 1000 ? static_cast<int>(units) : 5;

    OWL::TModule& module = clychwvw::Module();
    auto button = [&](UINT id, UINT raised, UINT sunk) {
        auto* normal = new OWL::TBitmap(module, raised);
        auto* pressed = new OWL::TBitmap(module, sunk);
        // The raised picture is loaded a second time because the button deletes its pictures: one
        // object in both roles would be deleted twice.
        auto* focused = new OWL::TBitmap(module, raised);
        return new TBitmapButton(this, static_cast<int>(id), normal, pressed, focused, nullptr,
                                 nullptr, nullptr, 0, 0, normal->Width(), normal->Height(),
                                 &module);
    };
    ScaleUpButton = button(CM_ACP_SCALEUP, kScaleUpBitmap, kScaleUpPressedBitmap);
    ScaleDownButton = button(CM_ACP_SCALEDOWN, kScaleDownBitmap, kScaleDownPressedBitmap);
    SetViewMenu(new OWL::TMenuDescr(kChewingPatternViewMenu, 0, 0, 1, 0, 0, 0, &module));
}

TChewingPatternView::~TChewingPatternView() {
    // The slow drawing holds a plain pointer to the graph, so it has to end before the delete.
    SlowDrawing.Stop();
    delete Graph;
    Graph = nullptr;
}

const char* TChewingPatternView::StaticName() {
    // One text for every caller: replaced only when the program's text changes.
    static std::string name;
    // The pointer handed out stays valid until the program's text changes, so a caller that needs
    // the name for longer must copy it.
    const std::string text = clydocvw::LoadAppString(IDS_CHEWING_PATTERN_VIEW_NAME).substr(0, 40);
    if (text != name) {
        name = text;
    }
    return name.c_str();
}

const char* TChewingPatternView::GetViewName() {
    return StaticName();
}

void TChewingPatternView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
}

// Leaves the view without a graph until the next Show builds one from the current settings and
// client size. It does not request a paint, so the callers invalidate the window themselves.
void TChewingPatternView::DropGraph() {
    SlowDrawing.Stop();
    delete Graph;
    Graph = nullptr;
}

// Also false before the first paint and between DropGraph and the next paint, because the graph
// exists only once Show has run. Commands and clicks that depend on a pattern do nothing in that
// time.
bool TChewingPatternView::HasPattern() const {
    return Graph && Graph->CanDrawPattern();
}

// ---- Drawing -----------------------------------------------------------------------------

void TChewingPatternView::Paint(OWL::TDC& dc, bool, TRect&) {
    if (IsIconic()) {
        return;
    }
    TRect client = GetClientRect();
    SetupDC(dc, client);
    Show(dc);
}

void TChewingPatternView::Show(OWL::TDC& dc) {
    const TRect client = GetClientRect();
    bool created = false;
    if (!Graph) {
        double scales[16];
        TDataDocument* recording = Doc->GetDataDocument();
        RawDataFile* data = Doc->GetData();
        // Each channel's scale is divided by the magnification that its gain stands for: a scale
        // of 0.5 at a magnification of 2 gives 0.25. Without a recording or data, or with a
        // magnification of 0, the factor is 1.0, which also avoids a division by zero.
        for (int i = 0; i < 16; ++i) {
            const double magnification =
                data ? RawDataFile::GainToMagnification(data->ChannelGain(i)) : 0.0;
            scales[i] =
                recording && magnification != 0.0 ? recording->Scale(i) / magnification : 1.0;
        }
        Graph = new TACPGraph(Doc, 0, 0, 0, 0, client.right, client.bottom, scales,
                              GlobalGraphColors(), ScaleFactor, Units);
        Graph->Grid(true);
        // The view keeps the SD mode, so the user's choice survives each rebuild of the graph.
        Graph->SetSDMode(SDMode);
        created = true;
    }
    if (created) {
        // The areas follow from the new graph's ranges and channel origins, so they are computed
        // only after it has been built.
        ComputeHitRects();
    }
    // A paint of the window draws the whole picture again: a slow drawing
    // still running starts over. Copies and printouts leave it running.
    if (dc.GetWindow()) {
        SlowDrawing.Stop();
    }
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    Graph->Show(dc);
    // Runs at every paint, not only after a build, so a graph that was kept picks up data that has
    // changed since.
    Graph->InitializeData(dc, true);
    // Only a paint of the window can be slow: a copy or printout has no later steps and needs the
    // whole pattern at once.
    const bool slow = SlowRedraw && dc.GetWindow();
    Graph->DrawData(dc, 0, slow ? 1 : 0);
    dc.SetBkMode(oldMode);
    // The request holds for one drawing; later paints show the whole pattern at once.
    SlowRedraw = false;
    if (slow && Graph->DataPending()) {
        TACPGraph* graph = Graph;
        // Each step prepares the DC it is given in the same way as Paint and Show do, so that the
        // continued curve meets the part already drawn. The captured graph must stay alive until
        // Stop, which is why DropGraph and the destructor stop the drawing first.
        SlowDrawing.Start(GetHandle(), [this, graph](OWL::TDC& window, double elapsedMs) {
            TRect rect = GetClientRect();
            SetupDC(window, rect);
            window.SetBkMode(TRANSPARENT);
            return graph->ContinueData(window, elapsedMs);
        });
    }
}

void TChewingPatternView::ComputeHitRects() {
    // Cleared first, so that the early returns below leave no old area to click on.
    for (TRect& r : HitRects) {
        r = TRect();
    }
    if (!Graph) {
        return;
    }
    // The area size follows the smaller of a third of the width and half of the height, less 10.
    // Ranges of 600 x 400 give c = 200 and d = 190, then half = 95 and t = 380 - 95 = 285.
    const int c = std::min(Graph->XRange() / 3, Graph->YRange() / 2);
    const int d = c - 10;
    if (d <= 0) {
        return;
    }
    const int half = d / 2;
    const int t = 2 * d - d / 2;
    auto area = [](int x, int y, int w, int h) { return TRect(x, y, x + w, y + h); };
    const TPoint ho = Graph->GetHorizontalChannel()->Origin();
    const TPoint fo = Graph->GetFrontalChannel()->Origin();
    const TPoint so = Graph->GetSagittalChannel()->Origin();
    const TPoint vo = Graph->GetVelocityChannel()->Origin();
    // The sagittal area starts a quarter of d left of its origin when anterior is to the left, and
    // half of d otherwise: for d = 190 that is 47 or 95 pixels.
    const double k = AnteriorToLeft() ? 1.0 : 2.0;
    // All areas are in the graph's coordinates with y upwards, so the top member of a rectangle
    // holds its lower edge. This one extends upwards from its origin, while the others extend
    // downwards by t.
    HitRects[Horizontal] = area(ho.x - half, ho.y, d, 2 * d / 3);
    HitRects[Frontal] = area(fo.x - half, fo.y - t, d, t);
    HitRects[Sagittal] = area(so.x - static_cast<int>(d * k * 0.25), so.y - t, d, t);
    // The two velocity areas meet at the origin's x, opening to the right and closing to the left.
    HitRects[OpeningVelocity] = area(vo.x, vo.y - t, half, t);
    HitRects[ClosingVelocity] = area(vo.x - half, vo.y - t, half, t);
}

int TChewingPatternView::HitArea(const TPoint& client) const {
    // Mouse positions count y downwards and the areas count it upwards: in a client area 400 high,
    // a click at y = 100 is looked up at 300.
    const TPoint p(client.x, ClientRect.bottom - client.y);
    for (int i = 0; i < HotAreas; ++i) {
        const TRect& r = HitRects[i];
        // Right and upper edges are excluded, so the line shared by the two velocity areas belongs
        // to opening alone, and a cleared rectangle is never hit. Where areas overlap, the lowest
        // index wins.
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
            return i;
        }
    }
    return -1;
}

// ---- Events ------------------------------------------------------------------------------

bool TChewingPatternView::EvEraseBkgnd(HDC) {
    // True tells Windows that the background is taken care of, so it does not clear the window
    // itself, not even after Invalidate(true).
    return true;
}

void TChewingPatternView::EvSize(UINT sizeType, const OWL::TSize& size) {
    if (!clydocvw::PassNewSize(*this, sizeType, size, ClientRect)) {
        return;
    }
    // The graph was built for the old client size. Its areas are cleared as well, so that the
    // mouse finds none until the next paint has computed them again.
    DropGraph();
    for (TRect& r : HitRects) {
        r = TRect();
    }
    ClientRect = GetClientRect();
    InvalidateRect(ClientRect, true);
    constexpr UINT flags = SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOZORDER;
    const int w = kArrowSize;
    const int h = kArrowSize;
    if (ScaleUpButton && ScaleUpButton->GetHandle()) {
        // The arrows stand one above the other in the bottom right corner. With an arrow size of
        // 16 in a client area of 600 x 400, up goes to (584, 368) and down to (584, 384).
        ScaleUpButton->SetWindowPos(nullptr, ClientRect.right - w, ClientRect.bottom - 2 * h, w, h,
                                    flags);
    }
    if (ScaleDownButton && ScaleDownButton->GetHandle()) {
        ScaleDownButton->SetWindowPos(nullptr, ClientRect.right - w, ClientRect.bottom - h, w, h,
                                      flags);
    }
}

void TChewingPatternView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    case VK_APPS: {
        OWL::TrackContextMenu(*this, clychwvw::Module(), kChewingPatternViewMenu);
        return;
    }
    case VK_F7:
        CmRedrawNormal();
        return;
    case VK_F8:
        CmToggleSDs();
        return;
    case VK_ESCAPE:
        // The slow redraw ends at once with the whole pattern drawn.
        if (SlowDrawing.IsRunning()) {
            SlowDrawing.Stop();
            // Show has already cleared SlowRedraw when it started the slow drawing, so this paint
            // draws everything in one go.
            Invalidate(false);
        }
        return;
    default:
        OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
    }
}

void TChewingPatternView::EvMouseMove(UINT, const TPoint& point) {
    // HandCursor remembers the shape last set, so the cursor is changed only when the mouse
    // crosses the border of an area.
    const bool over = HitArea(point) >= 0;
    if (over && !HandCursor) {
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
        HandCursor = true;
    } else if (!over && HandCursor) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        HandCursor = false;
    }
}

void TChewingPatternView::EvLButtonDown(UINT, const TPoint& point) {
    // The arrow is restored before Classify, which may run a modal dialog and so keep mouse moves
    // from this view for a while.
    if (HandCursor) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        HandCursor = false;
    }
    const int area = HitArea(point);
    if (area >= 0) {
        Classify(area);
    }
}

void TChewingPatternView::EvRButtonDown(UINT, const TPoint&) {}

LRESULT TChewingPatternView::EvCopyView(WPARAM width, LPARAM height) {
    // Without a pattern there is no picture worth copying.
    if (!HasPattern()) {
        return 0;
    }
    return CopyViewToClipboard(MdiClientOf(Parent), this, static_cast<int>(width),
                               static_cast<int>(height));
}

// ---- Classification ----------------------------------------------------------------------

std::vector<UINT> TChewingPatternView::TileBitmaps(int area, bool leftSide) {
    return TilesOf(area, leftSide).Bitmaps;
}

// Runs the tile dialog for one area and writes the choice to the document. The document's side
// selects the mirrored tiles, but the stored class depends only on the area and the tile index.
void TChewingPatternView::Classify(int area) {
    // Without a pattern there is nothing to classify.
    if (area < 0 || area >= HotAreas || !HasPattern()) {
        return;
    }
    const TileSet tiles = TilesOf(area, Doc->LeftSide());
    // Declared before the dialog and so destroyed after it: the dialog's buttons borrow these
    // bitmaps.
    std::vector<std::unique_ptr<OWL::TBitmap>> bitmaps;
    std::vector<OWL::TBitmap*> pointers;
    for (UINT id : tiles.Bitmaps) {
        bitmaps.push_back(std::make_unique<OWL::TBitmap>(clychwvw::Module(), id));
        pointers.push_back(bitmaps.back().get());
    }
    const int leftOf = area == Frontal ? Sagittal : Frontal;
    // The left edge comes from the sagittal area for a frontal click and from the frontal area
    // otherwise. Only x can be taken from an area directly, as its y runs upwards; the client's
    // top serves as y.
    TPoint corner(HitRects[leftOf].left, ClientRect.top);
    ClientToScreen(corner);
    TTileDialog dialog(Parent ? Parent : this, static_cast<int>(pointers.size()), corner,
                       pointers.data(), tiles.Layout, &clychwvw::Module());
    const int result = dialog.Execute();
    const int index = result - TTileDialog::FirstTileId;
    // Closing the dialog without a choice gives a result such as IDCANCEL, which lies outside the
    // tile indices and leaves the class as it was.
    if (index >= 0 && index < static_cast<int>(pointers.size())) {
        // The second horizontal tile, for instance, has index 1 and gives ClassH1 + 1.
        const auto value = static_cast<TCycleClass>(tiles.FirstClass + index);
        switch (area) {
        case Frontal:
            Doc->FrontalClass(value);
            break;
        case Sagittal:
            Doc->SagittalClass(value);
            break;
        case Horizontal:
            Doc->HorizontalClass(value);
            break;
        case OpeningVelocity:
            Doc->OpeningVelocityClass(value);
            break;
        default:
            Doc->ClosingVelocityClass(value);
            break;
        }
    }
    // Sent whether or not a tile was chosen, so the views must accept it without an actual change.
    Doc->NotifyViews(vnDataChanged, 0);
}

// ---- Notifications -----------------------------------------------------------------------

bool TChewingPatternView::VnViewClosed(LPARAM) {
    return true;
}

bool TChewingPatternView::VnDataChanged(LPARAM) {
    // The pattern may have been computed again or deleted: a slow drawing
    // of the old one ends here.
    SlowDrawing.Stop();
    // The graph itself is kept, as the next Show passes it through InitializeData again.
    Invalidate(false);
    return true;
}

bool TChewingPatternView::VnScaleChanged(LPARAM) {
    // The channel scales are handed over when the graph is built, so a new scale needs a new
    // graph, not just a repaint.
    DropGraph();
    Invalidate(true);
    return true;
}

// ---- Commands ----------------------------------------------------------------------------

void TChewingPatternView::CmSaveAsImage() {
    SaveAsImage(MdiClientOf(Parent), this, GetViewName());
}

void TChewingPatternView::CmInvertAP() {
    // Invalidate only requests a paint, so the direction below is already switched when Show
    // builds the new graph and its areas. The direction changes even when there is no graph yet.
    if (Graph) {
        DropGraph();
        Invalidate(false);
    }
    AnteriorToLeft(!AnteriorToLeft());
}

void TChewingPatternView::CeInvertAP(OWL::TCommandEnabler& ce) {
    if (Graph) {
        ce.SetCheck(AnteriorToLeft() ? OWL::TCommandEnabler::Unchecked
                                     : OWL::TCommandEnabler::Checked);
    }
}

void TChewingPatternView::CeGraph(OWL::TCommandEnabler& ce) {
    ce.Enable(HasPattern());
}

void TChewingPatternView::CmScale() {
    NumberStruct buffer;
    // The edit holds 5 characters: a longer text loses its tail.
    const std::string current = Printf("%g", ScaleFactor).substr(0, sizeof buffer.text - 1);
    std::memcpy(buffer.text, current.c_str(), current.size() + 1);
    std::string prompt = clychwvw::Module().LoadString(IDS_ACP_SCALE_PROMPT);
    // The dialog takes a writable character pointer, so the prompt is copied into a buffer of its
    // own, with the terminator added by hand.
    std::vector<char> caption(prompt.begin(), prompt.end());
    caption.push_back('\0');
    TFloatDialog dialog(this, kNumberDialog, caption.data(), 0.5f, 10.0f, &buffer);
    dialog.SetModule(&clychwvw::Module());
    if (dialog.Execute() != IDOK) {
        return;
    }
    // The value is checked again after the dialog: text that is not a number becomes 0 and is
    // rejected by the lower limit.
    const double value = std::atof(buffer.text);
    if (!std::isfinite(value) || value < 0.5 || value > 10.0) {
        return;
    }
    ScaleFactor = value;
    // Stored with two decimals, while this view goes on with the full value: 1.256 stays in use
    // here, but a view opened later reads 1.26.
    WriteSetting(ScaleKey(), Printf("%4.2f", ScaleFactor));
    DropGraph();
    Invalidate(false);
}

void TChewingPatternView::CmUnits() {
    NumberStruct buffer;
    const std::string current = std::to_string(Units).substr(0, sizeof buffer.text - 1);
    std::memcpy(buffer.text, current.c_str(), current.size() + 1);
    std::string prompt = clychwvw::Module().LoadString(IDS_ACP_UNITS_PROMPT);
    std::vector<char> caption(prompt.begin(), prompt.end());
    caption.push_back('\0');
    TIntegerDialog dialog(this, kNumberDialog, caption.data(), 2, 10, &buffer);
    dialog.SetModule(&clychwvw::Module());
    if (dialog.Execute() != IDOK) {
        return;
    }
    const long value = std::atol(buffer.text);
    // Text without a number gives 0 and is dropped here, so Units and the stored setting change
    // only for 2 to 10.
    if (value < 2 || value > 10) {
        return;
    }
    Units = static_cast<int>(value);
    WriteSetting(UnitsKey(), std::to_string(Units));
    DropGraph();
    Invalidate(false);
}

void TChewingPatternView::CmRedrawNormal() {
    // The flag only marks the request; the next Show that draws to the window uses it and clears
    // it.
    SlowRedraw = true;
    Invalidate(true);
}

void TChewingPatternView::CmToggleSDs() {
    if (!Graph) {
        return;
    }
    // Steps through 0, 1, 2, 3 and back to 0. The existing graph takes the new mode directly, so
    // no rebuild is needed.
    SDMode = (SDMode + 1) % 4;
    Graph->SetSDMode(SDMode);
    Invalidate(true);
}

void TChewingPatternView::CmScaleUp() {
    // A step that would pass 10 is refused, not shortened: 9.5 goes to 10, but 9.75 stays. Unlike
    // CmScale, the arrows do not store the factor for later views.
    const double factor = ScaleFactor + 0.5;
    if (factor > 10.0) {
        return;
    }
    ScaleFactor = factor;
    DropGraph();
    Invalidate(false);
}

void TChewingPatternView::CmScaleDown() {
    const double factor = ScaleFactor - 0.5;
    // The arrows stop at 1.0 although CmScale accepts 0.5. A factor of 1.25 stays, since the step
    // would give 0.75.
    if (factor < 1.0) {
        return;
    }
    ScaleFactor = factor;
    DropGraph();
    Invalidate(false);
}

void TChewingPatternView::CmCopy() {
    if (!HasPattern()) {
        return;
    }
    Hourglass(true);
    CopyViewToClipboard(GetHandle(), this, 0, 0);
    Hourglass(false);
}

// Returns one row of the table as tab-separated text, or an empty text when there is no pattern,
// no curve or an unknown identifier. The labels are separated by line breaks instead, so they fill
// a column beside the rows, and they need no pattern.
std::string TChewingPatternView::CopyText(UINT id) const {
    if (id == CM_ACP_COPYLABELS) {
        return "Vertical AVE\nVertical SD\nA/P AVE\nA/P SD\nLateral AVE\nLateral SD\nTime AVE\n"
               "Time SD\nVelocity AVE\nVelocity SD";
    }
    if (!Doc->HasACP()) {
        return {};
    }
    const TNumericArray* tcp = nullptr;
    const TCycleStats* curve = nullptr;
    bool deviation = false;
    bool framed = true; // the position rows start and end at the terminal position
    switch (id) {
    case CM_ACP_COPYVERTICALAVE:
    case CM_ACP_COPYVERTICALSD:
        tcp = Doc->TCPVertical();
        curve = Doc->ACPVertical();
        deviation = id == CM_ACP_COPYVERTICALSD;
        break;
    case CM_ACP_COPYAPAVE:
    case CM_ACP_COPYAPSD:
        tcp = Doc->TCPAntPost();
        curve = Doc->ACPAntPost();
        deviation = id == CM_ACP_COPYAPSD;
        break;
    case CM_ACP_COPYLATERALAVE:
    case CM_ACP_COPYLATERALSD:
        tcp = Doc->TCPLateral();
        curve = Doc->ACPLateral();
        deviation = id == CM_ACP_COPYLATERALSD;
        break;
    case CM_ACP_COPYTIMEAVE:
    case CM_ACP_COPYTIMESD:
        curve = Doc->ACPTime();
        deviation = id == CM_ACP_COPYTIMESD;
        framed = false;
        break;
    case CM_ACP_COPYVELOCITYAVE:
    case CM_ACP_COPYVELOCITYSD:
        curve = Doc->ACPVelocity();
        deviation = id == CM_ACP_COPYVELOCITYSD;
        framed = false;
        break;
    default:
        return {};
    }
    if (!curve) {
        return {};
    }
    auto value = [&](int i) { return deviation ? curve->SD(i) : curve->Mean(i); };
    std::string text;
    if (framed) {
        // The terminal position contributes its mean to an average row and its standard deviation
        // to an SD row; without one, 0 is used.
        const double end = tcp ? (deviation ? tcp->StandardDeviation() : tcp->Mean()) : 0.0;
        // A position row has two more values than the curve has points. With points -3.2 and -10.5
        // and an end value of 0.1, the row reads 0.1, -3.2, -10.5, 0.1.
        text = Printf("%4.1lf\t", end);
        for (int i = 0; i < curve->NumberOfPoints(); ++i) {
            text += Printf("%4.1lf", value(i)) + "\t";
        }
        text += Printf("%4.1lf", end);
        return text;
    }
    // Time and velocity have no end values, so tabs stand only between points, and a curve without
    // points gives an empty text, which CmCopyData does not copy.
    for (int i = 0; i < curve->NumberOfPoints(); ++i) {
        if (i > 0) {
            text += "\t";
        }
        text += Printf("%4.1lf", value(i));
    }
    return text;
}

void TChewingPatternView::CmCopyData(UINT id) {
    const std::string text = CopyText(id);
    // Nothing to copy leaves the clipboard as it was.
    if (text.empty()) {
        return;
    }
    clydocvw::CopyTextToClipboard(*this, text);
}
