/*
 * Implements the Win32 menu calls on menu objects held in a process-wide table, and shows them
 * with QMenu. A handle is the address of a table entry, and LookupMenu turns it back into an
 * object or null. To track a popup, the owner first sets the state of each command, a snapshot of
 * the items is taken, and then an installed handler or a QMenu makes the choice, which is returned
 * or posted to the owner. The menu classes at the end wrap these calls and tie a handle's lifetime
 * to an object.
 */
#include "platform/owl/Menu.h"

#include "platform/owl/Application.h"
#include "platform/owl/ContextMenu.h"
#include "platform/owl/MenuPrivate.h"
#include "platform/owl/QtText.h"
#include "platform/owl/Window.h"
#include "platform/owl/WindowPrivate.h"
#include "platform/win/TextBuffer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace OWL::detail {

namespace {

// Guards the table, not the items inside a menu, which callers use after the lock is released. As
// a local static it is ready even for menus made during static initialisation.
std::mutex& MenusMutex() {
    static std::mutex mutex;
    return mutex;
}

// The table owns the menus. Each one is allocated separately, so its address, and with it the
// handle, stays valid when the table grows.
std::unordered_map<MenuObject*, std::unique_ptr<MenuObject>>& Menus() {
    static std::unordered_map<MenuObject*, std::unique_ptr<MenuObject>> menus;
    return menus;
}

void AddTemplateItems(HMENU menu, const std::vector<win::MenuItemTemplate>& items) {
    for (const auto& item : items) {
        if (item.separator) {
            ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else if (item.IsPopup()) {
            HMENU popup = ::CreatePopupMenu();
            // The popup is filled before it is attached. From then on the parent's item holds its
            // handle, and DestroyMenu on the parent destroys it too.
            AddTemplateItems(popup, item.children);
            ::AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), item.text.c_str());
        } else {
            ::AppendMenu(menu, MF_STRING | (item.grayed ? MF_GRAYED : 0), item.id, item.text.c_str());
        }
    }
}

// By position, looks in this menu only and may return a popup or a separator. By command, searches
// depth first in menu order and returns neither of those. The result points into Items, so
// inserting or deleting items invalidates it.
MenuItem* FindItem(MenuObject* menu, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION) {
        return item < menu->Items.size() ? &menu->Items[item] : nullptr;
    }
    for (auto& entry : menu->Items) {
        if (!entry.Popup && !(entry.Flags & MF_SEPARATOR) && entry.Id == item) {
            return &entry;
        }
        if (entry.Popup) {
            if (MenuItem* inner = FindItem(LookupMenu(entry.Popup), item, flags)) {
                return inner;
            }
        }
    }
    return nullptr;
}

} // namespace

// Compares the address without reading through it, so a null, foreign or destroyed handle gives
// null.
MenuObject* LookupMenu(HMENU menu) {
    auto* raw = reinterpret_cast<MenuObject*>(menu);
    std::lock_guard<std::mutex> lock(MenusMutex());
    return Menus().count(raw) ? raw : nullptr;
}

HMENU NewMenu() {
    auto menu = std::make_unique<MenuObject>();
    // Taken before the move, which leaves `menu` empty.
    MenuObject* raw = menu.get();
    std::lock_guard<std::mutex> lock(MenusMutex());
    Menus().emplace(raw, std::move(menu));
    return reinterpret_cast<HMENU>(raw);
}

HMENU MenuFromTemplate(const win::MenuTemplate& menu) {
    HMENU handle = ::CreateMenu();
    AddTemplateItems(handle, menu.items);
    return handle;
}

