#pragma once

// TClyButton: a push button that sizes itself to its caption when it is
// given a font, and reports a click to its parent with the private message
// 0x8002 (wParam its control id) instead of a notification.

#include "platform/owl/Controls.h"

namespace calyra {
// A button of the program was clicked (wParam: its control id); the same
// message asks the main window to record with a preset.
constexpr UINT kMsgPresetChosen = 0x8002;
} // namespace calyra

class TClyButton : public OWL::TButton {
public:
    TClyButton(OWL::TWindow* parent, int id, const char* caption, int x, int y, int w, int h);

    // A release inside the button posts 0x8002 to the parent.
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    // Takes the font, then becomes as wide as its caption and "Oy" and
    // 1.25 times as high as its caption.
    void EvSetFont(HFONT font, bool redraw) override;
};
