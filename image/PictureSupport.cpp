/*
 * Does the size arithmetic, the drawing and the tag handling for both kinds of picture window.
 * FitFrameToPicture gets a size from ShrinkToArea and applies it to the frame, while the windows
 * call FitPicture from their size handlers to scale the picture to whatever client area results.
 * The functions keep no state. PictureTag does: its tag pointer stands for a hidden cursor and
 * perhaps a captured mouse, which Hide must undo exactly once.
 */
#include "image/PictureSupport.h"

#include "image/TagWindow.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/Menu.h"
#include "platform/win/GlobalMemory.h"

namespace clydib {

OWL::TSize FitPicture(const OWL::TSize& picture, const OWL::TSize& client, UINT sizeType) {
    OWL::TSize fitted = client;
    if (sizeType == SIZE_MINIMIZED) {
        return fitted;
    }
    // Single precision, as the drawing code always did; a zero client side
    // gives an infinite ratio and so a zero fitted side.
    const float rw = static_cast<float>(picture.cx) / static_cast<float>(client.cx);
    const float rh = static_cast<float>(picture.cy) / static_cast<float>(client.cy);
    // The larger ratio belongs to the side that limits the picture. That side keeps the client
    // size and the other is divided by the same ratio: 400x200 in 200x200 gives ratios 2 and 1,
    // hence 200x100.
    if (rw >= rh) {
        fitted.cy = static_cast<int>(static_cast<float>(picture.cy) / rw);
    } else {
        fitted.cx = static_cast<int>(static_cast<float>(picture.cx) / rh);
    }
    return fitted;
}

OWL::TSize ShrinkToArea(OWL::TSize picture, const OWL::TSize& area) {
    // Both sides shrink together, which keeps the aspect ratio but for rounding down. For 1000x800
    // in an area of 800x600 the width loop gives 750x600; the height still equals the area, so the
    // second loop gives 562x450.
    auto shrink = [&picture] {
        picture.cx = static_cast<int>(picture.cx * 0.75);
        picture.cy = static_cast<int>(picture.cy * 0.75);
    };
    // An area without extent would never be reached: leave the size alone.
    if (area.cx > 0) {
        while (picture.cx >= area.cx) {
            shrink();
        }
    }
    if (area.cy > 0) {
        while (picture.cy >= area.cy) {
            shrink();
        }
    }
    return picture;
}

void FitFrameToPicture(OWL::TWindow& frame, const OWL::TSize& picture) {
    OWL::TWindow* client = frame.GetParentO();
    // The frame's top-left corner in its parent's client coordinates.
    OWL::TPoint corner = frame.GetWindowRect().TopLeft();
    OWL::TSize area = picture;
    if (client) {
        client->ScreenToClient(corner);
        area = client->GetClientRect().Size();
    }
    const OWL::TSize shown = ShrinkToArea(picture, area);
    RECT outer{0, 0, shown.cx, shown.cy};
    // Grows the client size by the borders and caption that the frame's styles imply. The left and
    // top edges can become negative, so the outer size is the difference of the edges.
    AdjustWindowRectEx(&outer, frame.Attr.Style, FALSE, frame.Attr.ExStyle);
    // Size and place are set in two calls: this one ignores the position, the next ignores the
    // size and raises the frame at the corner noted above.
    frame.SetWindowPos(nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame.SetWindowPos(HWND_TOP, corner.x, corner.y, 0, 0, SWP_NOSIZE);
}

void CopyPictureRect(const fipWinImage& picture, OWL::TDC& dc, const OWL::TRect& dest,
                     const OWL::TRect& src, HPALETTE palette) {
    fipWinImage part;
    if (!picture.copySubImage(part, src.left, src.top, src.right, src.bottom)) {
        return;
    }
    // The handle holds a packed bitmap: header, colour table and pixels in one block. This
    // function owns it and frees it once the device bitmap has its own copy of the pixels.
    auto packed = static_cast<HGLOBAL>(part.copyToHandle());
    if (!packed) {
        return;
    }
    HBITMAP bitmap = nullptr;
    if (auto* header = static_cast<const char*>(GlobalLock(packed))) {
        const auto* info = reinterpret_cast<const BITMAPINFO*>(header);
        const std::size_t table =
            info->bmiHeader.biBitCount <= 8 ? std::size_t{1} << info->bmiHeader.biBitCount : 0;
        // A zero biClrUsed means a full table for up to 8 bits. An 8-bit picture then has 256
        // entries of 4 bytes, so with a 40-byte header its pixels start at 1064; a 24-bit one with
        // no table starts at 40.
        const std::size_t colours = info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : table;
        const char* bits = header + info->bmiHeader.biSize + colours * sizeof(RGBQUAD);
        bitmap = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
        GlobalUnlock(packed);
    }
    GlobalFree(packed);
    if (!bitmap) {
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    if (memory) {
        HBITMAP previous = SelectObject(memory, bitmap);
        HPALETTE previousMemory = nullptr;
        HPALETTE previousDest = nullptr;
        if (palette) {
            previousMemory = SelectPalette(memory, palette, FALSE);
            previousDest = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
        BitBlt(dc, dest.left, dest.top, dest.Width(), dest.Height(), memory, 0, 0, SRCCOPY);
        if (palette) {
            SelectPalette(memory, previousMemory, FALSE);
            SelectPalette(dc, previousDest, FALSE);
        }
        // The bitmap must be out of the memory context before it is deleted.
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    DeleteObject(bitmap);
}

void TrackFirstPopup(OWL::TWindow& owner, HMENU menu, const OWL::TPoint& clientPoint) {
    HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
    if (!popup) {
        return;
    }
    // Callers give client coordinates, but menus are tracked in screen coordinates.
    OWL::TPoint screen = clientPoint;
    owner.ClientToScreen(screen);
    OWL::TPopupMenu(popup).TrackPopupMenu(TPM_RIGHTBUTTON, screen, 0, owner.GetHandle());
}

PictureTag::PictureTag(OWL::TWindow& owner, bool captureMouse)
    : owner_(owner), captureMouse_(captureMouse) {}

PictureTag::~PictureTag() {
    Hide();
}

void PictureTag::Show(const std::string& text, const OWL::TPoint& point) {
    // Closing an earlier tag first keeps the cursor's show count balanced, as ShowCursor counts
    // its calls.
    Hide();
    OWL::TPoint at = point;
    if (captureMouse_) {
        owner_.SetCapture();
    }
    tag_ = new TTagWindow(&owner_, text.c_str(), at);
    tag_->Create();
    ShowCursor(FALSE);
}

void PictureTag::Hide() {
    // Makes repeated calls harmless; without it each extra call would raise the cursor's show
    // count again.
    if (!tag_) {
        return;
    }
    tag_->Destroy();
    if (captureMouse_) {
        owner_.ReleaseCapture();
    }
    delete tag_;
    tag_ = nullptr;
    ShowCursor(TRUE);
}

} // namespace clydib
