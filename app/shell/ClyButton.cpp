/*
 * Keeps the button's rectangle in Attr in step with its font and uses it to pass mouse events on
 * to the parent. EvSetFont rewrites Attr.W and Attr.H, and EvLButtonUp later tests releases
 * against them.
 */
#include "app/shell/ClyButton.h"

#include "platform/owl/Gdi.h"

using namespace OWL;

const TResponseTable<TClyButton> TClyButton::ResponseTable{{&TButton::ResponseTable}, {}};

TClyButton::TClyButton(TWindow* parent, int id, const char* caption, int x, int y, int width,
                       int height)
    : TButton(parent, id, caption, x, y, width, height, false) {}

void TClyButton::SetupWindow() {
    TButton::SetupWindow();
}

void TClyButton::EvLButtonUp(UINT modKeys, const TPoint& point) {
    // The point is relative to the button: at Attr.X 100, a release at x = -5 gives 95, which lies
    // outside the bounds, so nothing is posted.
    const TPoint inParent(point.x + Attr.X, point.y + Attr.Y);
    const TRect bounds(Attr.X, Attr.Y, Attr.X + Attr.W, Attr.Y + Attr.H);
    if (bounds.Contains(inParent)) {
        if (TWindow* parent = GetParentO()) {
            // Posted rather than sent, so the base class finishes the release before the parent
            // acts on it.
            parent->PostMessage(calyra::kMsgPresetChosen, static_cast<WPARAM>(GetId()), 0);
        }
    }
    TButton::EvLButtonUp(modKeys, point);
}

void TClyButton::EvMouseMove(UINT modKeys, const TPoint& point) {
    if (TWindow* parent = GetParentO()) {
        const int x = point.x + Attr.X;
        const int y = point.y + Attr.Y;
        parent->PostMessage(WM_MOUSEMOVE, modKeys,
                            MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
}

void TClyButton::EvSetFont(HFONT font, bool redraw) {
    TButton::EvSetFont(font, redraw);
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, font);
    const std::string caption = Title;
    SIZE text{};
    SIZE margin{};
    ::GetTextExtentPoint32(screen, caption.c_str(), static_cast<int>(caption.size()), &text);
    ::GetTextExtentPoint32(screen, "Oy", 2, &margin);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    // The width of "Oy" in the same font is the total side margin: a caption 60 wide and 16 high
    // with a margin of 15 gives 75 by 20.
    Attr.W = text.cx + margin.cx;
    Attr.H = static_cast<int>(text.cy * 1.25);
    SetWindowPos(nullptr, Attr.X, Attr.Y, Attr.W, Attr.H,
                 SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}
