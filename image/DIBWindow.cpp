/*
 * Shows a DIB scaled into a child window and answers its copy command and palette messages. The
 * constructor or LoadBitmapFile makes the DIB; the palette and device bitmap derived from it are
 * made in SetupWindow or on a later load, and the window owns all three. EvSize works out Fitted,
 * the size at which Paint then draws. Paint draws from the DIB itself, while the device bitmap
 * serves the clipboard copy and decides whether copying is enabled.
 */
#include "image/DIBWindow.h"

#include "image/ImageModule.h"
#include "image/PictureSupport.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Gdi.h"

#include <utility>

namespace {
constexpr DWORD kPictureStyle = 0x1000;
const OWL::TColor kBackground(216, 216, 216);
} // namespace

const OWL::TResponseTable<TDIBWindow> TDIBWindow::ResponseTable{
    {&OWL::TWindow::ResponseTable},
    {
        OWL::OnCommand(clydib::CM_EDITCOPY, &TDIBWindow::CmCopy),
        OWL::OnCommandEnable(clydib::CM_EDITCOPY, &TDIBWindow::CeCopy),
        OWL::OnMessage(WM_PALETTECHANGED, &TDIBWindow::EvWmPaletteChanged),
        OWL::OnMessage(clydib::WM_MYQUERYNEWPALETTE, &TDIBWindow::EvWmMyQueryNewPalette),
        OWL::OnMessage(clydib::WM_RESTOREIMAGE, &TDIBWindow::EvWmRestoreImage),
    }};

TDIBWindow::TDIBWindow(OWL::TWindow* parent, const char* title, const char* fileName)
    : OWL::TWindow(parent, title) {
    if (fileName) {
        Dib = new DIB(fileName);
    }
    Attr.Style |= kPictureStyle;
    SetBkgndColor(kBackground);
}

TDIBWindow::~TDIBWindow() {
    DeleteBitmapObjects();
    delete Dib;
}

void TDIBWindow::DeleteBitmapObjects() {
    if (Palette) {
        DeleteObject(Palette);
        Palette = nullptr;
    }
    if (Bitmap) {
        DeleteObject(Bitmap);
        Bitmap = nullptr;
    }
}

void TDIBWindow::MakePaletteAndBitmap() {
    if (HasBitmap()) {
        // The palette comes first because DIBToBitmap realises it while converting. It may be
        // null, as for a 24-bit picture without a colour table.
        Palette = Dib->CreateDIBPalette();
        Bitmap = Dib->DIBToBitmap(Palette);
    }
}

void TDIBWindow::SetupWindow() {
    OWL::TWindow::SetupWindow();
    if (HasBitmap()) {
        MakePaletteAndBitmap();
        RestoreSize();
    }
}

void TDIBWindow::LoadBitmapFile(const char* fileName) {
    // The old palette and bitmap go before new ones are made, since MakePaletteAndBitmap
    // overwrites the handles. If the file cannot be read, the new DIB is empty, both handles stay
    // null and the window paints nothing.
    DeleteBitmapObjects();
    delete Dib;
    Dib = new DIB(fileName);
    MakePaletteAndBitmap();
    RestoreSize();
    Invalidate(false);
}

void TDIBWindow::RestoreSize() {
    if (!HasBitmap()) {
        return;
    }
    // SWP_NOREDRAW suppresses the repaint, which is why LoadBitmapFile invalidates the window
    // itself afterwards.
    SetWindowPos(nullptr, 0, 0, Dib->DIBWidth(), Dib->DIBHeight(),
                 SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TDIBWindow::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindow::EvSize(sizeType, size);
    SizeType = sizeType;
    ClientSize = size;
    if (!HasBitmap()) {
        return;
    }
    Fitted = clydib::FitPicture(OWL::TSize(Dib->DIBWidth(), Dib->DIBHeight()), size, sizeType);
    Invalidate(true);
}

void TDIBWindow::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (!HasBitmap()) {
        return;
    }
    const RECT dest{0, 0, Fitted.cx, Fitted.cy};
    const RECT src{0, 0, Dib->DIBWidth(), Dib->DIBHeight()};
    Dib->DIBPaint(dc, &dest, &src, Palette);
}

