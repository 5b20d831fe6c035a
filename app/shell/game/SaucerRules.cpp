// The saucer of the Asteroids game: at most one at a time with one bullet
// of its own. It crosses the world from one side, turns up and down at
// random, shoots at the ship or at rocks, and is worth 200 (big) or 1000
// (small) points.

#include "app/shell/game/AsteroidsRules.h"

namespace game {

namespace {

struct SaucerKind {
    double width;
    double height;
    double speed;
    int points;
};

constexpr SaucerKind kBigSaucer{0.12, 0.04, 0.22, 200};
constexpr SaucerKind kSmallSaucer{0.05, 0.017, 0.32, 1000};

GamePoint Plus(const GamePoint& a, const GamePoint& b) {
    return {a.x + b.x, a.y + b.y};
}

} // namespace

// The saucer starts level with the middle half of the world or beyond and heads back towards the
// middle line: the vertical speed is drawn positive and negated when y is above zero. A
// RandomReal(2) of 0.5 gives the big saucer 0.22 * 1.5 * 0.5 = 0.165 upwards, or -0.165 from the
// upper half.
void AsteroidsRules::SpawnSaucer(bool big) {
    const SaucerKind& kind = big ? kBigSaucer : kSmallSaucer;
    const GameRect& world = World().Rect;
    double x = 0.0;
    double vx = 0.0;
    if (RandomNumber() & 1) {
        x = world.left;
        vx = kind.speed;
    } else {
        // The position is the top-left corner, and SaucerPhase removes a saucer whose position is
        // outside the world, so the start lies just inside the right edge.
        x = world.right - 0.01;
        vx = -kind.speed;
    }
    const double y = RandomSigned(200) / 300.0 * (world.top - world.bottom) * 0.5;
    double vy = kind.speed * (RandomReal(2) + 1.0) * 0.5;
    if (y > 0.0) {
        vy = -vy;
    }
    SaucerSprite = std::make_unique<Saucer>(x, y, kind.width, kind.height, true, big);
    SaucerSprite->SetDisplayList(SaucerList);
    SaucerSprite->SetPoints(kind.points);
    SaucerSprite->SetVelocity(vx, vy);
    SaucerFireTimer = 1.0;
}

// Frees the saucer, so a reference to it must not be used afterwards. Its bullet is left alone and
// flies on; the next spawn waits until Now has passed NextSaucer.
void AsteroidsRules::DestroySaucer() {
    SaucerSprite.reset();
    NextSaucer = Now + 10000.0;
}

// Restarting the timer here makes the pause before the next shot count from the end of this
// bullet, not from its firing.
void AsteroidsRules::KillSaucerBullet() {
    SaucerBullet.SetActive(false);
    SaucerFireTimer = 1.0;
}

// Tries the target at nine offsets and returns the index of the one nearest the reference.
// Distances are compared squared, which keeps their order without a root; on a tie the lower index
// stays, and index 0 is returned if none is below 1000.
int AsteroidsRules::NearestWrapOffset(const GamePoint& reference, const GamePoint& target) const {
    double best = 1000.0;
    int index = 0;
    for (int i = 0; i < 9; ++i) {
        const double d = DistanceSquared(reference, Plus(target, WrapOffsets[static_cast<std::size_t>(i)]));
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

double AsteroidsRules::AimAtShip() const {
    const GamePoint c = SaucerSprite->GetCenter();
    const GamePoint s = ShipSprite->GetCenter();
    const GamePoint target = Plus(s, WrapOffsets[static_cast<std::size_t>(NearestWrapOffset(c, s))]);
    return AngleOf(target.x - c.x, target.y - c.y);
}

// The reference decides which rock is chosen, and which shifted copy of it, but the angle is
// measured from the saucer's centre. With no active rock the answer is a fixed 45 degrees.
double AsteroidsRules::AimAtNearestAsteroid(const GamePoint& reference) const {
    double best = 1000.0;
    bool found = false;
    GamePoint nearest;
    for (const auto& asteroid : Asteroids) {
        if (!asteroid->IsActive()) {
            continue;
        }
        const GamePoint m = asteroid->GetCenter();
        const GamePoint candidate =
            Plus(m, WrapOffsets[static_cast<std::size_t>(NearestWrapOffset(reference, m))]);
        const double d = DistanceSquared(candidate, reference);
        if (d < best) {
            best = d;
            nearest = candidate;
            found = true;
        }
    }
    if (!found) {
        return 45.0;
    }
    const GamePoint c = SaucerSprite->GetCenter();
    return AngleOf(nearest.x - c.x, nearest.y - c.y);
}

// Needs a live saucer. If RandomReal is even, a small saucer aims three shots in four at an active
// ship, a third of those slightly off, and the rest at the rock nearest the ship. A big one aims
// one shot in three at a rock and fires the others in a random direction.
void AsteroidsRules::SaucerFire() {
    double angle = 0.0;
    if (SaucerSprite->IsSmall()) {
        if (ShipSprite->IsActive()) {
            if (RandomReal(4) < 3.0) {
                angle = AimAtShip();
                if (RandomReal(3) < 1.0) {
                    angle += RandomSigned(5);
                }
            } else {
                angle = AimAtNearestAsteroid(ShipSprite->GetPosition());
            }
        } else {
            if (Asteroids.empty()) {
                return; // nothing to shoot at: tried again next frame
            }
            angle = AimAtNearestAsteroid(SaucerSprite->GetPosition());
        }
    } else if (RandomReal(3) < 1.0) {
        angle = AimAtNearestAsteroid(SaucerSprite->GetPosition());
    } else {
        angle = RandomReal(360);
    }
    const GamePoint centre = SaucerSprite->GetCenter();
    SaucerBullet.Fire(centre.x, centre.y, angle);
    SaucerFireTimer = 1.0;
    Host.PlaySound(kSoundShot);
}

void AsteroidsRules::CheckSaucerHits() {
    GamePoint hitVelocity{0.0, 0.0};
    for (auto it = Asteroids.begin(); it != Asteroids.end();) {
        Asteroid& a = **it;
        if (SaucerBullet.IsActive() && a.Contains(SaucerBullet.GetPosition())) {
            hitVelocity = SaucerBullet.GetVelocity();
            a.SetActive(false);
            KillSaucerBullet();
        }
        // A rock just hit by the bullet is inactive and no longer intersects anything, so it
        // cannot destroy the saucer as well.
        if (SaucerSprite && a.Intersects(SaucerSprite->GetRect())) {
            // The velocity has to be read before DestroySaucer frees the saucer.
            hitVelocity = SaucerSprite->GetVelocity();
            a.SetActive(false);
            DestroySaucer();
        }
        if (!a.IsActive()) {
            // The loop steps on by itself only past a rock that survives; for a broken one the
            // iterator is handed to BreakAsteroid.
            BreakAsteroid(it, hitVelocity);
        } else {
            ++it;
        }
    }
}

void AsteroidsRules::SaucerPhase(double dt) {
    if (SaucerSprite) {
        Saucer& saucer = *SaucerSprite;
        Host.PlaySound(saucer.IsSmall() ? kSoundSmallSaucer : kSoundBigSaucer);
        saucer.Update(dt);
        if (ShipSprite->IsActive() && saucer.Intersects(ShipSprite->GetRect())) {
            if (ShipSprite->IsShieldOn()) {
                ShipSprite->Bounce(dt, saucer);
            } else {
                ShipDestroyed();
            }
        }
        if (WorldContains(saucer.GetPosition())) {
            for (auto& bullet : ShipBullets) {
                if (bullet->IsActive() && saucer.Contains(bullet->GetPosition())) {
                    bullet->SetActive(false);
                    BulletsInFlight -= 1;
                    AddScore(saucer.GetPoints());
                    DestroySaucer();
                    // The loop must end here, since saucer now refers to a freed object. The
                    // points were read before that for the same reason.
                    break;
                }
            }
        } else {
            DestroySaucer(); // it flew off
        }
    } else if (Now > NextSaucer) {
        // Big saucers come only while both limits hold; a score of 10001 is enough for a small
        // one.
        SpawnSaucer(Score <= 10000 && LevelTime <= 30000.0);
    }

    if (SaucerBullet.IsActive()) {
        SaucerBullet.Update(dt);
        if (ShipSprite->Contains(SaucerBullet.GetPosition())) {
            if (ShipSprite->IsShieldOn()) {
                ShipSprite->DrainShield(1.0);
            } else {
                ShipDestroyed();
            }
            KillSaucerBullet();
        } else if (SaucerBullet.GetTravel() >= World().BulletRange) {
            KillSaucerBullet();
        }
    }

    if (SaucerSprite) {
        SaucerFireTimer -= dt;
        if (SaucerFireTimer < 0.0 && !SaucerBullet.IsActive()) {
            SaucerFire();
        }
    }
    // The bullet can outlive its saucer, so either of them is reason enough to test the rocks.
    if (SaucerSprite || SaucerBullet.IsActive()) {
        CheckSaucerHits();
    }
}

} // namespace game
