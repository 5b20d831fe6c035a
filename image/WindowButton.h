#pragma once

// TWindowButton: a plain push button that sizes itself to its caption when
// it is given a font. Keys go on to the parent window.

#include "platform/owl/Controls.h"
#include "shared/Export.h"

class CLY_EXPORT TWindowButton : public OWL::TButton {
public:
    TWindowButton(OWL::TWindow* parent, int id, const char* text, int x, int y, int w, int h);

    static const OWL::TResponseTable<TWindowButton> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void ButtonText(const char* text);
    // Stores position and size as the window's attributes and moves the
    // window there without repainting.
    void Size(int x, int y, int w, int h);

    // After the default handling: width = caption + "Oy", height = 1.2 x
    // the caption's, measured with the font on the screen.
    void EvSetFont(HFONT font, bool redraw) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
};
