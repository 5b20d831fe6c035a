#pragma once

// Work that waits until a view is on the screen: a program that opens a
// recording at its start shows the recording first and does what the user
// need not wait for (connecting the database) right after.

#include "shared/Export.h"

#include <functional>

class QObject;

namespace OWL {

// Runs `action` once, from the event loop, after the next paint of a view's
// window (any TView) has been drawn; never while `context` is gone. A later
// call replaces an action still waiting.
CLY_EXPORT void AfterNextViewPaint(QObject* context, std::function<void()> action);

// Whether an action is still waiting for a view's paint.
CLY_EXPORT bool ViewPaintAwaited();

// Runs the waiting action (from the event loop) at once, when one waits:
// for a program that finds no view will be painted soon.
CLY_EXPORT void RunViewPaintActionNow();

// Called by the window layer once it has drawn a view's window.
CLY_EXPORT void ViewPainted();

} // namespace OWL
