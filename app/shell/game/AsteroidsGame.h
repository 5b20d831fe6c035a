#pragma once

// AsteroidsGame: the OpenGL scene of the hidden Asteroids game. It holds
// the game's rules (AsteroidsRules), records the display lists the sprites
// are drawn with, loads the rock textures and the sounds, and draws the
// state of the game: stars, rocks, bullets, the ship or its explosion,
// the saucer, the score and the spare ships, and the title or game-over
// texts.
//
// The window advances the game one frame per timer tick (Advance) and then
// repaints, which draws (Render) without advancing: painting the window
// twice draws the same frame twice, and the game runs at the tick's pace.

#include "app/shell/game/AsteroidsRules.h"
#include "platform/ogl/OGL.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game {

class GameSounds;

class AsteroidsGame : public OGL, private GameHost {
public:
    // A game whose sounds and pictures are resources of `module`, its
    // chance seeded with `seed`.
    AsteroidsGame(HINSTANCE module, std::uint32_t seed);
    // A game seeded with the time of day.
    explicit AsteroidsGame(HINSTANCE module);
    ~AsteroidsGame() override;

    bool Resize(int width, int height) override;
    bool Init() override;
    bool Render() override;
    void Generate() override;

    // One frame of the game with the keyboard as it is now. False before
    // the first size.
    bool Advance();
    // One frame with the given key state (256 bytes, high bit = down).
    bool Advance(const BYTE* keys);

    void Pause() { Rules.Pause(); }
    void Resume() { Rules.Resume(); }
    void RetextureAsteroids() { Rules.RetextureAsteroids(); }
    void OnMouseClick(const OWL::TPoint&) {}

    // The first of April: new rocks get the playful textures.
    bool GetAprilFlag() const { return AprilFlag; }
    void SetAprilFlag(bool on) { AprilFlag = on; }
    void ToggleAprilFlag() { AprilFlag = !AprilFlag; }
    const std::vector<unsigned>& GetTextures() const { return Textures; }

    AsteroidsRules& GetRules() { return Rules; }
    const AsteroidsRules& GetRules() const { return Rules; }
    int GetLives() const { return Rules.Lives; }
    GameSounds* GetSounds() { return Sounds.get(); }

    // GameHost
    unsigned RandomTexture() override;
    void PlaySound(int resource) override;
    void RebuildAsteroidLists() override;

private:
    void ReleaseObjects();
    void DrawFrame();
    void DrawShip();
    void DrawTexts();
    void DrawTitle();
    void Text(double x, double y, double sx, double sy, const char* text);

    HINSTANCE Module = nullptr;
    AsteroidsRules Rules;
    std::unique_ptr<GameSounds> Sounds;
    std::vector<unsigned> Textures;
    bool AprilFlag = false;
};

} // namespace game
