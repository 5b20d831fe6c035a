/*
 * Shows a picture with up to kMaxIndicators level gauges on it, lets the user drag them, and keeps
 * places and thresholds in the registry. Places are stored as fractions of the picture;
 * SetupAnimation turns them into pixel squares and gives each gauge a copy of the picture below
 * it, so a change of size, thresholds or shown pairs calls for a rebuild. UpdateDisplay remembers
 * the levels it draws, and Paint draws them again from there. Mode decides whether Paint shows
 * gauges or movable outlines. Squares, SquareIndices and Indicators run in step over the shown
 * gauges, while Locations and Labels count hidden ones too.
 */
#include "views/emg/ActivityWindow.h"

#include "views/emg/ActivityDialogs.h"
#include "views/emg/ActivityIndicators.h"
#include "views/emg/EMGSummaryResources.h"
#include "views/emg/EMGViewModule.h"

#include "docview/GraphSymbol.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace clyemgvw;

namespace {

const char* const kThresholdNames[6] = {"Resting1",    "Resting2",    "Resting3",
                                         "Functional1", "Functional2", "Functional3"};

// Default places, as fractions of a 566 x 332 picture: the first four pairs
// are the left and right sides of one muscle each.
constexpr float kDefaultLocations[8][2] = {
    {395.0f / 566, 72.0f / 332},  {125.0f / 566, 72.0f / 332},  {423.0f / 566, 145.0f / 332},
    {95.0f / 566, 145.0f / 332},  {380.0f / 566, 238.0f / 332}, {139.0f / 566, 238.0f / 332},
    {448.0f / 566, 216.0f / 332}, {69.0f / 566, 216.0f / 332}};

std::string ActivityKey() { return RegistryRootKey + "\\EMG\\Activity"; }

// Creates the key if it does not exist yet, so a first run finds an empty key and the defaults
// stay. The caller closes the key; null means it could not be opened.
HKEY OpenActivityKey() {
    HKEY key = nullptr;
    if (RegCreateKeyEx(RegistryRoot, ActivityKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// A text value as a decimal number; `value` keeps its default when missing.
void ReadNumber(HKEY key, const char* name, float& value) {
    // The array is zeroed and one byte longer than the size offered, so the text ends in a zero
    // even if the stored value has none. A value of more than 20 bytes makes the query fail and
    // the default stays.
    char text[21] = {};
    DWORD size = 20;
    DWORD type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
        return;
    value = static_cast<float>(std::atof(text));
}

void WriteText(HKEY key, const char* name, const char* text) {
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)));
}

} // namespace

// Starts with the points in the centre; the window's constructor replaces them with the default
// places.
IndicatorLocations::IndicatorLocations() {
    for (auto& point : Points)
        point = {0.5f, 0.5f};
}

const OWL::TResponseTable<TActivityWindow> TActivityWindow::ResponseTable{
    {&TDIBWindow::ResponseTable},
    {
        OWL::OnCommand(CM_ACTIVITYTHRESHOLDS, &TActivityWindow::CmThresholds),
        OWL::OnCommand(CM_MUSCLES, &TActivityWindow::CmMuscles),
        OWL::OnCommand(CM_MOVEINDICATORS, &TActivityWindow::CmMoveIndicators),
        OWL::OnCommandEnable(CM_MOVEINDICATORS, &TActivityWindow::CeMoveIndicators),
    }};

TActivityWindow::TActivityWindow(OWL::TWindow* parent, const char* title, const char* pictureFile)
    : TDIBWindow(parent, title, pictureFile) {
    // The defaults must be set before ReadSettings, which overwrites just the values that the
    // registry holds.
    for (int i = 0; i < kMaxIndicators; ++i)
        Locations.Set(i, kDefaultLocations[i][0], kDefaultLocations[i][1]);
    ReadSettings();
    // The picture's natural size serves until the first EvSize brings the fitted one.
    if (HasBitmap())
        PictureSize = OWL::TSize(Dib->DIBWidth(), Dib->DIBHeight());
}

TActivityWindow::~TActivityWindow() {
    // Dragged places reach the registry here and not at the drop, so of two open windows the one
    // closed last decides what is stored.
    WriteLocations();
    Indicators.clear();
}

