#pragma once

// What the game's tests share: a clock the tests move by hand, a host that
// records what the rules ask of the scene, and key states.

#include "app/shell/game/AsteroidsRules.h"
#include "platform/win/MultimediaClock.h"

#include <array>
#include <vector>

namespace gametest {

// The multimedia clock, held still until a test moves it; installed for
// the object's lifetime.
class ManualClock {
public:
    explicit ManualClock(DWORD start = 100000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Advance(DWORD ms);
    DWORD Now() const;

private:
    win::MillisecondClock previous_;
};

// Records the sounds asked for; textures and rock outlines are numbers.
class RecordingHost : public game::GameHost {
public:
    void PlaySound(int resource) override { Sounds.push_back(resource); }
    unsigned RandomTexture() override { return NextTexture; }
    void RebuildAsteroidLists() override { ++OutlineRebuilds; }

    std::vector<int> Sounds;
    unsigned NextTexture = 7;
    int OutlineRebuilds = 0;
};

// A key state with the given virtual keys down.
std::array<BYTE, 256> Keys(std::initializer_list<int> down = {});

// A game's rules on a 400 x 300 world (top 0.75), on the title screen.
void StartWorld(game::AsteroidsRules& rules, int width = 400, int height = 300);

// Runs `frames` frames of `ms` each with the given keys.
void RunFrames(game::AsteroidsRules& rules, ManualClock& clock, int frames, DWORD ms = 20,
               const std::array<BYTE, 256>& keys = Keys());

} // namespace gametest
