#include "app/shell/ClyButton.h"

#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

TClyButton::TClyButton(OWL::TWindow* parent, int id, const char* caption, int x, int y, int w,
                       int h)
    : OWL::TButton(parent, id, caption, x, y, w, h, false) {}

void TClyButton::EvLButtonUp(UINT modKeys, const OWL::TPoint& point) {
    // The point in the parent's coordinates, tested against the button's place there.
    const OWL::TPoint inParent(point.x + Attr.X, point.y + Attr.Y);
    const OWL::TRect place(Attr.X, Attr.Y, Attr.X + Attr.W, Attr.Y + Attr.H);
    if (place.Contains(inParent) && GetParentO()) {
        GetParentO()->PostMessage(calyra::kMsgPresetChosen, static_cast<WPARAM>(GetId()), 0);
    }
    OWL::TButton::EvLButtonUp(modKeys, point);
}

void TClyButton::EvSetFont(HFONT font, bool redraw) {
    OWL::TButton::EvSetFont(font, redraw);
    OWL::TScreenDC dc;
    dc.SelectObject(OWL::TFont(font));
    const OWL::TSize caption = dc.GetTextExtent(GetCaption());
    const OWL::TSize extra = dc.GetTextExtent("Oy");
    Attr.W = caption.cx + extra.cx;
    Attr.H = static_cast<int>(caption.cy * 1.25);
    SetWindowPos(nullptr, Attr.X, Attr.Y, Attr.W, Attr.H,
                 SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}
