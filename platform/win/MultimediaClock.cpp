/*
 * Serves timeGetTime from an atomically swapped clock function, or from the steady clock while
 * none is installed.
 */
#include "platform/win/MultimediaClock.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<win::MillisecondClock> installedClock{nullptr};

DWORD SteadyMilliseconds() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits, so the count returns to 0 after 4294967295.
    return static_cast<DWORD>(static_cast<unsigned long long>(ms));
}

} // namespace

DWORD timeGetTime() {
    const win::MillisecondClock clock = installedClock.load();
    return clock ? clock() : SteadyMilliseconds();
}

namespace win {

MillisecondClock SetMillisecondClock(MillisecondClock clock) {
    return installedClock.exchange(clock);
}

} // namespace win
