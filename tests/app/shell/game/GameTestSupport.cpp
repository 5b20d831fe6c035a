/*
 * Lets a test play the game frame by frame without waiting. A hand-moved time stands in for the
 * millisecond clock, and each frame run advances it before the rules are called.
 */
#include "tests/app/shell/game/GameTestSupport.h"

#include <atomic>

namespace gametest {

namespace {

// One value serves every ManualClock: a nested clock overwrites the time, and its destructor
// restores the clock function but not this value.
std::atomic<DWORD> manualNow{0};

DWORD ManualNow() {
    return manualNow.load();
}

} // namespace

ManualClock::ManualClock(DWORD start) {
    manualNow = start;
    previous_ = win::SetMillisecondClock(&ManualNow);
}

ManualClock::~ManualClock() {
    win::SetMillisecondClock(previous_);
}

void ManualClock::Advance(DWORD ms) {
    manualNow += ms;
}

DWORD ManualClock::Now() const {
    return manualNow.load();
}

std::array<BYTE, 256> Keys(std::initializer_list<int> down) {
    std::array<BYTE, 256> keys{};
    for (int key : down) {
        // The high bit marks a key as down, as in a Windows keyboard state.
        keys[static_cast<std::size_t>(key)] = 0x80;
    }
    return keys;
}

void StartWorld(game::AsteroidsRules& rules, int width, int height) {
    rules.CreateShip();
    rules.Resize(width, height);
}

void RunFrames(game::AsteroidsRules& rules, ManualClock& clock, int frames, DWORD ms,
               const std::array<BYTE, 256>& keys) {
    for (int i = 0; i < frames; ++i) {
        clock.Advance(ms);
        rules.Frame(keys.data());
    }
}

} // namespace gametest