// Copies the items with their submenus, so whoever shows them is not affected by later changes to
// the menu. An unknown handle gives an empty list.
std::vector<TPopupMenuItem> Snapshot(HMENU handle) {
    std::vector<TPopupMenuItem> items;
    MenuObject* menu = LookupMenu(handle);
    if (!menu) {
        return items;
    }
    for (const auto& entry : menu->Items) {
        TPopupMenuItem item;
        item.Text = entry.Text;
        item.Id = entry.Id;
        item.Separator = (entry.Flags & MF_SEPARATOR) != 0;
        // Either flag disables the item; the difference between grayed and disabled is not carried
        // over.
        item.Enabled = !(entry.Flags & (MF_GRAYED | MF_DISABLED));
        item.Checked = (entry.Flags & MF_CHECKED) != 0;
        if (entry.Popup) {
            item.Items = Snapshot(entry.Popup);
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Writes the answers into the menu itself, so it has to run before Snapshot. Submenus are asked
// item by item; the entry that opens one keeps its own state.
void ApplyEnablers(HMENU handle, TWindow& owner, HWND initialTarget) {
    MenuObject* menu = LookupMenu(handle);
    if (!menu) {
        return;
    }
    for (auto& entry : menu->Items) {
        if (entry.Popup) {
            ApplyEnablers(entry.Popup, owner, initialTarget);
            continue;
        }
        if (entry.Flags & MF_SEPARATOR) {
            continue;
        }
        TCommandEnabler enabler(entry.Id, owner.GetHandle());
        owner.RouteCommandEnable(initialTarget, enabler);
        // A command nobody handles is disabled.
        const bool enabled = enabler.GetHandled() && enabler.GetEnabled();
        // The old state is cleared first, so nothing remains from the last time the menu was
        // shown. A command that is handled but disabled gets MF_GRAYED, and a check state other
        // than Checked shows no mark.
        entry.Flags = (entry.Flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (enabled ? 0 : MF_GRAYED) |
                      (enabler.GetCheck() == TCommandEnabler::Checked ? MF_CHECKED : 0);
        if (enabler.IsTextSet()) {
            entry.Text = enabler.GetText();
        }
    }
}

namespace {

// An action for a command item: its text, id, state and check mark.
QAction* AddItemAction(QMenu& qmenu, const TPopupMenuItem& item) {
    QAction* action = qmenu.addAction(FromCp1252(item.Text));
    action->setData(item.Id);
    action->setEnabled(item.Enabled);
    // Only a checked item is checkable, since Qt toggles a checkable action when it is triggered
    // and an unchecked one would gain a mark.
    action->setCheckable(item.Checked);
    action->setChecked(item.Checked);
    return action;
}

} // namespace

// With a receiver, a triggered action delivers its command to that window. With null, the actions
// only carry their ids and the caller reads the choice from QMenu::exec.
void FillQMenu(QMenu& qmenu, const std::vector<TPopupMenuItem>& items, TWindow* receiver) {
    for (const auto& item : items) {
        if (item.Separator) {
            qmenu.addSeparator();
        } else if (!item.Items.empty()) {
            QMenu* sub = qmenu.addMenu(FromCp1252(item.Text));
            FillQMenu(*sub, item.Items, receiver);
            if (receiver) {
                // Closing a submenu does not end the whole menu, so its close is not reported.
                // Tracking the top menu is left to the caller.
                TrackMenuSelection(*sub, receiver->GetHandle(), false);
            }
        } else {
            QAction* action = AddItemAction(qmenu, item);
            if (receiver) {
                const UINT id = item.Id;
                // The handle is captured, not the window, and looked up again when the action
                // fires, so a window that has gone by then gets nothing.
                HWND handle = receiver->GetHandle();
                QObject::connect(action, &QAction::triggered, [handle, id] {
                    if (TWindow* w = TWindow::FromHandle(handle)) {
                        DispatchGuard guard;
                        // A menu's command passes the application's message
                        // filter first, as a command posted by a menu does.
                        const WPARAM command = MAKEWPARAM(static_cast<WORD>(id), 0);
                        if (TApplication* app = TApplication::Current()) {
                            MSG msg{handle, WM_COMMAND, command, 0, 0, {}};
                            // A message the filter has consumed must not reach the window as well.
                            if (app->ProcessAppMsg(msg)) {
                                return;
                            }
                        }
                        w->HandleMessage(WM_COMMAND, command, 0);
                    }
                });
            }
        }
    }
}

// Reports the highlighted item as WM_MENUSELECT, id in the low word and flags in the high word; an
// item that opens a submenu sends id 0 with MF_POPUP. The menu is the context of the connections,
// so they end with it.
void TrackMenuSelection(QMenu& qmenu, HWND receiver, bool reportClose) {
    QObject::connect(&qmenu, &QMenu::hovered, &qmenu, [receiver](QAction* action) {
        TWindow* w = TWindow::FromHandle(receiver);
        if (!w || action->isSeparator()) {
            return;
        }
        const UINT flags = action->menu() ? MF_POPUP : MF_STRING;
        const UINT id = action->menu() ? 0 : action->data().toUInt();
        DispatchGuard guard;
        w->HandleMessage(WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(flags)), 0);
    });
    if (reportClose) {
        QObject::connect(&qmenu, &QMenu::aboutToHide, &qmenu, [receiver] {
            if (TWindow* w = TWindow::FromHandle(receiver)) {
                DispatchGuard guard;
                // Flags of 0xFFFF with a null menu handle are the Win32 sign that the menu has
                // closed.
                w->HandleMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
            }
        });
    }
}

QMenu* MakeSystemQMenu(TWindow& window, QWidget* parent) {
    auto* qmenu = new QMenu(parent);
    // The window's handle, also while its widget is still being made.
    const auto owner = reinterpret_cast<HWND>(&window);
    // The items are built again at every opening, so changes to the window's system menu show the
    // next time. If the window no longer exists, the snapshot is of a null handle and the menu
    // stays empty.
    QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, owner] {
        qmenu->clear();
        TWindow* w = TWindow::FromHandle(owner);
        HMENU menu = w ? w->GetSystemMenu(false) : nullptr;
        for (const TPopupMenuItem& item : Snapshot(menu)) {
            if (item.Separator) {
                qmenu->addSeparator();
                continue;
            }
            QAction* action = AddItemAction(*qmenu, item);
            const UINT id = item.Id;
            // Posted, as Windows does, so the application's message filter sees it.
            QObject::connect(action, &QAction::triggered, [owner, id] { ::PostMessage(owner, WM_SYSCOMMAND, id, 0); });
        }
    });
    return qmenu;
}

} // namespace OWL::detail