void TActivityWindow::ReadSettings() {
    HKEY key = OpenActivityKey();
    if (!key)
        return;
    for (int i = 0; i < 6; ++i)
        ReadNumber(key, kThresholdNames[i], Thresholds[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kMaxIndicators; ++i) {
        // Each coordinate starts from its present value, so a missing X or Y keeps its default
        // without affecting the other. The names count from 1: index 0 is Indicator1X and
        // Indicator1Y.
        float x = Locations.X(i);
        float y = Locations.Y(i);
        char name[20];
        std::snprintf(name, sizeof name, "Indicator%dX", i + 1);
        ReadNumber(key, name, x);
        std::snprintf(name, sizeof name, "Indicator%dY", i + 1);
        ReadNumber(key, name, y);
        Locations.Set(i, x, y);
    }
    RegCloseKey(key);
}

void TActivityWindow::WriteLocations() {
    HKEY key = OpenActivityKey();
    if (!key)
        return;
    for (int i = 0; i < kMaxIndicators; ++i) {
        char name[20];
        char text[32];
        std::snprintf(name, sizeof name, "Indicator%dX", i + 1);
        std::snprintf(text, sizeof text, "%f", static_cast<double>(Locations.X(i)));
        WriteText(key, name, text);
        std::snprintf(name, sizeof name, "Indicator%dY", i + 1);
        std::snprintf(text, sizeof text, "%f", static_cast<double>(Locations.Y(i)));
        WriteText(key, name, text);
    }
    RegCloseKey(key);
}

// Stores the texts as typed in the dialog, not the converted numbers. The length limit covers a
// text that fills its six bytes without a closing zero.
void TActivityWindow::WriteThresholds(const char (*texts)[6]) {
    HKEY key = OpenActivityKey();
    if (!key)
        return;
    for (int i = 0; i < 6; ++i) {
        const std::string text(texts[i], strnlen(texts[i], 6));
        WriteText(key, kThresholdNames[i], text.c_str());
    }
    RegCloseKey(key);
}

void TActivityWindow::SetupWindow() { TDIBWindow::SetupWindow(); }

// Without a picture there is nothing to place gauges on, so creation is reported as failed.
bool TActivityWindow::CreationOK() { return HasBitmap(); }

void TActivityWindow::AddIndicator(clyemgvw::TIndicator* indicator) { Indicators.emplace_back(indicator); }

void TActivityWindow::RenderPicture(OWL::TDC& dc) const {
    if (!HasBitmap())
        return;
    const RECT dest{0, 0, PictureSize.cx, PictureSize.cy};
    const RECT src{0, 0, Dib->DIBWidth(), Dib->DIBHeight()};
    Dib->DIBPaint(dc, &dest, &src, Palette);
}

// Cuts the square out of an already rendered picture, pixel for pixel. The caller owns the
// returned bitmap, which here goes on to an indicator that deletes it; null means that no bitmap
// could be made.
HBITMAP TActivityWindow::TakeBackground(OWL::TDC& picture, const OWL::TRect& square) const {
    HBITMAP background = nullptr;
    {
        OWL::TScreenDC screen;
        background = ::CreateCompatibleBitmap(screen, square.Width(), square.Height());
    }
    if (!background)
        return nullptr;
    // NoAutoDelete keeps the wrapper from deleting the handle when it goes out of scope, as the
    // handle is the result.
    OWL::TBitmap bitmap(background, OWL::NoAutoDelete);
    OWL::TMemoryDC copy;
    copy.SelectObject(bitmap);
    copy.SetStretchBltMode(COLORONCOLOR);
    copy.BitBlt(0, 0, square.Width(), square.Height(), picture, square.left, square.top, SRCCOPY);
    // The bitmap has to leave this DC before the indicator can select it into one of its own.
    copy.RestoreBitmap();
    return background;
}

// A tenth of the picture's width or height, whichever is larger: 566 x 332 gives max(56, 33) = 56.
int TActivityWindow::IndicatorSide() const { return std::max(PictureSize.cx / 10, PictureSize.cy / 10); }

OWL::TRect TActivityWindow::IndicatorSquare(int i) const {
    const int w = PictureSize.cx;
    const int h = PictureSize.cy;
    const int s = IndicatorSide();
    int left = std::max(static_cast<int>(Locations.X(i) * static_cast<float>(w)), 0);
    int top = std::max(static_cast<int>(Locations.Y(i) * static_cast<float>(h)), 0);
    if (left + s >= w)
        left = w - s - 1;
    if (top + s >= h)
        top = h - s - 1;
    return OWL::TRect(left, top, left + s, top + s);
}

// Builds the gauges anew for the given channels. The labels are kept as pointers, not copied, so
// their strings must live as long as the window may use them.
void TActivityWindow::SetupAnimation(int count, bool resting, const char** labels, int maxLevel) {
    Count = std::clamp(count, 0, static_cast<int>(kMaxIndicators));
    Resting = resting;
    MaxLevel = maxLevel;
    Indicators.clear();
    Squares.clear();
    SquareIndices.clear();
    // The six thresholds lie in one array, resting first; the indicator copies three values from
    // this address.
    const float* thresholds = Resting ? &Thresholds[0] : &Thresholds[3];
    // The picture off screen at its displayed size, for the backgrounds.
    HBITMAP rendering = nullptr;
    // Without a rendering the squares are still laid out but no indicators are made, so Indicators
    // can be shorter than Squares.
    if (HasBitmap() && PictureSize.cx > 0 && PictureSize.cy > 0) {
        OWL::TScreenDC screen;
        rendering = ::CreateCompatibleBitmap(screen, PictureSize.cx, PictureSize.cy);
    }
    OWL::TMemoryDC picture;
    std::unique_ptr<OWL::TBitmap> renderingBitmap;
    if (rendering) {
        // The wrapper does not own the handle, so the bitmap is deleted by hand at the end.
        renderingBitmap = std::make_unique<OWL::TBitmap>(rendering, OWL::NoAutoDelete);
        picture.SelectObject(*renderingBitmap);
        RenderPicture(picture);
    }
    for (int i = 0; i < Count; ++i) {
        const char* label = labels ? labels[i] : nullptr;
        Labels[static_cast<std::size_t>(i)] = label;
        Positions[static_cast<std::size_t>(i)] =
            OWL::TPoint(static_cast<int>(Locations.X(i) * static_cast<float>(PictureSize.cx)),
                        static_cast<int>(Locations.Y(i) * static_cast<float>(PictureSize.cy)));
        // Two neighbouring indices share one switch: 0 and 1 belong to pair 0, 2 and 3 to pair 1.
        // A hidden pair adds nothing to the lists.
        if (!Pairs[static_cast<std::size_t>(i / 2)])
            continue;
        const OWL::TRect square = IndicatorSquare(i);
        Squares.push_back(square);
        // Maps a place in the shown list back to its index: with pair 0 hidden, the first entry
        // here is 2.
        SquareIndices.push_back(i);
        if (rendering) {
            // TIndicator expects width and height in the last two fields, unlike the square's
            // right and bottom edges.
            const RECT bounds{square.left, square.top, square.Width(), square.Height()};
            AddIndicator(new clyemgvw::TZQVIndicator(bounds, TakeBackground(picture, square), Palette,
                                                     static_cast<float>(maxLevel), label ? label : "",
                                                     thresholds));
        }
    }
    if (rendering) {
        // The order matters: GDI does not delete a bitmap that is still selected into a DC.
        picture.RestoreBitmap();
        renderingBitmap.reset();
        ::DeleteObject(rendering);
    }
}

// Labels is handed in as the source of itself, so the loop in SetupAnimation writes each used
// pointer back unchanged.
void TActivityWindow::Rebuild() { SetupAnimation(Count, Resting, Labels.data(), MaxLevel); }

void TActivityWindow::SetMode(EMGMode mode) {
    Mode = mode;
    Invalidate(false);
}

// Draws the levels on dc, or on the window's client area when dc is null. The array needs a value
// for each shown indicator, as far as LastLevels has room.
void TActivityWindow::UpdateDisplay(float* levels, OWL::TDC* dc) {
    // A call that arrives while the user is positioning ends that mode, even with null levels; the
    // rebuild takes the gauges' places from Locations.
    if (Mode == EMGModePositioning) {
        Rebuild();
        SetMode(EMGModeDisplay);
    }
    // Outside display mode nothing is drawn unless the caller brings its own DC.
    if (!dc && Mode != EMGModeDisplay)
        return;
    if (!levels)
        return;
    std::unique_ptr<OWL::TClientDC> own;
    if (!dc) {
        if (!GetHandle())
            return;
        own = std::make_unique<OWL::TClientDC>(GetHandle());
        dc = own.get();
    }
    for (std::size_t k = 0; k < Indicators.size() && k < LastLevels.size(); ++k) {
        const float level = levels[k];
        // Kept for Paint, which passes LastLevels itself as levels; the assignment then changes
        // nothing.
        LastLevels[k] = level;
        Indicators[k]->Draw(*dc, level);
    }
}

void TActivityWindow::DrawOutline(OWL::TDC& dc, const OWL::TRect& square) {
    // A dotted outline that a second drawing removes again.
    const int oldRop = dc.SetROP2(R2_XORPEN);
    // White in XOR mode inverts what lies below: a channel value of 200 becomes 55, and a second
    // pass makes it 200 again. Both users of this method set a transparent background mode first,
    // so the gaps between the dots stay untouched.
    OWL::TPen pen(OWL::TColor(255, 255, 255), 1, PS_DOT);
    dc.SelectObject(pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(square);
    dc.RestorePen();
    dc.RestoreBrush();
    dc.SetROP2(oldRop);
}

// Renders the picture off screen at its displayed size and lets StretchBlt scale it to the page.
// Source and destination have the same logical size, so the enlargement comes from the printer
// DC's own mapping.
void TActivityWindow::PrintPicture(OWL::TDC& dc) const {
    if (PictureSize.cx <= 0 || PictureSize.cy <= 0)
        return;
    HBITMAP rendering = nullptr;
    {
        OWL::TScreenDC screen;
        rendering = ::CreateCompatibleBitmap(screen, PictureSize.cx, PictureSize.cy);
    }
    if (!rendering)
        return;
    {
        OWL::TBitmap bitmap(rendering, OWL::NoAutoDelete);
        OWL::TMemoryDC picture;
        picture.SelectObject(bitmap);
        RenderPicture(picture);
        dc.StretchBlt(0, 0, PictureSize.cx, PictureSize.cy, picture, 0, 0, PictureSize.cx,
                      PictureSize.cy, SRCCOPY);
        // Wrapper and memory DC end with this block, before the handle is deleted.
        picture.RestoreBitmap();
    }
    ::DeleteObject(rendering);
}

void TActivityWindow::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
    if (!HasBitmap())
        return;
    if (IsPrinterDC(dc))
        PrintPicture(dc);
    else
        TDIBWindow::Paint(dc, erase, rect);
    if (Mode == EMGModePositioning) {
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        const OWL::TColor oldColour = dc.SetTextColor(OWL::TColor(0, 255, 0));
        // SquareIndices finds the label, because k counts shown squares and Labels counts hidden
        // ones too.
        for (std::size_t k = 0; k < Squares.size(); ++k) {
            DrawOutline(dc, Squares[k]);
            const char* label = Labels[static_cast<std::size_t>(SquareIndices[k])];
            if (label)
                dc.TextOut(Squares[k].left, Squares[k].top, label);
        }
        dc.SetTextColor(oldColour);
        dc.SetBkMode(oldMode);
    } else if (Mode == EMGModeDisplay) {
        // Passing the DC lets the gauges go to the same target as the picture, a printed page
        // included.
        UpdateDisplay(LastLevels.data(), &dc);
    }
}

void TActivityWindow::EvSize(UINT sizeType, const OWL::TSize& size) {
    // The base class must run first, as its Fitted is the new picture size read below.
    TDIBWindow::EvSize(sizeType, size);
    if (HasBitmap())
        PictureSize = Fitted;
    // Squares and backgrounds are in pixels of the old size. Count is 0 until SetupAnimation has
    // run, when there is nothing to rebuild.
    if (Count > 0)
        Rebuild();
}

// Starts a drag in positioning mode. Where squares overlap, the first one in the list that
// contains the point is taken.
void TActivityWindow::EvLButtonDown(UINT, const OWL::TPoint& point) {
    if (Mode != EMGModePositioning)
        return;
    for (std::size_t k = 0; k < Squares.size(); ++k) {
        OWL::TRect& square = Squares[k];
        if (point.x >= square.left && point.x < square.right && point.y >= square.top && point.y < square.bottom) {
            Dragging = true;
            DragIndex = static_cast<int>(k);
            const int w = square.Width();
            const int h = square.Height();
            // The square jumps so that its centre lies under the pointer: with a side of 56, a
            // press at (200, 100) puts its corner at (172, 72). EvMouseMove keeps the same
            // centring.
            DragAnchor = OWL::TPoint(point.x - w / 2, point.y - h / 2);
            square = OWL::TRect(DragAnchor.x, DragAnchor.y, DragAnchor.x + w, DragAnchor.y + h);
            // DragDC exists only after this call, and stays null if the window has no handle.
            BeginDrag();
            if (DragDC)
                DrawOutline(*DragDC, square);
            return;
        }
    }
}

void TActivityWindow::EvMouseMove(UINT, const OWL::TPoint& point) {
    if (!Dragging || DragIndex < 0)
        return;
    OWL::TRect& square = Squares[static_cast<std::size_t>(DragIndex)];
    const int w = square.Width();
    const int h = square.Height();
    const OWL::TRect client = GetClientRect();
    // A position that would push the square over the client area is ignored, so it waits at its
    // last valid place. With a side of 56 and a client width of 566, x may run from 28 to 537.
    if (point.x + w / 2 >= client.right || point.y + h / 2 >= client.bottom || point.x < w / 2 || point.y < h / 2)
        return;
    // The old outline must be drawn again before square changes, since XOR removes it only at
    // exactly the same place.
    if (DragDC)
        DrawOutline(*DragDC, square);
    square = OWL::TRect(point.x - w / 2, point.y - h / 2, point.x - w / 2 + w, point.y - h / 2 + h);
    if (DragDC)
        DrawOutline(*DragDC, square);
}

// Ends the drag: the indicator moves with a freshly cut background, then the place is stored as
// fractions for later rebuilds.
void TActivityWindow::EvLButtonUp(UINT, const OWL::TPoint&) {
    if (!Dragging || DragIndex < 0)
        return;
    const OWL::TRect square = Squares[static_cast<std::size_t>(DragIndex)];
    // This is an index into Locations, not a text: the dragged square's position in the list would
    // name the wrong place whenever an earlier pair is hidden.
    const int label = SquareIndices[static_cast<std::size_t>(DragIndex)];
    // The indicator takes the picture under its new place.
    if (static_cast<std::size_t>(DragIndex) < Indicators.size() && HasBitmap()) {
        OWL::TScreenDC screen;
        HBITMAP rendering = ::CreateCompatibleBitmap(screen, PictureSize.cx, PictureSize.cy);
        if (rendering) {
            {
                OWL::TBitmap bitmap(rendering, OWL::NoAutoDelete);
                OWL::TMemoryDC picture;
                picture.SelectObject(bitmap);
                RenderPicture(picture);
                const RECT bounds{square.left, square.top, square.Width(), square.Height()};
                // Move frees the indicator's old background and takes over the new one.
                Indicators[static_cast<std::size_t>(DragIndex)]->Move(bounds, TakeBackground(picture, square));
                picture.RestoreBitmap();
            }
            ::DeleteObject(rendering);
        }
    }
    Dragging = false;
    EndDrag();
    // The reverse of the step in IndicatorSquare: a left edge of 283 in a picture 566 wide is
    // stored as 0.5, which survives a change of size. The check guards the division.
    if (PictureSize.cx > 0 && PictureSize.cy > 0)
        Locations.Set(label, static_cast<float>(square.left) / static_cast<float>(PictureSize.cx),
                      static_cast<float>(square.top) / static_cast<float>(PictureSize.cy));
    DragIndex = -1;
    Invalidate(false);
}

// Prepares one DC that serves the whole drag, with the XOR settings the outlines need. The capture
// brings mouse moves and the release here even when the pointer is outside the window.
void TActivityWindow::BeginDrag() {
    DragDC.reset();
    if (!GetHandle())
        return;
    DragDC = std::make_unique<OWL::TClientDC>(GetHandle());
    DragDC->SetTextColor(OWL::TColor(255, 255, 255));
    DragDC->SetBkMode(TRANSPARENT);
    DragDC->SetROP2(R2_XORPEN);
    SetCapture();
}

void TActivityWindow::EndDrag() {
    // The capture was taken only if a DC was made, so both are given up together.
    if (DragDC) {
        ReleaseCapture();
        DragDC.reset();
    }
}

void TActivityWindow::Destroy(int returnValue) {
    // An unfinished drag is dropped while the window still exists, because its DC and the mouse
    // capture belong to that window; the place is not stored.
    if (Dragging) {
        Dragging = false;
        EndDrag();
    }
    TDIBWindow::Destroy(returnValue);
}

void TActivityWindow::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (key == VK_ESCAPE) {
        // No rebuild is needed, as each drop has already moved its indicator.
        SetMode(EMGModeDisplay);
        return;
    }
    TDIBWindow::EvKeyDown(key, repeatCount, flags);
}

