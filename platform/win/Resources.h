#pragma once

// Per-library resources loaded by number: the string table, bitmaps, menus,
// accelerator tables, dialog templates and raw data resources (RCDATA). On Windows these were compiled
// into each library; here each library fills its own ResourceModule in code
// (normally once, from a function-local static) and hands its HINSTANCE to
// the window layer's TModule.
//
// Texts are narrow code page 1252, as everywhere in the system.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Handle of a found raw resource (FindResource).
struct HRSRC__;
using HRSRC = HRSRC__*;

// A resource number as the pointer-typed name the resource calls take.
inline const char* MAKEINTRESOURCE(UINT id) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id & 0xFFFF));
}
// Raw data resources.
inline const char* const RT_RCDATA = MAKEINTRESOURCE(10);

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
    // A bitmap whose file bytes are made when it is first looked up (the
    // pictures the program draws itself), so that registering it costs
    // nothing at start-up. The maker runs once, outside the module's lock;
    // bytes that are no usable bitmap file leave no bitmap.
    using BitmapMaker = std::function<std::vector<BYTE>()>;
    void AddLazyBitmapFile(UINT id, BitmapMaker make);
    // The packed DIB of a bitmap, or null when there is none.
    const std::vector<BYTE>* FindBitmap(UINT id) const;

    // Icons, given as the bytes of an image file (PNG or BMP). One icon
    // resource may hold several sizes: each call adds one picture.
    void AddIconImage(UINT id, std::vector<BYTE> imageFile);
    // The pictures of icon `id`, or null when there is none.
    const std::vector<std::vector<BYTE>>* FindIcon(UINT id) const;

    void AddMenu(UINT id, MenuTemplate menu);
    const MenuTemplate* FindMenu(UINT id) const;

    void AddAccelerators(UINT id, std::vector<AcceleratorTemplate> table);
    const std::vector<AcceleratorTemplate>* FindAccelerators(UINT id) const;

    void AddDialog(UINT id, DialogTemplate dialog);
    const DialogTemplate* FindDialog(UINT id) const;

    // Raw resources by type and number (RCDATA is type 10): the bytes as
    // the resource script embeds them. Adding a resource again replaces
    // it for later look-ups; handles found before stay readable.
    void AddData(UINT type, UINT id, std::vector<BYTE> bytes);
    void AddData(UINT type, UINT id, const void* data, std::size_t size);
    const std::vector<BYTE>* FindData(UINT type, UINT id) const;
    // Takes a raw resource out of later look-ups (tests that install and
    // withdraw their own data); handles found before stay readable.
    void RemoveData(UINT type, UINT id);

    // The same for a type given by name ("WAVE"); names are compared
    // without regard to case, as the resource calls do.
    void AddData(const std::string& type, UINT id, std::vector<BYTE> bytes);
    const std::vector<BYTE>* FindData(const std::string& type, UINT id) const;
    void RemoveData(const std::string& type, UINT id);

    // A raw resource whose bytes are made when it is first looked up
    // (pictures and sounds the program draws or synthesises itself), so
    // that registering it costs nothing at start-up. The maker runs once,
    // outside the module's lock, and may look up other resources.
    using DataMaker = std::function<std::vector<BYTE>()>;
    void AddLazyData(UINT type, UINT id, DataMaker make);
    void AddLazyData(const std::string& type, UINT id, DataMaker make);

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::map<UINT, std::string> strings_;
    mutable std::map<UINT, std::vector<BYTE>> bitmaps_;
    // Bitmaps not made yet, by number.
    mutable std::map<UINT, std::shared_ptr<BitmapMaker>> bitmapMakers_;
    std::map<UINT, std::vector<std::vector<BYTE>>> icons_;
    std::map<UINT, MenuTemplate> menus_;
    std::map<UINT, std::vector<AcceleratorTemplate>> accelerators_;
    std::map<UINT, DialogTemplate> dialogs_;
    // Raw resources by type key ("#10" for numbered types, the upper-case
    // name otherwise) and number.
    using DataKey = std::pair<std::string, UINT>;
    struct DataSlot {
        std::shared_ptr<const std::vector<BYTE>> bytes;
        std::shared_ptr<DataMaker> make; // until the bytes are made
    };
    void AddSlot(const DataKey& key, DataSlot slot);
    const std::vector<BYTE>* FindSlot(const DataKey& key) const;
    void RemoveSlot(const DataKey& key);
    mutable std::map<DataKey, DataSlot> data_;
    mutable std::vector<std::shared_ptr<const std::vector<BYTE>>> replacedData_;
};

} // namespace win

// Copies string `id` of the module into `buffer` (at most size - 1 bytes and
// a terminating zero) and returns the number of bytes copied, 0 when the
// module has no such string (the buffer then holds an empty string).
CLY_EXPORT int LoadString(HINSTANCE module, UINT id, char* buffer, int size);

// Raw resources, as the Windows calls. Names are numbers made with
// MAKEINTRESOURCE; types are such numbers (RT_RCDATA) or names ("WAVE"). FindResource gives null when the module has no such
// resource; LoadResource gives the loaded block (null for a null handle),
// LockResource its bytes and SizeofResource its size. Resources live as
// long as their module: FreeResource has nothing to release.
CLY_EXPORT HRSRC FindResource(HINSTANCE module, const char* name, const char* type);
CLY_EXPORT HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
CLY_EXPORT DWORD SizeofResource(HINSTANCE module, HRSRC resource);
CLY_EXPORT void* LockResource(HGLOBAL loaded);
CLY_EXPORT BOOL FreeResource(HGLOBAL loaded);
