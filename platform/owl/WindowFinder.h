#pragma once

// Finding a window by its class name, also in another process of the same
// user: how a second start of the program finds the running one's main
// window (whose class name its frame sets by overriding GetClassName).
//
// A top-level frame whose class name is not the default one publishes
// itself while it exists: it listens on a local socket named from the class
// name in the user's private runtime folder (RuntimeFolder.h) and answers
// only processes of the same user (the peer's credentials are checked on
// both ends). FindWindowEx looks among this process's windows first, then
// asks that socket; a window found there gets a handle that the window
// calls below accept: IsWindow, IsIconic, IsZoomed, ShowWindow,
// BringWindowToTop, GetWindowText.
//
//   HWND running = FindWindowEx(nullptr, nullptr, "CALYRA_WINDOW", nullptr);
//   if (running) { BringWindowToTop(running); if (IsIconic(running)) ShowWindow(running, SW_RESTORE); }

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <cstddef>
#include <string>

// The first window after `childAfter` whose class name is `className` and,
// when given, whose caption is `windowName`: among the top-level windows
// (this process's, then a published one of another process) when `parent`
// is null, else among `parent`'s child windows. Null when there is none.
CLY_EXPORT HWND FindWindowEx(HWND parent, HWND childAfter, const char* className, const char* windowName);

// The most bytes a message may carry to another process, and the lowest
// message number it may be (the private messages; window messages of the
// system are never taken from another process).
constexpr std::size_t kMaxMessageData = 512;
constexpr UINT kFirstPrivateMessage = 0x8000;

// Sends the private message `msg` with `wParam` (lParam 0) to a window of
// another process found by FindWindowEx, handing `size` bytes of `data`
// (at most kMaxMessageData) over for the time the message is handled, and
// waits until it has been handled. The receiver's answer; 0 when the
// message was refused, the window is not another process's or it did not
// answer.
CLY_EXPORT LRESULT SendMessageWithData(HWND window, UINT msg, WPARAM wParam, const void* data, std::size_t size);

// While a message sent with SendMessageWithData is handled in this
// process: its bytes (exactly as sent); at any other time null.
CLY_EXPORT const std::string* ReceivedMessageData();