void TActivityWindow::EvGetMinMaxInfo(MINMAXINFO& info) {
    TDIBWindow::EvGetMinMaxInfo(info);
    if (!HasBitmap())
        return;
    // The outer size is the picture plus a frame on both sides, and the caption in height. With a
    // frame of 4 and a caption of 19, a 566 x 332 picture gives 574 x 359. Equal minimum and
    // maximum sizes stop the user from resizing the frame by its border.
    const int w = Dib->DIBWidth() + 2 * ::GetSystemMetrics(SM_CXFRAME);
    const int h = Dib->DIBHeight() + 2 * ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION);
    info.ptMaxSize = {w, h};
    info.ptMinTrackSize = {w, h};
    info.ptMaxTrackSize = {w, h};
}

void TActivityWindow::CmThresholds() {
    ActivityThresholdBuffer buffer;
    // Six bytes hold a number up to 999.9 with its closing zero; 500.0 takes five characters, and
    // 2.0 is padded to " 2.0".
    for (int i = 0; i < 6; ++i)
        std::snprintf(buffer.Texts[i], sizeof buffer.Texts[i], "%4.1f",
                      static_cast<double>(Thresholds[static_cast<std::size_t>(i)]));
    TActivityEMGThresholdDialog dialog(this, &buffer, kActivityThresholdDialog, &clyemgvw::Module());
    // Until OK the edits live in the buffer alone, so cancelling leaves the thresholds as they
    // were.
    if (dialog.Execute() != IDOK)
        return;
    for (int i = 0; i < 6; ++i)
        Thresholds[static_cast<std::size_t>(i)] =
            static_cast<float>(std::atof(std::string(buffer.Texts[i], strnlen(buffer.Texts[i], 6)).c_str()));
    WriteThresholds(buffer.Texts);
    // The indicators hold copies of the old thresholds and must be made again.
    Rebuild();
}

