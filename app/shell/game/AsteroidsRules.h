#pragma once

// The rules of the Asteroids game: the sprites of one game, what happens to
// them in one frame (motion, hits, score, lives, levels, the ship's
// explosion and return, the saucer and its shots), and what the keys do.
// Nothing here draws: the scene (AsteroidsGame) draws the state after each
// frame, records the display lists the sprites are drawn with, and plays
// the sounds the rules ask for.
//
// Time comes from the multimedia clock (timeGetTime) and chance from the
// game's own generator (GameWorld.h), so a game started with the same seed
// under the same clock plays the same every time.
//
// States: lives 0 before the first size (nothing runs); -2 on the title
// screen, where the rocks drift and saucers play on their own; 1 or more
// while a game is played; 0 or less after the game is over.

#include "app/shell/game/Sprites.h"
#include "platform/win/WinTypes.h"

#include <array>
#include <list>
#include <memory>
#include <vector>

namespace game {

// The game's sounds: WAVE resources of the program.
enum GameSound : int {
    kSoundBigBang = 9000,    // a large rock or the ship explodes
    kSoundMediumBang = 9001, // a medium rock
    kSoundSmallBang = 9002,  // a small rock
    kSoundExtraLife = 9005,
    kSoundShot = 9006, // the ship's and the saucer's shots
    kSoundBigSaucer = 9007,
    kSoundSmallSaucer = 9008,
    kSoundThrust = 9009,
};

// What the rules need of the scene that shows them.
class GameHost {
public:
    virtual ~GameHost() = default;
    // Plays a sound; a sound still playing goes on undisturbed.
    virtual void PlaySound(int resource) = 0;
    // The texture a new rock gets (0: none).
    virtual unsigned RandomTexture() = 0;
    // Records new rock outlines for a new level (sets AsteroidLists).
    virtual void RebuildAsteroidLists() = 0;
};

class AsteroidsRules {
public:
    // Sizes, speeds and points of the game.
    static constexpr double kAsteroidBaseSize = 0.15;
    static constexpr double kShipWidth = 0.06;
    static constexpr double kShipHeight = 0.045;
    static constexpr int kShipBullets = 4;
    static constexpr int kStars = 100;
    static constexpr int kParticles = 32;
    static constexpr int kMaxAsteroidsPerLevel = 8;

    explicit AsteroidsRules(GameHost& host);
    ~AsteroidsRules();
    AsteroidsRules(const AsteroidsRules&) = delete;
    AsteroidsRules& operator=(const AsteroidsRules&) = delete;

    // The ship and the explosion debris (once the scene is ready).
    void CreateShip();
    // The window's client size changed: the world, the stars and the
    // title screen. False (and nothing changes) for an empty size, the
    // size already had, or before the ship exists.
    bool Resize(int width, int height);

    // One frame: the clock, the motion of everything, hits, the saucer,
    // the level's end, then the keys (`keys`: 256 bytes of key state, a
    // key is down when its high bit is set). False before the first size.
    bool Frame(const BYTE* keys);

    void StartGame();
    void NewGame();
    void ResetClock();
    void Pause() { Paused = true; }
    void Resume();
    void StartLevel();
    void RetextureAsteroids();

    // ---- Steps of a frame, public for the scene and for tests.
    std::shared_ptr<Asteroid> MakeAsteroid(int sizeIndex, unsigned texture);
    void RotateShip(double delta);
    void AddScore(int points);
    void ShipDestroyed();
    void UpdateExplosion(double dt);
    std::shared_ptr<Asteroid> SplitAsteroid(Asteroid& a, const GamePoint& hitVelocity);
    void PlayExplosion(int sizeIndex);
    void CheckShipHits(double dt);
    void Fire();
    void Hyperspace();
    void ReadKeyboard(const BYTE* keys);
    void UpdateStars(double speed, double dt);

    // ---- The saucer.
    void SpawnSaucer(bool big);
    void DestroySaucer();
    void KillSaucerBullet();
    int NearestWrapOffset(const GamePoint& reference, const GamePoint& target) const;
    double AimAtShip() const;
    double AimAtNearestAsteroid(const GamePoint& reference) const;
    void SaucerFire();
    void CheckSaucerHits();
    void SaucerPhase(double dt);

    // ---- State.
    bool IsInitialised() const { return Initialised; }
    bool IsPaused() const { return Paused; }
    int Lives = 0;
    int Score = 0;
    int Level = 0;
    int AsteroidsPerLevel = 4;
    int BulletsInFlight = 0;
    double Now = 0.0;           // ms
    double Previous = 0.0;      // ms
    double Dt = 0.0;            // s
    double LevelTime = 0.0;     // ms
    double LastShot = 0.0;      // ms
    double HyperspaceEnd = 0.0; // ms, 0 none
    double RespawnAfter = 0.0;  // ms, 0 none
    double NextSaucer = 0.0;    // ms
    double SaucerFireTimer = 1.0;
    double ExtraLifeTimer = 0.0;
    double ExplosionTime = 0.0;
    double BaseRotationRate = 2.5;
    double MaxRotationRate = 6.0;
    double RotationRate = 2.5;
    bool LeftHeld = false;
    bool RightHeld = false;

    std::array<GamePoint, 9> WrapOffsets{};
    std::array<GamePoint, 3> AsteroidSizes{};
    // Display lists the sprites are drawn with (0 until the scene records them).
    std::array<int, 3> AsteroidLists{};
    int SaucerList = 0;
    std::array<int, 4> DebrisLists{};

    std::vector<std::unique_ptr<Star>> Stars;
    // Front to back is the order of updating, drawing and testing.
    std::list<std::shared_ptr<Asteroid>> Asteroids;
    std::array<std::unique_ptr<Bullet>, kShipBullets> ShipBullets;
    std::unique_ptr<Ship> ShipSprite;
    std::list<std::shared_ptr<Particle>> Debris;
    std::unique_ptr<Saucer> SaucerSprite;
    Bullet SaucerBullet{0.0, 0.0, 0.0};

private:
    void ShipPhase(double dt);
    void ShipBulletsPhase(double dt);
    void EndOfLevel();
    // Explodes a rock hit with `hitVelocity`: a small one is erased (the
    // iterator moves on), a larger one splits.
    void BreakAsteroid(std::list<std::shared_ptr<Asteroid>>::iterator& it, const GamePoint& hitVelocity);

    GameHost& Host;
    bool Initialised = false;
    bool Paused = false;
    int ClientWidth = 0;
    int ClientHeight = 0;
};

} // namespace game
