/*
 * Keeps one process-wide provider that answers which window has the focus; without one, the answer
 * is null.
 */
#include "platform/win/Focus.h"

#include <mutex>
#include <utility>

namespace win {
namespace {
std::mutex providerMutex;
FocusProvider& Provider() {
    static FocusProvider provider;
    return provider;
}
} // namespace

FocusProvider SetFocusProvider(FocusProvider provider) {
    std::lock_guard<std::mutex> lock(providerMutex);
    return std::exchange(Provider(), std::move(provider));
}
} // namespace win

HWND GetFocus() {
    win::FocusProvider provider;
    {
        std::lock_guard<std::mutex> lock(win::providerMutex);
        // Copied so that it runs without the lock and may itself call SetFocusProvider.
        provider = win::Provider();
    }
    return provider ? provider() : nullptr;
}
