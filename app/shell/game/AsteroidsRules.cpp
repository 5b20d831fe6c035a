/*
 * Plays one Asteroids game a frame at a time, timed by the multimedia clock, and asks the host for
 * sounds, textures and rock outlines. CreateShip has to run first and Resize second; until a
 * Resize succeeds, Frame does nothing. A frame moves stars and bullets, tests hits, moves the
 * rocks, handles the ship and the saucer, looks for a cleared level and reads the keys last. Lives
 * decides which parts run: below 1 the rocks still drift, but ship hits are not tested, the ship
 * does not return and Enter starts a game.
 */
#include "app/shell/game/AsteroidsRules.h"

#include "platform/win/MultimediaClock.h"

#include <cmath>
#include <numbers>

namespace game {

namespace {

constexpr double kPi = std::numbers::pi;

// Virtual-key codes the game reads.
constexpr int kKeyEnter = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeySpace = 32;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;

// A rock that would start on the ship is placed again; a bounded number of
// tries keeps a world too small for the rule from hanging the frame.
constexpr int kPlacementTries = 1000;

// A null table reads as no key down, so a frame can run without a keyboard.
bool Down(const BYTE* keys, int key) {
    return keys && (keys[key] & 0x80) != 0;
}

// Smaller rocks are worth more. Size index 0 is the smallest, 2 the largest.
int PointsOf(int sizeIndex) {
    switch (sizeIndex) {
    case 0: return 100;
    case 1: return 50;
    default: return 20;
    }
}

} // namespace

AsteroidsRules::AsteroidsRules(GameHost& host) : Host(host) {
    // The bullet slots are filled once and reused by Fire, so the loops below can dereference them
    // without a null test.
    for (auto& bullet : ShipBullets) {
        bullet = std::make_unique<Bullet>(0.0, 0.0, 0.0);
    }
    // Gives sides of 0.0495, 0.099 and 0.15, in the order of the size index.
    const double sizes[3] = {kAsteroidBaseSize * 0.33, kAsteroidBaseSize * 0.66, kAsteroidBaseSize};
    for (int i = 0; i < 3; ++i) {
        AsteroidSizes[static_cast<std::size_t>(i)] = {sizes[i], sizes[i]};
    }
}

AsteroidsRules::~AsteroidsRules() = default;

// Resize refuses to work until this has made the ship. DebrisLists is read here, so its lists have
// to be recorded before the call. The 32 particles share the four lists, eight to each.
void AsteroidsRules::CreateShip() {
    ShipSprite = std::make_unique<Ship>(-kShipWidth, -kShipHeight, kShipWidth, kShipHeight, true);
    Debris.clear();
    for (int i = 0; i < kParticles; ++i) {
        auto particle = std::make_shared<Particle>();
        particle->SetDisplayList(DebrisLists[static_cast<std::size_t>(i % 4)]);
        Debris.push_front(std::move(particle));
    }
}

// Each accepted size starts over at the title screen, even in the middle of a game. The test for
// an unchanged size keeps a repeated call from ending the game.
bool AsteroidsRules::Resize(int width, int height) {
    if (width < 1 || height < 1 || (width == ClientWidth && height == ClientHeight) || !ShipSprite) {
        return false;
    }
    ClientWidth = width;
    ClientHeight = height;
    GameWorld& world = World();
    // The world is always 2 wide, and its height follows the window's shape, with y growing
    // upwards. For 800 by 600, top is 0.75, so y runs from 0.75 down to -0.75 and the wrap shifts
    // are 2 and 1.5.
    const double top = static_cast<double>(height) / width;
    world.Rect = {-1.0, top, 1.0, -top};
    const double w = world.Rect.right - world.Rect.left;
    const double h = world.Rect.top - world.Rect.bottom;
    WrapOffsets = {GamePoint{-w, h}, {-w, 0.0}, {-w, -h}, {0.0, h},  {0.0, 0.0},
                   {0.0, -h},        {w, h},    {w, 0.0}, {w, -h}};
    world.BulletRange = 0.025 * std::fmax(world.Rect.right, world.Rect.top);

    Stars.clear();
    for (int i = 0; i < kStars; ++i) {
        const double size = RandomInt(2) + 1;
        const double x = RandomSigned(1000) * 0.001;
        const double y = RandomSigned(1000) * top * 0.001;
        Stars.push_back(std::make_unique<Star>(x, y, size));
    }
    Initialised = true;
    // StartGame lays out the rocks but also sets three lives and resets the ship. The two lines
    // after it turn that into the title screen, so they have to follow it.
    StartGame();
    Lives = -2;
    ShipSprite->SetActive(false);
    return true;
}

// The order matters: NewGame sets the rock count and the saucer time that StartLevel reads, and
// the new outlines have to exist before MakeAsteroid hands them to the rocks.
void AsteroidsRules::StartGame() {
    NewGame();
    Host.RebuildAsteroidLists();
    StartLevel();
}

// Leaves the rocks alone; StartLevel replaces them.
void AsteroidsRules::NewGame() {
    if (SaucerSprite) {
        DestroySaucer();
    }
    if (SaucerBullet.IsActive()) {
        KillSaucerBullet();
    }
    Lives = 3;
    Score = 0;
    Level = 0;
    if (ShipSprite) {
        ShipSprite->Reset();
    }
    AsteroidsPerLevel = 4;
    ResetClock();
}

// Previous becomes the current time, so the next frame measures only from here. Now stays 0 until
// Frame sets it, which lets the 20 second saucer delay outlast the 10 second one in StartLevel.
void AsteroidsRules::ResetClock() {
    Now = 0.0;
    Previous = timeGetTime();
    NextSaucer = Previous + 20000.0;
    SaucerFireTimer = 1.0;
    HyperspaceEnd = 0.0;
    LevelTime = 0.0;
    ExtraLifeTimer = 0.0;
}

// Restarting the clock keeps the length of the pause out of the next frame's time step; otherwise
// everything would jump ahead by it. It also restarts the saucer delay and clears a running
// hyperspace or extra-life timer.
void AsteroidsRules::Resume() {
    if (Paused) {
        ResetClock();
        Paused = false;
    }
}

// `sizeIndex` has to be 0 to 2, as it indexes the size and list arrays. The rock starts at the
// origin without motion set, so the caller places it and gives it speed and spin.
std::shared_ptr<Asteroid> AsteroidsRules::MakeAsteroid(int sizeIndex, unsigned texture) {
    const GamePoint size = AsteroidSizes[static_cast<std::size_t>(sizeIndex)];
    auto asteroid =
        std::make_shared<Asteroid>(0.0, 0.0, size.x, size.y, true, PointsOf(sizeIndex), texture);
    asteroid->SetDisplayList(AsteroidLists[static_cast<std::size_t>(sizeIndex)]);
    asteroid->SetSizeIndex(sizeIndex);
    return asteroid;
}

void AsteroidsRules::StartLevel() {
    Asteroids.clear();
    const GameRect& world = World().Rect;
    // Rocks are kept six ship widths clear of where the ship is now. With a width of 0.06 that is
    // a margin of 0.36.
    const GameRect safe = InflateRect(ShipSprite->GetRect(), 6.0 * ShipSprite->GetWidth());
    for (int i = 0; i < AsteroidsPerLevel; ++i) {
        auto asteroid = MakeAsteroid(2, Host.RandomTexture());
        int tries = 0;
        do {
            asteroid->SetPosition(RandomSigned(1000) * world.left * 0.001,
                                  RandomSigned(1000) * world.top * 0.001);
        } while (asteroid->Intersects(safe) && ++tries < kPlacementTries);
        double vx = 0.0;
        double vy = 0.0;
        // Draws again until the rock has a noticeable speed. Draws of 30 and 30 give 0.04 + 0.04 =
        // 0.08 and are rejected; 60 and 30 give 0.12 and pass.
        do {
            vx = RandomSigned(100) / 750.0;
            vy = RandomSigned(100) / 750.0;
        } while (std::fabs(vx) + std::fabs(vy) < 0.1);
        asteroid->SetVelocity(vx, vy);
        asteroid->SetSpin(RandomSigned(100) * 0.02);
        Asteroids.push_front(std::move(asteroid));
    }
    // Keeps the saucer away for the first 10 seconds of a level without bringing forward a later
    // time already set.
    NextSaucer = std::fmax(NextSaucer, Now + 10000.0);
}

void AsteroidsRules::RotateShip(double delta) {
    ShipSprite->SetAngle(std::fmod(ShipSprite->GetAngle() + delta, 360.0));
}

// Grants a life when the score enters a new ten thousand: 9980 + 50 = 10030 takes the quotient
// from 0 to 1. One call grants at most one life.
void AsteroidsRules::AddScore(int points) {
    const int before = Score / 10000;
    Score += points;
    if (Score / 10000 != before) {
        Lives += 1;
        ExtraLifeTimer = 2.0;
    }
}

// Clearing the active flag stops further rocks in the same pass from costing another life. The
// exploding flag then makes ShipPhase run UpdateExplosion, even when the last life is gone.
void AsteroidsRules::ShipDestroyed() {
    Lives -= 1;
    ShipSprite->SetVelocity(0.0, 0.0);
    ShipSprite->SetExploding(true);
    ShipSprite->SetActive(false);
    Host.PlaySound(kSoundBigBang);
    ExplosionTime = 0.0;
    const GamePoint centre = ShipSprite->GetCenter();
    for (auto& particle : Debris) {
        particle->SetPosition(centre.x, centre.y);
        const double a = RandomReal(180) / kPi;
        const double s = RandomReal(100) * 0.0025;
        particle->SetVelocity(s * std::cos(a), s * std::sin(a));
        particle->SetSpin(RandomSigned(100) * 0.05);
        particle->SetActive(true);
        particle->SetBrightness(1.0);
    }
}

// Has three stages: the wreck shakes for 0.3 s, the debris flies until 1.5 s, then the explosion
// ends and the ship waits at least another 500 ms before returning.
void AsteroidsRules::UpdateExplosion(double dt) {
    ExplosionTime += dt;
    if (ExplosionTime > 1.5) {
        ShipSprite->SetExploding(false);
        RespawnAfter = timeGetTime() + 500.0;
    } else if (ExplosionTime >= 0.3) {
        for (auto& particle : Debris) {
            particle->Move(dt, true);
            // Falls from 0.8 at 0.3 s to 0 at 1.5 s. Past 0.75 s it is below 0.5, and each frame
            // then speeds the debris up by 5 percent.
            const double brightness = (1.5 - ExplosionTime) / 1.5;
            particle->SetBrightness(brightness);
            if (brightness < 0.5) {
                const GamePoint v = particle->GetVelocity();
                particle->SetVelocity(v.x * 1.05, v.y * 1.05);
            }
        }
    } else {
        // The wreck shakes where it was hit (the scene draws it so).
        GamePoint centre = ShipSprite->GetCenter();
        centre.x += RandomSigned(10) * 0.0002;
        centre.y += RandomSigned(10) * 0.0002;
        ShipSprite->SetCenter(centre);
    }
}

// Turns `a` into one of the two pieces and returns the other, which the caller has to add to the
// list. The size index has to be at least 1, since the pieces use the index below it.
std::shared_ptr<Asteroid> AsteroidsRules::SplitAsteroid(Asteroid& a, const GamePoint& hitVelocity) {
    const GamePoint v = a.GetVelocity();
    const int d = a.GetSizeIndex() - 1;
    // The pieces get v plus and minus k times its perpendicular, so they part to either side and
    // their velocities still add up to 2v. An angle of 0 gives k = 20/27, about 0.74: v = (0.1, 0)
    // becomes (0.1, -0.074) and (0.1, 0.074).
    const double k = (AngleBetween(v, hitVelocity) / kPi + 2.0) * 10.0 / 27.0;
    a.SetVelocity(v.x + k * v.y, v.y - k * v.x);
    a.SetDisplayList(AsteroidLists[static_cast<std::size_t>(d)]);
    a.SetSizeIndex(d);
    const GamePoint size = AsteroidSizes[static_cast<std::size_t>(d)];
    const GameRect r = a.GetRect();
    a.SetRect({r.left, r.top, r.left + size.x, r.top - size.y});
    a.SetPoints(PointsOf(d));
    // The hit had switched the rock off; as a piece it is live again.
    a.SetActive(true);

    auto b = MakeAsteroid(d, a.GetTexture());
    b->SetPosition(r.left, r.top);
    b->SetVelocity(v.x - k * v.y, v.y + k * v.x);
    b->SetSpin(RandomSigned(100) * 0.02);
    return b;
}

void AsteroidsRules::PlayExplosion(int sizeIndex) {
    Host.PlaySound(sizeIndex == 0 ? kSoundSmallBang : sizeIndex == 1 ? kSoundMediumBang : kSoundBigBang);
}

void AsteroidsRules::BreakAsteroid(std::list<std::shared_ptr<Asteroid>>::iterator& it,
                                   const GamePoint& hitVelocity) {
    Asteroid& a = **it;
    // The sound comes before the split, which lowers the size index it is chosen by.
    PlayExplosion(a.GetSizeIndex());
    if (a.GetSizeIndex() < 1) {
        it = Asteroids.erase(it);
        return;
    }
    // The new piece goes to the front, so this pass does not visit it.
    Asteroids.push_front(SplitAsteroid(a, hitVelocity));
    ++it;
}

// A hit only marks the rock inactive. BreakAsteroid acts on it after the bullet and ship tests,
// because erasing it earlier would leave `a` dangling.
void AsteroidsRules::CheckShipHits(double dt) {
    GamePoint hitVelocity{0.0, 0.0};
    for (auto it = Asteroids.begin(); it != Asteroids.end();) {
        Asteroid& a = **it;
        for (auto& bullet : ShipBullets) {
            if (bullet->IsActive() && a.Contains(bullet->GetPosition())) {
                hitVelocity = bullet->GetVelocity();
                a.SetActive(false);
                bullet->SetActive(false);
                // This count has to match the active bullets, or Fire would refuse shots while
                // slots are free.
                BulletsInFlight -= 1;
                AddScore(a.GetPoints());
            }
        }
        if (ShipSprite->IsActive() && a.Intersects(ShipSprite->GetRect())) {
            if (ShipSprite->IsShieldOn()) {
                ShipSprite->Bounce(dt, a);
            } else {
                ShipDestroyed();
                a.SetActive(false);
                AddScore(a.GetPoints());
            }
        }
        if (!a.IsActive()) {
            BreakAsteroid(it, hitVelocity);
        } else {
            ++it;
        }
    }
}

// Allows four bullets in flight and one shot per 200 ms, so holding the key fires a steady series.
void AsteroidsRules::Fire() {
    if (!ShipSprite->IsActive() || BulletsInFlight >= kShipBullets || !(Now - LastShot > 200.0)) {
        return;
    }
    for (auto& bullet : ShipBullets) {
        if (!bullet->IsActive()) {
            const GamePoint centre = ShipSprite->GetCenter();
            bullet->Fire(centre.x, centre.y, ShipSprite->GetAngle());
            Host.PlaySound(kSoundShot);
            BulletsInFlight += 1;
            LastShot = Now;
            return;
        }
    }
}

// HyperspaceEnd is also the lock: while it is not 0 another jump is refused, and Frame clears it
// after a second. A draw of 0 destroys the ship on arrival.
void AsteroidsRules::Hyperspace() {
    if (!ShipSprite->IsActive() || HyperspaceEnd != 0.0) {
        return;
    }
    ShipSprite->SetPosition(RandomSigned(1000) * 0.001, RandomSigned(1000) * World().Rect.top * 0.001);
    ShipSprite->SetVelocity(0.0, 0.0);
    HyperspaceEnd = timeGetTime() + 1000.0;
    if (RandomInt(10) == 0) {
        ShipDestroyed();
    }
}

void AsteroidsRules::ReadKeyboard(const BYTE* keys) {
    if (Down(keys, kKeyControl)) {
        Fire();
    }
    ShipSprite->SetShield(Down(keys, kKeyShift));
    if (Down(keys, kKeyRight)) {
        // The first frame turns at the base rate, and each further frame held adds 0.1. With the
        // default rates, going from 2.5 to 6.0 takes 35 more frames. The rate drops back once
        // neither turn key is held.
        if (RightHeld) {
            RotationRate = std::fmin(RotationRate + 0.1, MaxRotationRate);
        }
        RightHeld = true;
        RotateShip(-RotationRate);
    } else {
        RightHeld = false;
        if (!LeftHeld) {
            RotationRate = BaseRotationRate;
        }
    }
    if (Down(keys, kKeyLeft)) {
        if (LeftHeld) {
            RotationRate = std::fmin(RotationRate + 0.1, MaxRotationRate);
        }
        LeftHeld = true;
        RotateShip(RotationRate);
    } else {
        LeftHeld = false;
        if (!RightHeld) {
            RotationRate = BaseRotationRate;
        }
    }
    if (Down(keys, kKeyUp)) {
        ShipSprite->Thrust(0.025);
        Host.PlaySound(kSoundThrust);
    } else {
        ShipSprite->Thrust(0.0);
    }
    if (Down(keys, kKeySpace)) {
        Hyperspace();
    }
    // Works on the title screen and after the game is over, but cannot restart a running game.
    if (Down(keys, kKeyEnter) && Lives < 1) {
        StartGame();
    }
}

void AsteroidsRules::RetextureAsteroids() {
    for (auto& asteroid : Asteroids) {
        asteroid->SetTexture(Host.RandomTexture());
    }
}

// `speed` is negative for falling stars. At -0.03 a star needs 50 s to cross a world 1.5 high,
// then re-enters at the top at a new random x.
void AsteroidsRules::UpdateStars(double speed, double dt) {
    const GameRect& world = World().Rect;
    for (auto& star : Stars) {
        GamePoint p = star->GetPosition();
        if (p.y > world.bottom) {
            p.y += speed * dt;
        }
        if (p.y < world.bottom) {
            p = {RandomSigned(1000) * 0.001, world.top};
        }
        star->SetPosition(p.x, p.y);
    }
}

// Retires bullets that have flown their range, which frees their slots for Fire.
void AsteroidsRules::ShipBulletsPhase(double dt) {
    if (BulletsInFlight < 1) {
        return;
    }
    for (auto& bullet : ShipBullets) {
        if (!bullet->IsActive()) {
            continue;
        }
        bullet->Update(dt);
        if (bullet->GetTravel() >= World().BulletRange) {
            bullet->SetActive(false);
            BulletsInFlight -= 1;
        }
    }
}

void AsteroidsRules::ShipPhase(double dt) {
    Ship& ship = *ShipSprite;
    if (ship.IsActive()) {
        ship.Update(dt);
        GamePoint topLeft = ship.GetPosition();
        WrapPoint(topLeft);
        ship.SetPosition(topLeft.x, topLeft.y);
    } else if (ship.IsExploding()) {
        UpdateExplosion(dt);
    } else if (Lives >= 1) {
        if (RespawnAfter > 0.0 && Now > RespawnAfter) {
            RespawnAfter = 0.0;
        }
        // Once the wait is over, this is tried every frame until no rock or saucer is within two
        // ship widths of the starting place. The ship is moved there first because the safe area
        // is measured from its rectangle.
        if (RespawnAfter == 0.0) {
            ship.SetPosition(0.0, 0.0);
            const GameRect safe = InflateRect(ship.GetRect(), 2.0 * ship.GetWidth());
            bool clear = !(SaucerSprite && SaucerSprite->Intersects(safe));
            for (const auto& asteroid : Asteroids) {
                clear = clear && !asteroid->Intersects(safe);
            }
            if (clear) {
                SaucerFireTimer = 1.0;
                ship.Reset();
            }
        }
    }
}

// A level ends only when the saucer is gone as well as the rocks.
void AsteroidsRules::EndOfLevel() {
    if (!Asteroids.empty() || SaucerSprite) {
        return;
    }
    LevelTime = 0.0;
    if (Lives < 1) {
        AsteroidsPerLevel = 4;
    } else {
        Level += 1;
        // One more rock every third level: 5 from level 3, 6 from level 6, 7 from level 9 and 8
        // from level 12, where it stops.
        if (AsteroidsPerLevel < kMaxAsteroidsPerLevel && Level % 3 == 0) {
            AsteroidsPerLevel += 1;
        }
    }
    Host.RebuildAsteroidLists();
    StartLevel();
}

bool AsteroidsRules::Frame(const BYTE* keys) {
    if (!Initialised) {
        return false;
    }
    Now = timeGetTime();
    const double frameMs = Now - Previous;
    LevelTime += frameMs;
    Dt = frameMs * 0.001;

    UpdateStars(-0.03, Dt);
    ShipBulletsPhase(Dt);
    if (Lives >= 1) {
        CheckShipHits(Dt);
    }
    for (auto& asteroid : Asteroids) {
        asteroid->Move(Dt, true);
    }
    ShipPhase(Dt);
    if (HyperspaceEnd > 0.0 && Now > HyperspaceEnd) {
        HyperspaceEnd = 0.0;
    }
    SaucerPhase(Dt);
    // The sound is requested in every frame for two seconds, not just once.
    if (ExtraLifeTimer > 0.0) {
        Host.PlaySound(kSoundExtraLife);
        ExtraLifeTimer -= Dt;
        if (ExtraLifeTimer < 0.0) {
            ExtraLifeTimer = 0.0;
        }
    }
    EndOfLevel();
    // Has to come before the keys are read: Enter may start a game, and ResetClock then sets Now
    // to 0 and Previous to the current time. Copying Now afterwards would make the next time step
    // enormous.
    Previous = Now;
    ReadKeyboard(keys);
    return true;
}

} // namespace game
