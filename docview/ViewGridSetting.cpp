/*
 * Keeps one on/off flag per view name as text in the current user's registry. Both public
 * functions go through OpenViewKey, which opens the key or creates it, so even a first read can
 * leave a new key behind. Each closes the handle it got.
 */
#include "docview/ViewGridSetting.h"

#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace clydocvw {

namespace {

std::string ViewSettingsKey(const char* viewName) {
    return RegistryRootKey + ViewsSubKey + (viewName ? viewName : "");
}

HKEY OpenViewKey(const char* viewName, REGSAM access) {
    HKEY key = nullptr;
    const std::string path = ViewSettingsKey(viewName);
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                       &key, nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

} // namespace

bool ReadViewGridSetting(const char* viewName, bool whenMissing) {
    HKEY key = OpenViewKey(viewName, KEY_READ);
    if (!key) {
        return whenMissing;
    }
    bool gridOn = whenMissing;
    char buffer[20] = {};
    // One byte stays free so the text always ends in a zero.
    DWORD size = sizeof(buffer) - 1;
    // Text longer than 19 bytes makes the query fail, and whenMissing stands. Text that is no
    // number reads as 0, so the flag is off.
    if (RegQueryValueEx(key, "Grid", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS) {
        gridOn = std::strtol(buffer, nullptr, 10) != 0;
    }
    RegCloseKey(key);
    return gridOn;
}

void SaveViewGridSetting(const char* viewName, bool gridOn) {
    HKEY key = OpenViewKey(viewName, KEY_WRITE);
    if (!key) {
        return;
    }
    const char* text = gridOn ? "1" : "0";
    RegSetValueEx(key, "Grid", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)));
    RegCloseKey(key);
}

} // namespace clydocvw
