/*
 * Saves and restores window rectangles through the registry, building each path by joining
 * strings. On saving, SaveFramePosition takes the frame's screen rectangle, ScreenToClient turns
 * it into position and size, and SaveViewPosition writes it; GetViewPosition reads the same four
 * values back in that form. No registry handle outlives the call that opened it.
 */
#include "docview/ScreenLayout.h"

#include "platform/owl/Window.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <algorithm>

namespace {

// A name that stands for exactly one key below its parent.
bool IsKeyName(const char* name) {
    if (!name || !*name) {
        return false;
    }
    for (const char* p = name; *p; ++p) {
        if (*p == '\\') {
            return false;
        }
    }
    return true;
}

// A key path given by the program itself ("\Layouts\JVA\"): no empty part
// between its separators, so it cannot name the root or climb elsewhere.
bool IsLayoutKey(const std::string& key) {
    return key.find("\\\\") == std::string::npos && !key.empty();
}

// Whether `parent` has the sub-key `name`.
bool HasSubKey(const std::string& parent, const char* name) {
    // Opening the key is the test, and the handle is closed at once. No separator is added, so
    // `parent` must end in a backslash.
    HKEY key = nullptr;
    if (RegOpenKeyEx(RegistryRoot, (RegistryRootKey + parent + name).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

} // namespace

TScreenLayout::TScreenLayout(std::string name, std::string key)
    : Name(std::move(name)), Key(std::move(key)) {}

TScreenLayout::~TScreenLayout() = default;

bool TScreenLayout::LayoutExists() {
    // Looks for Name below LayoutsSubKey; Key, which the two position methods use, plays no part
    // here.
    return IsKeyName(Name.c_str()) && HasSubKey(LayoutsSubKey, Name.c_str());
}

bool TScreenLayout::GetViewPosition(const char* view, OWL::TRect& r) {
    if (!IsKeyName(view) || !IsLayoutKey(Key) || !HasSubKey(Key, view)) {
        return false;
    }
    HKEY key = nullptr;
    if (RegOpenKeyEx(RegistryRoot, (RegistryRootKey + Key + view).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    // A value that cannot be read leaves the one read before it.
    DWORD value = 0;
    // `value` is shared by the four calls, so their order matters: with Left 10 and Top missing,
    // top becomes 10 too. A missing Left gives 0.
    auto read = [&](const char* name) {
        DWORD size = sizeof value;
        DWORD type = 0;
        RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        return static_cast<int>(value & 0xFFFF);
    };
    r.left = read("Left");
    r.top = read("Top");
    r.right = read("Right");
    r.bottom = read("Bottom");
    RegCloseKey(key);
    return true;
}

void TScreenLayout::SaveViewPosition(const char* view, OWL::TRect& r) {
    if (!IsKeyName(view) || !IsLayoutKey(Key)) {
        return;
    }
    HKEY key = nullptr;
    // Opens the view's key or creates it, with any missing parents, so a first save needs no
    // preparation.
    if (RegCreateKeyEx(RegistryRoot, (RegistryRootKey + Key + view).c_str(), 0, nullptr,
                       REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return;
    }
    // Reading keeps 16 bits, so a stored -8 would come back as 65528.
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    auto write = [&](const char* name, LONG v) {
        const DWORD value = static_cast<DWORD>(v);
        RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    };
    write("Left", r.left);
    write("Top", r.top);
    write("Right", r.right);
    write("Bottom", r.bottom);
    RegCloseKey(key);
}

void TScreenLayout::ScreenToClient(OWL::TWindow* w, OWL::TRect& r) {
    if (!w) {
        return;
    }
    OWL::TPoint topLeft(r.left, r.top);
    OWL::TPoint bottomRight(r.right, r.bottom);
    // Both corners are converted before subtracting. With the client origin at screen (100, 50),
    // corners (150, 80) and (450, 280) become (50, 30) and (350, 230), stored as 50, 30, 300, 200.
    w->ScreenToClient(topLeft);
    w->ScreenToClient(bottomRight);
    r = OWL::TRect(topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
}

bool TScreenLayout::SaveFramePosition(const char* view, OWL::TWindow* client, OWL::TWindow* frame) {
    if (!frame || !client || frame->IsIconic()) {
        return false;
    }
    OWL::TRect r = frame->GetWindowRect();
    ScreenToClient(client, r);
    SaveViewPosition(view, r);
    return true;
}
