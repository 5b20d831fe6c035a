/*
 * Draws an owner-drawn button in response to the owner-draw notifications: each one picks an image
 * from the state bits, and the drawing paints it through its mask or copies it whole. A missing
 * pressed or focused image falls back to the normal one together with the normal mask. The colour
 * behind masked images comes from one process-wide callback, kept under a mutex and asked anew at
 * each masked draw, so a changed setting shows at the next repaint.
 */
#include "image/BitmapButton.h"

#include "platform/owl/DC.h"

#include <mutex>
#include <utility>

namespace clydib {
namespace {
std::mutex sourceMutex;
BackgroundColorSource& Source() {
    // Built at first use, so a source can be installed while other static objects are still being
    // set up.
    static BackgroundColorSource source;
    return source;
}
} // namespace

BackgroundColorSource SetButtonBackgroundSource(BackgroundColorSource source) {
    std::lock_guard<std::mutex> lock(sourceMutex);
    return std::exchange(Source(), std::move(source));
}

OWL::TColor ButtonBackgroundColor() {
    // The callback is copied under the lock and called after it is released. A source that itself
    // calls SetButtonBackgroundSource therefore cannot deadlock, and one replaced meanwhile stays
    // alive until this call ends.
    BackgroundColorSource source;
    {
        std::lock_guard<std::mutex> lock(sourceMutex);
        source = Source();
    }
    return source ? source() : OWL::TColor(0, 0, 0);
}
} // namespace clydib

namespace {
// Where the mask is set the image is copied (SRCCOPY), elsewhere the brush
// paints (PATCOPY).
constexpr DWORD kMaskedCopy = 0xF0CC0020;
} // namespace

const OWL::TResponseTable<TBitmapButton> TBitmapButton::ResponseTable{
    {&OWL::TControl::ResponseTable}, {}};

TBitmapButton::TBitmapButton(OWL::TWindow* parent, int resId, OWL::TBitmap* normal,
                             OWL::TBitmap* pressed, OWL::TBitmap* focused, OWL::TBitmap* normalMask,
                             OWL::TBitmap* pressedMask, OWL::TBitmap* focusedMask)
    : OWL::TControl(parent, resId), Normal(normal), Pressed(pressed), Focused(focused),
      NormalMask(normalMask), PressedMask(pressedMask), FocusedMask(focusedMask) {
    SetButtonStyle();
}

TBitmapButton::TBitmapButton(OWL::TWindow* parent, int id, OWL::TBitmap* normal,
                             OWL::TBitmap* pressed, OWL::TBitmap* focused, OWL::TBitmap* normalMask,
                             OWL::TBitmap* pressedMask, OWL::TBitmap* focusedMask, int x, int y,
                             int w, int h, OWL::TModule* module)
    : OWL::TControl(parent, id, "", x, y, w, h, module), Normal(normal), Pressed(pressed),
      Focused(focused), NormalMask(normalMask), PressedMask(pressedMask), FocusedMask(focusedMask) {
    SetButtonStyle();
}

TBitmapButton::~TBitmapButton() {
    delete Normal;
    delete Pressed;
    delete Focused;
    delete NormalMask;
    delete PressedMask;
    delete FocusedMask;
}

// Setting the style twice gives the same result, so both the constructors and Create can call it.
// It must run before the base Create, which makes the window from Attr.Style.
void TBitmapButton::SetButtonStyle() {
    Attr.Style = (Attr.Style & ~(WS_TABSTOP | WS_GROUP)) | BS_OWNERDRAW;
    DisableTransfer();
}

bool TBitmapButton::Create() {
    SetButtonStyle();
    return OWL::TControl::Create();
}

void TBitmapButton::MeasureItem(MEASUREITEMSTRUCT& measureInfo) {
    // Without a normal image the sizes in measureInfo stay as they came in.
    if (Normal) {
        measureInfo.itemWidth = static_cast<UINT>(Normal->Width());
        measureInfo.itemHeight = static_cast<UINT>(Normal->Height());
    }
}

void TBitmapButton::ODADrawEntire(DRAWITEMSTRUCT& drawInfo) {
    DrawNormal(drawInfo);
}

void TBitmapButton::ODAFocus(DRAWITEMSTRUCT& drawInfo) {
    if (drawInfo.itemState & ODS_FOCUS) {
        DrawFocused(drawInfo);
    } else {
        DrawNormal(drawInfo);
    }
}

void TBitmapButton::ODASelect(DRAWITEMSTRUCT& drawInfo) {
    if (drawInfo.itemState & ODS_SELECTED) {
        DrawPressed(drawInfo);
    } else {
        // On release the button still has the focus from the click, hence the focused image.
        DrawFocused(drawInfo);
    }
}

void TBitmapButton::DrawNormal(DRAWITEMSTRUCT& drawInfo) {
    DrawBitmap(drawInfo, Normal, NormalMask);
}

void TBitmapButton::DrawFocused(DRAWITEMSTRUCT& drawInfo) {
    if (Focused) {
        DrawBitmap(drawInfo, Focused, FocusedMask);
    } else {
        DrawBitmap(drawInfo, Normal, NormalMask);
    }
}

void TBitmapButton::DrawPressed(DRAWITEMSTRUCT& drawInfo) {
    if (Pressed) {
        DrawBitmap(drawInfo, Pressed, PressedMask);
    } else {
        DrawBitmap(drawInfo, Normal, NormalMask);
    }
}

void TBitmapButton::DrawBitmap(DRAWITEMSTRUCT& drawInfo, OWL::TBitmap* image, OWL::TBitmap* mask) {
    if (!image || !drawInfo.hDC) {
        return;
    }
    OWL::TDC dc(drawInfo.hDC);
    OWL::TMemoryDC memory(dc);
    memory.SelectObject(*image);
    // The rectangle takes its size from the image, so the image is never stretched to the item.
    const OWL::TRect dest(OWL::TPoint(drawInfo.rcItem.left, drawInfo.rcItem.top), image->Size());
    if (mask) {
        OWL::TBrush background(clydib::ButtonBackgroundColor());
        dc.SelectObject(background);
        dc.MaskBlt(dest, memory, OWL::TPoint(0, 0), *mask, OWL::TPoint(0, 0), kMaskedCopy);
        // The brush must leave the DC before it is destroyed at the end of this block.
        dc.RestoreBrush();
    } else {
        dc.BitBlt(dest, memory, OWL::TPoint(0, 0), SRCCOPY);
    }
    // GDI allows a bitmap in only one DC at a time, so it is released for the next draw.
    memory.RestoreBitmap();
}

void TBitmapButton::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (key == VK_TAB || key == VK_SPACE) {
        DefaultProcessing();
        return;
    }
    if (OWL::TWindow* parent = GetParentO()) {
        // Repeat count and flags are packed back into the low and high words of WM_KEYDOWN's
        // lParam.
        parent->SendMessage(WM_KEYDOWN, key,
                            MAKELPARAM(static_cast<WORD>(repeatCount), static_cast<WORD>(flags)));
    }
}
