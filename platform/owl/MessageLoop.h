#pragma once

// The application's message loop pieces that are not tied to one window:
// the message record the application's message filter sees (MSG), thread
// timers (SetTimer without a window, whose WM_TIMER goes to the filter)
// and ending the loop with a quit code (PostQuitMessage).
//
// The filter: while a TApplication exists, every key press and mouse
// button press anywhere in the program is turned into a MSG (WM_KEYDOWN or
// WM_SYSKEYDOWN with the virtual-key code; WM_LBUTTONDOWN, WM_RBUTTONDOWN
// or WM_MBUTTONDOWN with the modifier flags and the point in the window's
// client coordinates; the WM_NC* form when the press is on a frame's
// caption or border) and handed to TApplication::ProcessAppMsg before the
// window sees it.

#include "platform/win/WinMessages.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

// Presses outside a window's client area.
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{};
};

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// With a window: the window's timer `id` (TWindow::SetTimer). Without one:
// a thread timer with a new id (the given id is ignored, as on Windows),
// whose WM_TIMER (wParam = the id) goes to the application's message
// filter every `elapse` milliseconds; `proc`, when given, is called
// instead. Returns the timer's id, 0 on failure.
CLY_EXPORT UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
// Stops a timer made by SetTimer; FALSE when there is none.
CLY_EXPORT BOOL KillTimer(HWND window, UINT_PTR id);

// Ends the application's event loop with `exitCode` once the events
// already queued have run (a quit posted before the loop starts ends it
// as soon as it starts).
CLY_EXPORT void PostQuitMessage(int exitCode);
