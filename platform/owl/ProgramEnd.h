#pragma once

// The end of the program as the libraries see it. When the session ends
// from outside, the program announces it here before it closes anything.
// Work that the user-interface thread waits for in a local event loop (a
// computation on worker threads) listens and stops early, so that the end
// is not held up behind it. The libraries need not know the program.

#include "shared/Export.h"

#include <functional>

namespace OWL {

// Announces the end: every listener's call runs once, on the calling
// thread, before this returns. Later announcements do nothing.
CLY_EXPORT void AnnounceProgramEnd();
// True once the end has been announced (for the rest of the process).
CLY_EXPORT bool IsProgramEnding();

// Listens while it lives: `onEnd` runs once when the end is announced, or
// in the constructor when it already was. `onEnd` must be quick and must
// neither make nor destroy listeners.
class CLY_EXPORT TProgramEndListener {
public:
    explicit TProgramEndListener(std::function<void()> onEnd);
    ~TProgramEndListener();
    TProgramEndListener(const TProgramEndListener&) = delete;
    TProgramEndListener& operator=(const TProgramEndListener&) = delete;

private:
    friend void AnnounceProgramEnd();
    std::function<void()> OnEnd;
};

} // namespace OWL