void TDIBWindow::EvRButtonUp(UINT, const OWL::TPoint&) {
    // The command is posted, not sent, so the parent handles it after this handler has returned.
    if (OWL::TWindow* parent = GetParentO()) {
        parent->PostMessage(WM_COMMAND, clydib::CM_PICTUREPARENT, 0);
    }
}

void TDIBWindow::EvGetMinMaxInfo(MINMAXINFO& info) {
    OWL::TWindow::EvGetMinMaxInfo(info);
}

void TDIBWindow::CeCopy(OWL::TCommandEnabler& enabler) {
    enabler.Enable(Bitmap != nullptr);
}

void TDIBWindow::CmCopy() {
    if (!Bitmap) {
        return;
    }
    OWL::TClipboard clipboard(GetHandle());
    clydib::WaitCursorScope wait;
    if (!clipboard || !clipboard.EmptyClipboard()) {
        return;
    }
    // The clipboard takes its own bitmap: the window keeps the one it
    // copies from. The picture is painted at the bitmap's own size, so the
    // copy has the full resolution whatever size the window shows it at.
    const int width = Dib->DIBWidth();
    const int height = Dib->DIBHeight();
    OWL::TScreenDC screen;
    HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
    if (!copy) {
        return;
    }
    {
        OWL::TMemoryDC source(screen);
        source.SelectObject(OWL::TBitmap(Bitmap));
        OWL::TMemoryDC memory(screen);
        memory.SelectObject(OWL::TBitmap(copy));
        if (Palette) {
            memory.SelectObject(OWL::TPalette(Palette));
        }
        memory.BitBlt(0, 0, width, height, source, 0, 0, SRCCOPY);
        // Paint draws at the size in Fitted, so that is set to the full size for this one call. A
        // 1000 by 800 picture shown at 500 by 400 is still copied at 1000 by 800. Paint is
        // virtual, so whatever a subclass draws over the picture is copied too.
        const OWL::TSize shown = std::exchange(Fitted, OWL::TSize(width, height));
        OWL::TRect whole(0, 0, width, height);
        Paint(memory, false, whole);
        Fitted = shown;
        // Both bitmaps must leave their memory DCs before the copy is handed to the clipboard.
        memory.RestoreObjects();
        source.RestoreObjects();
    }
    // Once the clipboard accepts the copy it owns it, and the window must not delete it; only a
    // refused copy is deleted here.
    if (!clipboard.SetClipboardData(CF_BITMAP, copy)) {
        DeleteObject(copy);
    }
}

LRESULT TDIBWindow::EvWmRestoreImage(WPARAM, LPARAM) {
    RestoreSize();
    return 0;
}

LRESULT TDIBWindow::EvWmMyQueryNewPalette(WPARAM wParam, LPARAM) {
    if (!Palette) {
        return 0;
    }
    HWND window = reinterpret_cast<HWND>(wParam);
    HDC dc = GetDC(window);
    if (!dc) {
        return 0;
    }
    HPALETTE previous = SelectPalette(dc, Palette, FALSE);
    // RealizePalette returns how many entries were mapped anew. Above zero, the colours on screen
    // may no longer match, so the picture is painted again.
    if (RealizePalette(dc) > 0) {
        Invalidate(true);
    }
    SelectPalette(dc, previous, FALSE);
    ReleaseDC(window, dc);
    return 0;
}

LRESULT TDIBWindow::EvWmPaletteChanged(WPARAM wParam, LPARAM) {
    // wParam names the window that caused the change. Answering its own change would make the
    // window realise its palette again and set off the same message without end.
    if (reinterpret_cast<HWND>(wParam) == GetHandle() || !Palette) {
        return 0;
    }
    HDC dc = GetDC(GetHandle());
    if (!dc) {
        return 0;
    }
    HPALETTE previous = SelectPalette(dc, Palette, TRUE);
    if (RealizePalette(dc) > 0) {
        // UpdateColors matches the pixels already on screen to the changed system palette, which
        // spares a full repaint.
        UpdateColors(dc);
    }
    SelectPalette(dc, previous, TRUE);
    ReleaseDC(GetHandle(), dc);
    return 0;
}
