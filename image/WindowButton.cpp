/*
 * Treats the constructor's size as provisional: once a font arrives, the caption is measured with
 * it on a screen device context, and Size stores and applies the result.
 */
#include "image/WindowButton.h"

#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

const OWL::TResponseTable<TWindowButton> TWindowButton::ResponseTable{
    {&OWL::TButton::ResponseTable}, {}};

TWindowButton::TWindowButton(OWL::TWindow* parent, int id, const char* text, int x, int y, int w,
                             int h)
    : OWL::TButton(parent, id, text, x, y, w, h, false) {}

void TWindowButton::ButtonText(const char* text) {
    SetCaption(text);
}

void TWindowButton::Size(int x, int y, int w, int h) {
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    MoveWindow(x, y, w, h, false);
}

void TWindowButton::EvSetFont(HFONT font, bool redraw) {
    OWL::TButton::EvSetFont(font, redraw);
    OWL::TScreenDC dc;
    const OWL::TFont measured(font);
    dc.SelectObject(measured);
    const OWL::TSize caption = dc.GetTextExtent(GetCaption());
    const OWL::TSize margin = dc.GetTextExtent("Oy");
    // Declared after dc, measured is destroyed before it, so the font has to be deselected first.
    dc.RestoreFont();
    // A caption of 60 x 20 with "Oy" 16 wide gives 76 x 24.
    Size(Attr.X, Attr.Y, caption.cx + margin.cx, static_cast<int>(caption.cy * 1.2));
}

// The base handler is not called, and without a parent the key is dropped.
void TWindowButton::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (OWL::TWindow* parent = GetParentO()) {
        parent->SendMessage(WM_KEYDOWN, key,
                            MAKELPARAM(static_cast<WORD>(repeatCount), static_cast<WORD>(flags)));
    }
}
