/*
 * Drops down a menu beside a tool-bar button when it is pressed. The constructor copies the given
 * menu, so the button does not depend on the original afterwards. Each press shows that copy, and
 * the bar's hint command is set while it is open.
 */
#include "app/shell/MenuButtonGadget.h"

#include "platform/owl/ControlBar.h"

using namespace OWL;

namespace {

// A new pop-up menu holding the items of `menu` (a submenu is copied as a
// submenu); the caller owns it.
HMENU CopyMenu(const TMenu& menu) {
    HMENU copy = ::CreatePopupMenu();
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const UINT state = menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            ::AppendMenu(copy, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        char text[256] = {};
        menu.GetMenuString(static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        // Submenus are copied by recursion. Once appended, the new submenu belongs to its parent
        // menu and is destroyed with it.
        if (HMENU sub = menu.GetSubMenu(i)) {
            ::AppendMenu(copy, MF_POPUP, reinterpret_cast<UINT_PTR>(CopyMenu(TMenu(sub))), text);
        } else {
            ::AppendMenu(copy, MF_STRING | (state & (MF_GRAYED | MF_CHECKED)), menu.GetMenuItemID(i), text);
        }
    }
    return copy;
}

} // namespace

TMenuButtonGadget::TMenuButtonGadget(const TMenu& menu, TWindow* commandWindow, TResId glyph, int id, TType type,
                                     bool enabled, TState state, bool sharedGlyph)
    : TButtonGadget(glyph, id, type, enabled, state, sharedGlyph),
      Popup(std::make_unique<TPopupMenu>(CopyMenu(menu), true)), CommandWindow(commandWindow) {}

void TMenuButtonGadget::LButtonDown(UINT, const TPoint&) {
    TGadgetWindow* window = GetGadgetWindow();
    if (!GetEnabled() || !window) {
        return;
    }
    // The menu opens at the button's top right corner, converted because TrackPopupMenu expects
    // screen coordinates.
    TPoint point(GetBounds().right, GetBounds().top);
    window->ClientToScreen(point);
    auto* bar = dynamic_cast<TDockableControlBar*>(window);
    const bool pressHints = bar && bar->GetHintMode() == TDockableControlBar::PressHints;
    if (pressHints) {
        bar->SetHintCommand(GetId());
    }
    // Returns only when the menu has closed, so the hint command is cleared after it and not
    // before.
    Popup->TrackPopupMenu(0, point, 0, CommandWindow ? CommandWindow->GetHandle() : nullptr);
    if (pressHints) {
        bar->SetHintCommand(-1);
    }
}
