#pragma once

// Inside the window layer: publishing a top-level frame for other processes
// and the calls on windows of other processes (WindowFinder.h). Not part of
// the interface.

#include "platform/owl/Window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QObject;

namespace OWL::detail {

// Starts answering other processes for `window` when its class name is not
// the default one; the answering stops when the object is deleted. Null
// when the window is not published (default class name, or another live
// window of the user already has the class name).
std::unique_ptr<QObject> PublishWindow(TWindow& window);

enum class RemoteOperation { IsWindow, IsIconic, IsZoomed, ShowWindow, BringWindowToTop };

// Whether `handle` is a window of another process found by FindWindowEx.
bool IsRemoteWindow(HWND handle);
// The remote window's answer; nothing when it does not answer (gone).
std::optional<std::int64_t> RemoteCall(HWND handle, RemoteOperation operation, int argument = 0);
std::optional<std::string> RemoteWindowText(HWND handle);

} // namespace OWL::detail