void TActivityWindow::CmMuscles() {
    ActivityChannelBuffer buffer;
    for (int k = 0; k < 4; ++k) {
        buffer.Checks[k] = Pairs[static_cast<std::size_t>(k)] ? 1 : 0;
        // Pairs without channels keep an empty text, which leaves their boxes disabled in the
        // dialog: with Count 4, pairs 0 and 1 get a text. Pair 0 gets one even when Count is 0.
        if (k == 0 || Count > 2 * k) {
            const char* first = Labels[static_cast<std::size_t>(2 * k)];
            const char* second = Labels[static_cast<std::size_t>(2 * k + 1)];
            // The two labels are joined by a backslash and cut to 21 characters; a missing label
            // counts as empty.
            std::snprintf(buffer.Texts[k], sizeof buffer.Texts[k], "%s\\%s", first ? first : "",
                          second ? second : "");
        }
    }
    const std::string caption = clyemgvw::Module().LoadString(IDS_ACTIVITY_DISPLAY);
    TEMGChannelDialog dialog(this, &buffer, caption.c_str(), kChannelDialog, &clyemgvw::Module());
    if (dialog.Execute() != IDOK)
        return;
    for (int k = 0; k < 4; ++k)
        Pairs[static_cast<std::size_t>(k)] = buffer.Checks[k] == 1;
    Rebuild();
    // The picture is painted again with erasing, so that gauges of a pair just switched off
    // disappear.
    Invalidate(true);
}

void TActivityWindow::CmMoveIndicators() { SetMode(EMGModePositioning); }

void TActivityWindow::CeMoveIndicators(OWL::TCommandEnabler& ce) { ce.Enable(Mode != EMGModePositioning); }
