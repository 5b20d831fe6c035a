#pragma once

// TMenuButtonGadget: a tool-bar button that drops down a menu to its right
// at once when pressed (the button never stays down). The menu's commands
// go to the command window as WM_COMMAND.

#include "platform/owl/ButtonGadget.h"
#include "platform/owl/Menu.h"

#include <memory>

class TMenuButtonGadget : public OWL::TButtonGadget {
public:
    // Keeps a copy of `menu`; `commandWindow` is not owned.
    TMenuButtonGadget(const OWL::TMenu& menu, OWL::TWindow* commandWindow, OWL::TResId glyph, int id,
                      TType type = Command, bool enabled = false, TState state = Up, bool sharedGlyph = false);

    void LButtonDown(UINT modKeys, const OWL::TPoint& point) override;

    OWL::TPopupMenu& GetPopupMenu() const { return *Popup; }
    OWL::TWindow* GetCommandWindow() const { return CommandWindow; }

private:
    std::unique_ptr<OWL::TPopupMenu> Popup;
    OWL::TWindow* CommandWindow;
};
