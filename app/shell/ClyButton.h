#pragma once

// TClyButton: a push button of the program's bars. Given a font it sizes
// itself to its caption; a click released inside it posts message 0x8002
// to its parent with the button's control id (the preset bar takes that as
// the click of the preset with that id); mouse moves over it reach the
// parent in the parent's coordinates.

#include "platform/owl/Controls.h"

namespace calyra {
// A button of the program was clicked (wParam: its control id); the same
// message asks the main window to record with a preset.
constexpr UINT kMsgPresetChosen = 0x8002;
} // namespace calyra

class TClyButton : public OWL::TButton {
public:
    TClyButton(OWL::TWindow* parent, int id, const char* caption, int x, int y, int width,
               int height);

    static const OWL::TResponseTable<TClyButton> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    const char* GetClassName() override { return "BUTTON"; }

    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvSetFont(HFONT font, bool redraw) override;

protected:
    void SetupWindow() override;
};
