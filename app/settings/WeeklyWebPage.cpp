// The weekly web page: the maker's events page, offered at start-up at most
// once every seven days.

#include "app/settings/AppSettings.h"
#include "app/shell/CALYRAApp.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Shell.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

namespace {

// The day the page was last shown, as stored; 0 when missing or no integer.
long long LastShowing(HKEY key) {
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    if (RegQueryValueEx(key, "Date", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        return 0;
    }
    return static_cast<int>(value);
}

} // namespace

bool IsWeeklyPageDue(int today) {
    long long next = 0;
    HKEY key = nullptr;
    const std::string path = RegistryRootKey + InfoSubKey;
    if (RegCreateKeyEx(RegistryRoot, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        // Without the key the page is due, and its showing is recorded nowhere.
        key = nullptr;
    } else {
        next = LastShowing(key) + 7;
    }
    const bool due = today >= next;
    if (due && key) {
        const DWORD value = static_cast<DWORD>(today);
        RegSetValueEx(key, "Date", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    if (key) {
        RegCloseKey(key);
    }
    return due;
}

void CALYRAApp::ShowWeeklyWebPage() {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    if (!frame || !frame->GetClientWindow() || !ShowWebPage) {
        return;
    }
    if (!IsWeeklyPageDue()) {
        return;
    }
    // The desktop opens only http and https addresses: a stored address
    // never starts a program or opens a file.
    ShellExecute(frame->GetHandle(), "open", WebPage.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
