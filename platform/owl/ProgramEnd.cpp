#include "platform/owl/ProgramEnd.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace OWL {
namespace {

// The flag changes only under the mutex, so that a listener made while the
// end is announced is called exactly once: by the announcement when it was
// listed before, by its constructor when after.
std::mutex ListenersMutex;
std::vector<TProgramEndListener*> Listeners;
std::atomic<bool> Ending{false};

} // namespace

void AnnounceProgramEnd() {
    const std::lock_guard<std::mutex> lock(ListenersMutex);
    if (Ending.exchange(true)) {
        return;
    }
    for (TProgramEndListener* listener : Listeners) {
        listener->OnEnd();
    }
}

bool IsProgramEnding() {
    return Ending.load();
}

TProgramEndListener::TProgramEndListener(std::function<void()> onEnd) : OnEnd(std::move(onEnd)) {
    bool ended = false;
    {
        const std::lock_guard<std::mutex> lock(ListenersMutex);
        Listeners.push_back(this);
        ended = Ending.load();
    }
    if (ended) {
        OnEnd();
    }
}

TProgramEndListener::~TProgramEndListener() {
    const std::lock_guard<std::mutex> lock(ListenersMutex);
    Listeners.erase(std::remove(Listeners.begin(), Listeners.end(), this), Listeners.end());
}

} // namespace OWL