namespace OWL {

bool ChooseHighlightedMenuItem() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // A guarded pointer, because closing the menus may delete the action.
    QPointer<QAction> action = menu ? menu->activeAction() : nullptr;
    // An item that opens a submenu, a separator or a disabled item cannot be chosen; the menus
    // then stay open.
    if (!action || action->menu() || action->isSeparator() || !action->isEnabled()) {
        return false;
    }
    // The open menus close first, as a chosen item closes them.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    // Tested again after the closing. The result is true even if the action went away with its
    // menu.
    if (action) {
        action->trigger();
    }
    return true;
}

} // namespace OWL

using namespace OWL::detail;

// Menu bars and popups are the same kind of object here; what a menu serves as depends on where
// its handle is used.
HMENU CreateMenu() { return NewMenu(); }

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU handle) {
    std::unique_ptr<MenuObject> menu;
    {
        std::lock_guard<std::mutex> lock(MenusMutex());
        auto it = Menus().find(reinterpret_cast<MenuObject*>(handle));
        if (it == Menus().end()) {
            return FALSE;
        }
        // Takes the menu out of the table under the lock, then destroys the submenus after
        // releasing it. The recursive calls lock the same mutex, which is not recursive, so
        // holding it would deadlock.
        menu = std::move(it->second);
        Menus().erase(it);
    }
    for (auto& item : menu->Items) {
        if (item.Popup) {
            DestroyMenu(item.Popup);
        }
    }
    return TRUE;
}

// The returned handle still belongs to this menu, which destroys it along with itself.
HMENU GetSubMenu(HMENU handle, int position) {
    MenuObject* menu = LookupMenu(handle);
    if (!menu || position < 0 || position >= static_cast<int>(menu->Items.size())) {
        return nullptr;
    }
    return menu->Items[position].Popup;
}

int GetMenuItemCount(HMENU handle) {
    MenuObject* menu = LookupMenu(handle);
    return menu ? static_cast<int>(menu->Items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position) {
    MenuObject* menu = LookupMenu(handle);
    // A popup entry has no command id, so it gives the same result as a bad position.
    if (!menu || position < 0 || position >= static_cast<int>(menu->Items.size()) ||
        menu->Items[position].Popup) {
        return 0xFFFFFFFF;
    }
    return menu->Items[position].Id;
}

namespace {

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, const char* text) {
    MenuItem item;
    // Only the state bits are stored. A popup is recognised by its handle and not by MF_POPUP, and
    // lookup bits such as MF_BYPOSITION are dropped.
    item.Flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
    item.Text = text ? text : "";
    if (flags & MF_POPUP) {
        item.Popup = reinterpret_cast<HMENU>(idOrPopup);
    } else {
        item.Id = static_cast<UINT>(idOrPopup);
    }
    return item;
}

} // namespace

