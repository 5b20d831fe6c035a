// The window calls over handles, and the DCs of windows.

#include "platform/owl/Window.h"

#include "platform/owl/GdiPrivate.h"
#include "platform/owl/WindowFinderPrivate.h"
#include "platform/owl/WindowPrivate.h"
#include "platform/win/TextBuffer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>

#include <mutex>

using namespace OWL;
using namespace OWL::detail;

namespace {

TWindow* Window(HWND handle) { return TWindow::FromHandle(handle); }

// A yes/no question (or an action) for a window of another process; FALSE
// when it does not answer.
BOOL AskRemote(HWND handle, detail::RemoteOperation operation, int argument = 0) {
    return detail::RemoteCall(handle, operation, argument).value_or(0) ? TRUE : FALSE;
}

// Keeps the handle rather than a window pointer; GetCapture and ReleaseCapture look it up again,
// so a handle that no longer resolves counts as no window.
HWND& CaptureWindow() {
    static HWND capture = nullptr;
    return capture;
}

} // namespace

namespace OWL::detail {

QMargins FrameMargins() {
    static QMargins margins;
    static bool measured = false;
    // Without a QApplication no widget can be made: the margins returned are zero and `measured`
    // stays false, so a later call still measures. After that the stored result serves for the
    // rest of the run.
    if (!measured && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Measured on a real MDI child frame in an MDI area, so that a frame
        // sized from a client size gets exactly that client size.
        QMdiArea area;
        // The area has to be shown for the probe to get its real frame, and this attribute keeps
        // it off the screen.
        area.setAttribute(Qt::WA_DontShowOnScreen);
        area.resize(400, 300);
        // Adding the probe makes it a child of the area, which destroys it and its inner widget on
        // return.
        auto* probe = new QMdiSubWindow;
        probe->setWidget(new QWidget);
        area.addSubWindow(probe);
        area.show();
        probe->show();
        margins = probe->contentsMargins();
        area.hide();
        measured = true;
    }
    return margins;
}

} // namespace OWL::detail

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWindow* w = Window(window);
    // Runs the handler before returning. An unknown window gives 0, which a caller cannot tell
    // from a handler's own 0.
    return w ? w->HandleMessage(msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostToWindow(window, msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL IsWindow(HWND window) {
    // A window of another process is asked there; the local lookup is for the remaining handles.
    if (detail::IsRemoteWindow(window)) {
        return AskRemote(window, detail::RemoteOperation::IsWindow);
    }
    return Window(window) ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
    TWindow* w = Window(window);
    return w ? w->GetParent() : nullptr;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    TWindow* w = Window(window);
    // On failure the caller's rectangle is left as it was.
    if (!w || !rect) {
        return FALSE;
    }
    *rect = w->GetClientRect();
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    TWindow* w = Window(window);
    if (!w || !rect) {
        return FALSE;
    }
    *rect = w->GetWindowRect();
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    TWindow* w = Window(window);
    // `&&` binds tighter than `?:`, so an unknown window gives FALSE without the call being made.
    // The same form is used in the calls below.
    return w && w->SetWindowPos(insertAfter, x, y, cx, cy, flags) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    TWindow* w = Window(window);
    return w && w->MoveWindow(x, y, width, height, repaint != FALSE) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
    if (detail::IsRemoteWindow(window)) {
        return AskRemote(window, detail::RemoteOperation::ShowWindow, command);
    }
    TWindow* w = Window(window);
    return w && w->ShowWindow(command) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
    if (detail::IsRemoteWindow(window)) {
        return AskRemote(window, detail::RemoteOperation::IsIconic);
    }
    TWindow* w = Window(window);
    return w && w->IsIconic() ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND window) {
    if (detail::IsRemoteWindow(window)) {
        return AskRemote(window, detail::RemoteOperation::BringWindowToTop);
    }
    TWindow* w = Window(window);
    if (!w) {
        return FALSE;
    }
    w->BringWindowToTop();
    return TRUE;
}

void DragAcceptFiles(HWND window, BOOL accept) {
    if (TWindow* w = Window(window)) {
        w->DragAcceptFiles(accept != FALSE);
    }
}

HMENU GetSystemMenu(HWND window, BOOL revert) {
    TWindow* w = Window(window);
    return w ? w->GetSystemMenu(revert != FALSE) : nullptr;
}

BOOL IsZoomed(HWND window) {
    if (detail::IsRemoteWindow(window)) {
        return AskRemote(window, detail::RemoteOperation::IsZoomed);
    }
    TWindow* w = Window(window);
    return w && w->IsZoomed() ? TRUE : FALSE;
}

int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
    TWindow* w = Window(window);
    QWidget* widget = w ? w->GetWidget() : nullptr;
    auto* r = region ? detail::LookupAs<detail::RegionObject>(region, detail::ObjectKind::Region) : nullptr;
    // A null region is a request to remove the shape, but a handle that is not a region is an
    // error and changes nothing.
    if (!widget || (region && !r)) {
        return 0;
    }
    if (r) {
        // The widget keeps its own copy of the region, so the handle can be deleted next. On
        // success the call thus uses up the caller's region; when it returns 0 the region still
        // belongs to the caller. `r` must not be used after the deletion.
        widget->setMask(r->region);
        ::DeleteObject(region);
    } else {
        widget->clearMask();
    }
    if (redraw) {
        widget->update();
    }
    return 1;
}

int GetWindowRgn(HWND window, HRGN region) {
    TWindow* w = Window(window);
    QWidget* widget = w ? w->GetWidget() : nullptr;
    auto* r = detail::LookupAs<detail::RegionObject>(region, detail::ObjectKind::Region);
    // A widget without a mask has no window region, which is reported as ERROR with the caller's
    // region untouched.
    if (!widget || !r || widget->mask().isEmpty()) {
        return ERROR;
    }
    // The result is written into the region object the caller supplied; no new handle is made.
    r->region = widget->mask();
    return r->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    TWindow* w = Window(window);
    if (!w) {
        return FALSE;
    }
    // A null rectangle stands for the whole window.
    if (rect) {
        w->InvalidateRect(*rect, erase != FALSE);
    } else {
        w->Invalidate(erase != FALSE);
    }
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    TWindow* w = Window(window);
    if (!w) {
        return FALSE;
    }
    w->UpdateWindow();
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    TWindow* w = Window(window);
    if (!w || !point) {
        return FALSE;
    }
    // The conversion changes a TPoint in place, so it works on a copy that is then written back to
    // the caller's POINT.
    TPoint p(*point);
    w->ClientToScreen(p);
    *point = p;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    TWindow* w = Window(window);
    if (!w || !point) {
        return FALSE;
    }
    TPoint p(*point);
    w->ScreenToClient(p);
    *point = p;
    return TRUE;
}

HWND SetFocus(HWND window) {
    TWindow* w = Window(window);
    return w ? w->SetFocus() : nullptr;
}

HWND SetCapture(HWND window) {
    HWND previous = CaptureWindow();
    TWindow* w = Window(window);
    // An unknown or null handle leaves no window recorded as having the capture.
    CaptureWindow() = w ? window : nullptr;
    // Qt lets only a visible widget grab the mouse. For a hidden one the capture is recorded, but
    // no grab is made.
    if (w && w->GetWidget() && w->GetWidget()->isVisible()) {
        w->GetWidget()->grabMouse();
    }
    return previous;
}

BOOL ReleaseCapture() {
    // The grab is released through the recorded handle, so this must come before the handle is
    // cleared. The call succeeds even when nothing was captured.
    if (TWindow* w = Window(CaptureWindow()); w && w->GetWidget()) {
        w->GetWidget()->releaseMouse();
    }
    CaptureWindow() = nullptr;
    return TRUE;
}

HWND GetCapture() { return Window(CaptureWindow()) ? CaptureWindow() : nullptr; }

int GetWindowText(HWND window, char* buffer, int size) {
    if (detail::IsRemoteWindow(window)) {
        // If the other process does not answer, the buffer receives an empty text.
        return win::CopyToBuffer(detail::RemoteWindowText(window).value_or(""), buffer, size);
    }
    TWindow* w = Window(window);
    return w ? w->GetWindowText(buffer, size) : 0;
}

BOOL SetWindowText(HWND window, const char* text) {
    TWindow* w = Window(window);
    if (!w) {
        return FALSE;
    }
    w->SetCaption(text);
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD) {
    if (!rect) {
        return FALSE;
    }
    if (style & WS_CAPTION) {
        const QMargins m = FrameMargins();
        // The rectangle grows outwards around an unmoved client area. With margins of 4, 30, 4 and
        // 4 (left, top, right, bottom), a client of 0, 0, 200, 100 becomes -4, -30, 204, 104.
        rect->left -= m.left();
        rect->top -= m.top();
        rect->right += m.right();
        rect->bottom += m.bottom();
    } else if (style & (WS_BORDER | WS_THICKFRAME | WS_DLGFRAME)) {
        const int b = (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : 1;
        rect->left -= b;
        rect->top -= b;
        rect->right += b;
        rect->bottom += b;
    }
    // The menu bar sits above the client area, so it moves the top edge alone, on top of whatever
    // the frame added. Without a style the height is 20, and a top of 0 becomes -20.
    if (menu) {
        rect->top -= GetSystemMetrics(SM_CYMENU);
    }
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

int GetSystemMetrics(int index) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a QApplication there is no widget style, and the metrics that depend on it use the
    // fixed fallbacks below.
    QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    // The frame's margins are measured on a window made for it: only the
    // metrics of a frame ask for them.
    switch (index) {
    case SM_CXSCREEN: return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN: return screen ? screen->geometry().height() : 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    case SM_CYCAPTION: {
        const QMargins frame = FrameMargins();
        // The top margin holds the caption and the border, the bottom one just the border: margins
        // of 30 and 4 give a caption of 26.
        return frame.top() - frame.bottom();
    }
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: return FrameMargins().left();
    case SM_CYFRAME: return FrameMargins().bottom();
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return style ? style->pixelMetric(QStyle::PM_MenuBarItemSpacing) + 20 : 20;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    // An index not listed here reads as 0, the same as a metric that really is 0.
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Window DCs.

HDC GetDC(HWND window) {
    // A null window asks for the screen, whose DC has no surface.
    if (!window) {
        return RegisterDc(std::make_unique<DeviceContext>(DcKind::Screen, nullptr));
    }
    TWindow* w = Window(window);
    if (!w) {
        return nullptr;
    }
    // Draws on the window's own surface and, unlike the DC of BeginPaint, is not given the invalid
    // region as a clip. The caller hands it back through ReleaseDC.
    auto dc = std::make_unique<DeviceContext>(DcKind::Window, WindowAccess::Private(*w).Surface);
    dc->window = window;
    return RegisterDc(std::move(dc));
}

HDC GetWindowDC(HWND window) { return GetDC(window); }

int ReleaseDC(HWND, HDC dc) {
    DeviceContext* d = LookupDc(dc);
    // Other kinds are refused: a DC from BeginPaint must go back through EndPaint. The window
    // argument plays no part.
    if (!d || (d->Kind() != DcKind::Window && d->Kind() != DcKind::Screen)) {
        return 0;
    }
    return DestroyDc(dc) ? 1 : 0;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    TWindow* w = Window(window);
    if (!w || !paint) {
        return nullptr;
    }
    WindowPrivate& p = WindowAccess::Private(*w);
    p.PaintBegun = true;
    auto dc = std::make_unique<DeviceContext>(DcKind::Paint, p.Surface);
    dc->window = window;
    // Drawing is limited to the invalid region. It has to be copied, and its box and the erase
    // flag read, before they are reset below.
    dc->systemClip = p.Invalid;
    dc->hasSystemClip = true;
    const QRect box = p.Invalid.boundingRect();
    const bool erase = p.EraseNeeded;
    // Reset before the erase message goes out, so that anything its handler invalidates stays
    // marked for a later paint.
    p.Invalid = QRegion();
    p.EraseNeeded = false;
    // Registered before the erase message, whose wParam carries this handle for the handler to
    // draw with.
    HDC handle = RegisterDc(std::move(dc));
    bool erased = false;
    if (erase) {
        // A nonzero answer means the background is done. Otherwise fErase is set and the caller
        // has to erase it.
        erased = w->HandleMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(handle)) != 0;
    }
    paint->hdc = handle;
    paint->fErase = erase && !erased ? TRUE : FALSE;
    // QRect's right and bottom are inclusive, RECT's exclusive: a 30 by 20 box at 10, 10 ends at
    // 39, 29 and becomes 10, 10, 40, 30. With nothing invalid the rectangle is all zero.
    paint->rcPaint = box.isEmpty() ? RECT{} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return handle;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint) {
        return FALSE;
    }
    DeviceContext* d = LookupDc(paint->hdc);
    // Accepts just the kind BeginPaint makes, so a DC from GetDC is not destroyed by mistake. The
    // invalid region was already cleared in BeginPaint; what is left here is to destroy the DC.
    if (!d || d->Kind() != DcKind::Paint) {
        return FALSE;
    }
    return DestroyDc(paint->hdc) ? TRUE : FALSE;
}
