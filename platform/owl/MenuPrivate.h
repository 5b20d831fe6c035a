#pragma once

// The menus behind HMENU handles. Not part of the interface.

#include "platform/owl/Menu.h"

#include <memory>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace OWL::detail {

struct MenuObject;

struct MenuItem {
    std::string Text;
    UINT Id = 0;
    UINT Flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR
    HMENU Popup = nullptr; // owned
};

struct MenuObject {
    std::vector<MenuItem> Items;
};

MenuObject* LookupMenu(HMENU menu);
HMENU NewMenu();
HMENU MenuFromTemplate(const win::MenuTemplate& menu);
// A menu's items as a tracking handler sees them.
std::vector<TPopupMenuItem> Snapshot(HMENU menu);
// Asks `owner` which commands of the menu are enabled and checked.
void ApplyEnablers(HMENU menu, TWindow& owner, HWND initialTarget);
// Fills a QMenu with the menu's items; triggering one sends WM_COMMAND to
// `receiver` (when given), and highlighting one sends it WM_MENUSELECT.
void FillQMenu(QMenu& qmenu, const std::vector<TPopupMenuItem>& items, TWindow* receiver);
// Sends WM_MENUSELECT to `receiver` as the menu's items are highlighted,
// and the "menu closed" form when the menu hides.
void TrackMenuSelection(QMenu& qmenu, HWND receiver, bool reportClose);
// A QMenu that shows `window`'s system menu: rebuilt from it each time it
// opens; choosing an item posts WM_SYSCOMMAND with the item's id.
QMenu* MakeSystemQMenu(TWindow& window, QWidget* parent);
// The installed tracking handler (empty when none).
TPopupMenuHandler CurrentPopupMenuHandler();

} // namespace OWL::detail
