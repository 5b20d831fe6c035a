#pragma once

// Menus built from a module's menu resources (Resources.h): TMenu over an
// HMENU, TPopupMenu for pop-up (context) menus, TMenuDescr for a view's menu
// with OWL's group counts.
//
// Tracking a pop-up menu goes through one process-wide handler, as message
// boxes do: the program's handler shows a QMenu at the point and waits for
// the choice; tests install a PopupMenuRecorder, which records each menu
// (its items with their enabled state and the point) and chooses as told.
// Before a menu shows, its owner's command enablers decide which items are
// enabled and checked.

#include "platform/owl/Module.h"
#include "platform/win/Resources.h"
#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinMessages.h"
#include "shared/Export.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace OWL {

class TWindow;

class CLY_EXPORT TMenu {
public:
    TMenu(); // an empty menu
    // Borrows (NoAutoDelete) or takes over a menu handle.
    explicit TMenu(HMENU handle, bool autoDelete = false);
    // Menu resource `id` of the module; check IsValid().
    TMenu(const TModule& module, TResId id);
    virtual ~TMenu();
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;

    HMENU GetHandle() const { return Handle; }
    operator HMENU() const { return Handle; }
    bool IsValid() const { return Handle != nullptr; }

    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const; // 0xFFFFFFFF for a popup
    HMENU GetSubMenu(int position) const;
    int GetMenuString(UINT item, char* buffer, int size, UINT flags) const;
    bool AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    // Inserts before `item` (a position with MF_BYPOSITION, else a command
    // id); at the end when there is no such item.
    bool InsertMenu(UINT item, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    // Removes an item (a command id, or a position with MF_BYPOSITION; a
    // popup removed by position is destroyed with it).
    bool DeleteMenu(UINT item, UINT flags);
    bool EnableMenuItem(UINT item, UINT enable);
    bool CheckMenuItem(UINT item, UINT check);
    UINT GetMenuState(UINT item, UINT flags) const;

protected:
    HMENU Handle = nullptr;
    bool ShouldDelete = true;
};

class CLY_EXPORT TPopupMenu : public TMenu {
public:
    TPopupMenu(); // an empty pop-up menu
    explicit TPopupMenu(HMENU handle, bool autoDelete = false);

    // Shows the menu at `point` (screen coordinates) for `owner`. The
    // chosen command is sent to the owner as WM_COMMAND, or returned with
    // TPM_RETURNCMD. Returns 0 when nothing was chosen.
    int TrackPopupMenu(UINT flags, const TPoint& point, int reserved, HWND owner,
                       const TRect* rect = nullptr);
    int TrackPopupMenu(UINT flags, int x, int y, int reserved, HWND owner,
                       const TRect* rect = nullptr);
};

// A window's system menu (TWindow::GetSystemMenu), borrowed.
class CLY_EXPORT TSystemMenu : public TMenu {
public:
    explicit TSystemMenu(HWND window, bool revert = false);
};

// A view's or frame's menu: the menu resource and how many of its popups
// belong to each of OWL's six groups (File, Edit, Container, Object,
// Window, Help).
class CLY_EXPORT TMenuDescr {
public:
    enum TGroup { FileGroup, EditGroup, ContainerGroup, ObjectGroup, WindowGroup, HelpGroup, NumGroups };

    TMenuDescr(TResId id, int fg, int eg, int cg, int og, int wg, int hg,
               TModule* module = nullptr);
    TMenuDescr(const TMenuDescr& other);
    ~TMenuDescr();
    TMenuDescr& operator=(const TMenuDescr&) = delete;

    TResId GetId() const { return Id; }
    TModule* GetModule() const { return Module; }
    int GetGroupCount(int group) const { return GroupCount[group]; }
    // The menu made from the resource (null when the module has none).
    HMENU GetHandle() const { return Handle; }
    operator HMENU() const { return Handle; }

private:
    TResId Id;
    TModule* Module;
    int GroupCount[NumGroups];
    HMENU Handle;
};

// One item of a tracked menu as the handler sees it.
struct TPopupMenuItem {
    std::string Text; // as in the resource, "&Copy\tCtrl+C"
    UINT Id = 0;
    bool Enabled = true;
    bool Checked = false;
    bool Separator = false;
    std::vector<TPopupMenuItem> Items; // a sub-popup's items
};

struct TPopupMenuRequest {
    std::vector<TPopupMenuItem> Items;
    TPoint ScreenPoint;
    UINT Flags = 0;
    HWND Owner = nullptr;
};

// Returns the chosen command id, 0 for none.
using TPopupMenuHandler = std::function<UINT(HMENU menu, const TPopupMenuRequest& request)>;

// Installs the process-wide handler and returns the previous one. Without
// one, a QMenu is shown.
CLY_EXPORT TPopupMenuHandler SetPopupMenuHandler(TPopupMenuHandler handler);

// Records every tracked pop-up menu while it lives; chooses the queued
// commands in order, then nothing.
class CLY_EXPORT TPopupMenuRecorder {
public:
    TPopupMenuRecorder();
    ~TPopupMenuRecorder();
    TPopupMenuRecorder(const TPopupMenuRecorder&) = delete;
    TPopupMenuRecorder& operator=(const TPopupMenuRecorder&) = delete;

    void QueueChoice(UINT command);
    std::vector<TPopupMenuRequest> Menus() const;
    std::size_t Count() const;

private:
    mutable std::mutex Mutex;
    std::vector<TPopupMenuRequest> Recorded;
    std::vector<UINT> Choices;
    TPopupMenuHandler Previous;
};

// What the Return key does in an open menu: closes the open menus and
// chooses the highlighted command item. False (nothing done) when no menu
// is open or the highlighted item is no enabled command.
CLY_EXPORT bool ChooseHighlightedMenuItem();

} // namespace OWL

// The Windows calls.
CLY_EXPORT HMENU CreateMenu();
CLY_EXPORT HMENU CreatePopupMenu();
CLY_EXPORT BOOL DestroyMenu(HMENU menu);
CLY_EXPORT HMENU GetSubMenu(HMENU menu, int position);
CLY_EXPORT int GetMenuItemCount(HMENU menu);
CLY_EXPORT UINT GetMenuItemID(HMENU menu, int position);
CLY_EXPORT BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* text);
CLY_EXPORT BOOL InsertMenu(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, const char* text);
CLY_EXPORT BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
CLY_EXPORT UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
CLY_EXPORT DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
CLY_EXPORT BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                               const RECT* rect);