BOOL InsertMenu(HMENU handle, UINT item, UINT flags, UINT_PTR idOrPopup, const char* text) {
    MenuObject* menu = LookupMenu(handle);
    if (!menu) {
        return FALSE;
    }
    // The end is the fallback for both lookups: position 7 in a menu of 3 items, or a command that
    // is not found, appends the new item.
    auto position = menu->Items.end();
    if (flags & MF_BYPOSITION) {
        if (item < menu->Items.size()) {
            position = menu->Items.begin() + item;
        }
    } else {
        // Searches this menu's own items only, without going into submenus as FindItem does.
        position = std::find_if(menu->Items.begin(), menu->Items.end(), [item](const MenuItem& entry) {
            return !entry.Popup && !(entry.Flags & MF_SEPARATOR) && entry.Id == item;
        });
    }
    menu->Items.insert(position, MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL AppendMenu(HMENU handle, UINT flags, UINT_PTR idOrPopup, const char* text) {
    MenuObject* menu = LookupMenu(handle);
    if (!menu) {
        return FALSE;
    }
    menu->Items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL DeleteMenu(HMENU handle, UINT item, UINT flags) {
    MenuObject* menu = LookupMenu(handle);
    if (!menu) {
        return FALSE;
    }
    if (flags & MF_BYPOSITION) {
        if (item >= menu->Items.size()) {
            return FALSE;
        }
        // Read before the erase, which removes the entry holding it. Destroying the popup
        // afterwards takes its own submenus along.
        HMENU popup = menu->Items[item].Popup;
        menu->Items.erase(menu->Items.begin() + item);
        if (popup) {
            DestroyMenu(popup);
        }
        return TRUE;
    }
    // Removes the first match in depth-first order and returns at once, so the erased iterator is
    // not used again.
    for (auto it = menu->Items.begin(); it != menu->Items.end(); ++it) {
        if (!it->Popup && !(it->Flags & MF_SEPARATOR) && it->Id == item) {
            menu->Items.erase(it);
            return TRUE;
        }
        if (it->Popup && DeleteMenu(it->Popup, item, flags)) {
            return TRUE;
        }
    }
    return FALSE;
}

// `enable` carries both the way to look up the item and its new state. Returns the former state,
// so graying an enabled item gives 0, while 0xFFFFFFFF means there is no such item.
UINT EnableMenuItem(HMENU handle, UINT item, UINT enable) {
    MenuObject* menu = LookupMenu(handle);
    MenuItem* entry = menu ? FindItem(menu, item, enable) : nullptr;
    if (!entry) {
        return 0xFFFFFFFF;
    }
    const UINT previous = entry->Flags & (MF_GRAYED | MF_DISABLED);
    entry->Flags = (entry->Flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

DWORD CheckMenuItem(HMENU handle, UINT item, UINT check) {
    MenuObject* menu = LookupMenu(handle);
    MenuItem* entry = menu ? FindItem(menu, item, check) : nullptr;
    if (!entry) {
        return 0xFFFFFFFF;
    }
    // Only the check bit is returned and replaced; the enabled state stays as it was.
    const DWORD previous = entry->Flags & MF_CHECKED;
    entry->Flags = (entry->Flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    OWL::TWindow* window = OWL::TWindow::FromHandle(owner);
    if (!LookupMenu(menu) || !window) {
        return FALSE;
    }
    // The owner says which of its commands are available.
    ApplyEnablers(menu, *window, owner);
    OWL::TPopupMenuRequest request;
    request.Items = Snapshot(menu);
    request.ScreenPoint = OWL::TPoint(x, y);
    request.Flags = flags;
    request.Owner = owner;
    UINT chosen = 0;
    {
        // A copy, so the handler runs without the handler lock held and may itself install another
        // one.
        const OWL::TPopupMenuHandler handler = OWL::detail::CurrentPopupMenuHandler();
        if (handler) {
            chosen = handler(menu, request);
        } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QMenu qmenu(window->GetWidget());
            // No receiver: the choice is taken from exec and delivered below. With a receiver the
            // command would reach the owner twice.
            FillQMenu(qmenu, request.Items, nullptr);
            // exec returns null when the menu is dismissed, which leaves `chosen` at 0. The same
            // holds when there is neither a handler nor a QApplication to show a menu.
            if (QAction* action = qmenu.exec(QPoint(x, y))) {
                chosen = action->data().toUInt();
            }
        }
    }
    if (flags & TPM_RETURNCMD) {
        // The caller gets the id itself and no message is posted; 0 means nothing was chosen.
        return static_cast<BOOL>(chosen);
    }
    if (chosen) {
        ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    }
    return TRUE;
}

namespace OWL {

namespace {
std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}
TPopupMenuHandler& CurrentHandler() {
    static TPopupMenuHandler handler;
    return handler;
}
} // namespace

TPopupMenuHandler detail::CurrentPopupMenuHandler() {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    return CurrentHandler();
}

TPopupMenuHandler SetPopupMenuHandler(TPopupMenuHandler handler) {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    // Returns the previous handler so that the caller can put it back later.
    return std::exchange(CurrentHandler(), std::move(handler));
}

// Stands in for the user: each popup is recorded and answered with the next queued choice. With 5
// and 7 queued, the first popup gets 5, the second 7 and later ones 0, as if dismissed.
TPopupMenuRecorder::TPopupMenuRecorder() {
    Previous = SetPopupMenuHandler([this](HMENU, const TPopupMenuRequest& request) {
        std::lock_guard<std::mutex> lock(Mutex);
        Recorded.push_back(request);
        if (Choices.empty()) {
            return UINT{0};
        }
        const UINT choice = Choices.front();
        Choices.erase(Choices.begin());
        return choice;
    });
}

// The installed handler refers to this object, so it has to be replaced before the object goes.
// Nested recorders must end in reverse order, because each restores the handler it found.
TPopupMenuRecorder::~TPopupMenuRecorder() { SetPopupMenuHandler(std::move(Previous)); }

void TPopupMenuRecorder::QueueChoice(UINT command) {
    std::lock_guard<std::mutex> lock(Mutex);
    Choices.push_back(command);
}

std::vector<TPopupMenuRequest> TPopupMenuRecorder::Menus() const {
    // The copy is made under the lock, so the caller can read it while further popups are
    // recorded.
    std::lock_guard<std::mutex> lock(Mutex);
    return Recorded;
}

std::size_t TPopupMenuRecorder::Count() const {
    std::lock_guard<std::mutex> lock(Mutex);
    return Recorded.size();
}

// ---------------------------------------------------------------------------

TMenu::TMenu() : Handle(::CreateMenu()) {}

TMenu::TMenu(HMENU handle, bool autoDelete) : Handle(handle), ShouldDelete(autoDelete) {}

TMenu::TMenu(const TModule& module, TResId id) : Handle(module.LoadMenu(id)) {}

TMenu::~TMenu() {
    if (Handle && ShouldDelete) {
        ::DestroyMenu(Handle);
    }
}

int TMenu::GetMenuItemCount() const { return ::GetMenuItemCount(Handle); }
UINT TMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(Handle, position); }
HMENU TMenu::GetSubMenu(int position) const { return ::GetSubMenu(Handle, position); }

// Returns 0 when there is no usable buffer or no such item. By command it looks at this menu's own
// items only, while GetMenuState also searches the submenus.
int TMenu::GetMenuString(UINT item, char* buffer, int size, UINT flags) const {
    MenuObject* menu = LookupMenu(Handle);
    if (!menu || !buffer || size <= 0) {
        return 0;
    }
    MenuItem* entry = nullptr;
    if (flags & MF_BYPOSITION) {
        entry = item < menu->Items.size() ? &menu->Items[item] : nullptr;
    } else {
        for (auto& e : menu->Items) {
            if (!e.Popup && e.Id == item) {
                entry = &e;
                break;
            }
        }
    }
    if (!entry) {
        return 0;
    }
    return win::CopyToBuffer(entry->Text, buffer, size);
}

bool TMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const char* text) {
    return ::AppendMenu(Handle, flags, idOrPopup, text);
}
bool TMenu::InsertMenu(UINT item, UINT flags, UINT_PTR idOrPopup, const char* text) {
    return ::InsertMenu(Handle, item, flags, idOrPopup, text);
}
bool TMenu::DeleteMenu(UINT item, UINT flags) { return ::DeleteMenu(Handle, item, flags) != FALSE; }

// Reports whether the item was found. The plain result would not do, as it is 0 for an item that
// was enabled before.
bool TMenu::EnableMenuItem(UINT item, UINT enable) { return ::EnableMenuItem(Handle, item, enable) != 0xFFFFFFFF; }
bool TMenu::CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(Handle, item, check) != 0xFFFFFFFF; }

UINT TMenu::GetMenuState(UINT item, UINT flags) const {
    MenuObject* menu = LookupMenu(Handle);
    MenuItem* entry = menu ? FindItem(menu, item, flags) : nullptr;
    return entry ? entry->Flags : 0xFFFFFFFF;
}

// The menu belongs to the window, so this wrapper does not destroy it.
TSystemMenu::TSystemMenu(HWND window, bool revert) : TMenu(::GetSystemMenu(window, revert), false) {}

TPopupMenu::TPopupMenu() : TMenu(::CreatePopupMenu(), true) {}

TPopupMenu::TPopupMenu(HMENU handle, bool autoDelete) : TMenu(handle, autoDelete) {}

// The reserved value and the rectangle have no effect on the call below. With TPM_RETURNCMD the
// result is the chosen command, otherwise it only says whether the menu could be tracked.
int TPopupMenu::TrackPopupMenu(UINT flags, const TPoint& point, int reserved, HWND owner, const TRect* rect) {
    return ::TrackPopupMenu(Handle, flags, point.x, point.y, reserved, owner, rect);
}

int TPopupMenu::TrackPopupMenu(UINT flags, int x, int y, int reserved, HWND owner, const TRect* rect) {
    return ::TrackPopupMenu(Handle, flags, x, y, reserved, owner, rect);
}

TMenuDescr::TMenuDescr(TResId id, int fg, int eg, int cg, int og, int wg, int hg, TModule* module)
    : Id(id), Module(module), GroupCount{fg, eg, cg, og, wg, hg},
      Handle(module ? module->LoadMenu(id) : nullptr) {}

// Loads the menu anew instead of sharing the handle, because each descriptor destroys its own in
// the destructor. Changes made to the other's loaded menu are not copied.
TMenuDescr::TMenuDescr(const TMenuDescr& other)
    : Id(other.Id), Module(other.Module), GroupCount{other.GroupCount[0], other.GroupCount[1],
                                                     other.GroupCount[2], other.GroupCount[3],
                                                     other.GroupCount[4], other.GroupCount[5]},
      Handle(other.Module ? other.Module->LoadMenu(other.Id) : nullptr) {}

TMenuDescr::~TMenuDescr() {
    if (Handle) {
        ::DestroyMenu(Handle);
    }
}

} // namespace OWL

// Builds a new menu from the template at every call, so the caller owns the result and may change
// it. A null module or an id without a menu gives null.
HMENU LoadMenu(HINSTANCE module, UINT id) {
    if (!module) {
        return nullptr;
    }
    const auto* menu = win::ResourceModule::FromHandle(module)->FindMenu(id);
    return menu ? MenuFromTemplate(*menu) : nullptr;
}

namespace OWL {

void TrackContextMenu(TWindow& window, const TModule& module, TResId id, const TPoint& at) {
    TMenu menu(module, id);
    // Shows the first popup of the resource. `menu` is declared first so that it outlives this
    // wrapper and the tracking.
    TPopupMenu popup(menu.GetSubMenu(0));
    TPoint origin = at;
    // The point arrives in client coordinates, while tracking places the menu on the screen. As
    // TPM_RETURNCMD is not passed, the choice reaches the window as a posted WM_COMMAND.
    window.ClientToScreen(origin);
    popup.TrackPopupMenu(TPM_RIGHTBUTTON, origin, 0, window.GetHandle());
}

} // namespace OWL
