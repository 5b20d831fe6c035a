#pragma once

// Per-library resources loaded by number: the string table, bitmaps, menus,
// accelerator tables and dialog templates. On Windows these were compiled
// into each library; here each library fills its own ResourceModule in code
// (normally once, from a function-local static) and hands its HINSTANCE to
// the window layer's TModule.
//
// Texts are narrow code page 1252, as everywhere in the system.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace win {

// One menu item or popup of a menu resource. A popup has children; a
// separator has neither text nor id. The text may carry a tab followed by
// the shortcut text ("&Copy\tCtrl+C").
struct MenuItemTemplate {
    std::string text;
    UINT id = 0;
    std::vector<MenuItemTemplate> children;
    bool separator = false;
    bool grayed = false; // the item starts grayed (MF_GRAYED)

    bool IsPopup() const { return !children.empty(); }
    static MenuItemTemplate Item(std::string text, UINT id) { return {std::move(text), id, {}, false}; }
    static MenuItemTemplate GrayedItem(std::string text, UINT id) {
        return {std::move(text), id, {}, false, true};
    }
    static MenuItemTemplate Popup(std::string text, std::vector<MenuItemTemplate> items) {
        return {std::move(text), 0, std::move(items), false};
    }
    static MenuItemTemplate Separator() { return {{}, 0, {}, true}; }
};

// A menu resource: its top-level items (normally popups).
struct MenuTemplate {
    std::vector<MenuItemTemplate> items;
};

// One accelerator: a virtual-key code (or character) with FVIRTKEY,
// FSHIFT, FCONTROL, FALT flags, and the command it sends.
struct AcceleratorTemplate {
    BYTE flags = 0;
    WORD key = 0;
    WORD command = 0;
};

// One control of a dialog template, in dialog units. The class is the
// Windows class name: "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX".
struct DialogItemTemplate {
    std::string className;
    std::string text;
    int id = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
};

// A dialog resource: caption, position and size in dialog units, the
// font the units are measured in, and the controls in tab order.
struct DialogTemplate {
    std::string caption;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
    std::string fontName = "MS Sans Serif";
    int fontPointSize = 8;
    std::vector<DialogItemTemplate> items;
};

// The resources of one library. Thread-safe: libraries may register and
// load from any thread.
class CLY_EXPORT ResourceModule {
public:
    explicit ResourceModule(std::string name);
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    const std::string& Name() const { return name_; }
    HINSTANCE Handle() { return reinterpret_cast<HINSTANCE>(this); }
    static ResourceModule* FromHandle(HINSTANCE handle) {
        return reinterpret_cast<ResourceModule*>(handle);
    }

    // String table. An empty text is not stored (as on Windows, a string
    // table has no empty entries), so "not found" and "empty" are one case.
    void AddString(UINT id, std::string text);
    void AddStrings(std::initializer_list<std::pair<UINT, const char*>> entries);
    std::optional<std::string> FindString(UINT id) const;

    // Bitmaps, given as the bytes of a bitmap (.BMP) file, as a resource
    // script names them. Stored as a packed DIB (header, colour table,
    // bits). Returns false when the bytes are not a usable bitmap file.
    bool AddBitmapFile(UINT id, const BYTE* data, std::size_t size);
    // The packed DIB of a bitmap, or null when there is none.
    const std::vector<BYTE>* FindBitmap(UINT id) const;

    void AddMenu(UINT id, MenuTemplate menu);
    const MenuTemplate* FindMenu(UINT id) const;

    void AddAccelerators(UINT id, std::vector<AcceleratorTemplate> table);
    const std::vector<AcceleratorTemplate>* FindAccelerators(UINT id) const;

    void AddDialog(UINT id, DialogTemplate dialog);
    const DialogTemplate* FindDialog(UINT id) const;

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::map<UINT, std::string> strings_;
    std::map<UINT, std::vector<BYTE>> bitmaps_;
    std::map<UINT, MenuTemplate> menus_;
    std::map<UINT, std::vector<AcceleratorTemplate>> accelerators_;
    std::map<UINT, DialogTemplate> dialogs_;
};

} // namespace win

// Copies string `id` of the module into `buffer` (at most size - 1 bytes and
// a terminating zero) and returns the number of bytes copied, 0 when the
// module has no such string (the buffer then holds an empty string).
CLY_EXPORT int LoadString(HINSTANCE module, UINT id, char* buffer, int size);
