#pragma once

// Runs a conversation with an online server on a worker thread while a
// small progress form with Cancel shows over `owner`. The window keeps
// handling its events meanwhile; the call returns the work's result once
// the work has ended. Cancel (the button, Escape or the window's close
// button) sets the flag the work is given and cancels the server call under
// way; the form stays, blocking other commands, until the work has ended.
// The end of the program cancels the work in the same way.

#include "platform/win/WinTypes.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace calyra::reports {

// Runs `work` on a new thread and waits for it as described above, the
// form captioned "Online Reports" or `caption`.
void RunOffGuiThread(HWND owner, const std::string& prompt,
                     const std::function<void(const std::atomic<bool>& cancel)>& work);
void RunOffGuiThread(HWND owner, const std::string& caption, const std::string& prompt,
                     const std::function<void(const std::atomic<bool>& cancel)>& work);

template <typename Work>
auto RunWithProgress(HWND owner, const std::string& prompt, Work work)
    -> decltype(work(std::declval<const std::atomic<bool>&>())) {
    using Result = decltype(work(std::declval<const std::atomic<bool>&>()));
    std::optional<Result> result;
    RunOffGuiThread(owner, prompt, [&](const std::atomic<bool>& cancel) { result.emplace(work(cancel)); });
    return std::move(*result);
}

} // namespace calyra::reports
