/*
 * Moves the sprites and decides what they hit. A position change ends in RebuildRect or SetRect,
 * which keep the rectangle and the size in step and then call Placed, where a rock refreshes the
 * circle it collides with. Collision tests first try the sprite where it is and then, if it lies
 * across a world edge, a copy shifted to the other side. The ship, the saucer and the bullet add
 * their own timers and rules on top of this motion, and their Update is meant to run once per
 * frame with the elapsed seconds.
 */
#include "app/shell/game/Sprites.h"

#include <cmath>
#include <numbers>

namespace game {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The comparisons are strict, so rectangles that merely share an edge do not overlap. The y axis
// points up, so top is the larger value.
bool Overlap(const GameRect& a, const GameRect& b) {
    return b.right > a.left && b.left < a.right && b.top > a.bottom && b.bottom < a.top;
}

// The left and bottom edges belong to the rectangle, the right and top ones do not.
bool Inside(const GameRect& r, const GamePoint& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.bottom && p.y < r.top;
}

} // namespace

// ---------------------------------------------------------------------------
// Sprite

Sprite::Sprite(double x, double y, double width, double height, bool active, int points)
    : Width(width), Height(height), Active(active), Points(points) {
    Rect.left = x;
    Rect.top = y;
    // During construction this reaches Sprite's own empty Placed, not the override of a derived
    // class; that is why Asteroid's constructor calls Placed again.
    RebuildRect();
}

void Sprite::RebuildRect() {
    Rect.right = Rect.left + Width;
    Rect.bottom = Rect.top - Height;
    Placed();
}

void Sprite::Move(double dt, bool wrap) {
    if (!Active) {
        return;
    }
    Angle += Spin;
    Rect.left += VelocityX * dt;
    Rect.top += VelocityY * dt;
    RebuildRect();
    if (wrap && !IsInsideWorld(Rect)) {
        GamePoint topLeft{Rect.left, Rect.top};
        WrapPoint(topLeft);
        Rect.left = topLeft.x;
        Rect.top = topLeft.y;
        // The wrapped corner needs its right and bottom edges rebuilt too, and Placed must hear of
        // the new place.
        RebuildRect();
    }
}

void Sprite::SetPosition(double x, double y) {
    Rect.left = x;
    Rect.top = y;
    RebuildRect();
}

void Sprite::SetCenter(const GamePoint& c) {
    SetPosition(c.x - Width / 2.0, c.y + Height / 2.0);
}

void Sprite::SetRect(const GameRect& r) {
    Rect = r;
    Width = r.right - r.left;
    Height = r.top - r.bottom;
    Placed();
}

// Only this sprite is repeated on the opposite side; the other rectangle is taken as it stands.
bool Sprite::Intersects(const GameRect& other) const {
    if (!Active) {
        return false;
    }
    if (Overlap(Rect, other)) {
        return true;
    }
    const int edges = EdgeCode(Rect);
    return edges != 0 && Overlap(GhostShift(Rect, edges), other);
}

bool Sprite::Contains(const GamePoint& p) const {
    if (!Active) {
        return false;
    }
    if (Inside(Rect, p)) {
        return true;
    }
    const int edges = EdgeCode(Rect);
    return edges != 0 && Inside(GhostShift(Rect, edges), p);
}

// ---------------------------------------------------------------------------
// Particle, Star, Bullet

Particle::Particle() : Sprite(0.0, 0.0, 0.0, 0.0, true, 0) {}

Star::Star(double x, double y, double size) : Sprite(x, y, size, size, true, 0) {}

Bullet::Bullet(double x, double y, double size) : Sprite(x, y, size, 0.0, false, 0) {}

// Replaces any flight still under way, travel included.
void Bullet::Fire(double x, double y, double angle) {
    SetPosition(x, y);
    const double a = angle * kRadiansPerDegree;
    VelocityX = std::cos(a) * kBulletSpeed;
    VelocityY = std::sin(a) * kBulletSpeed;
    Travel = 0.0;
    Active = true;
}

void Bullet::Update(double dt) {
    if (!Active) {
        return;
    }
    const double stepX = VelocityX * dt;
    const double stepY = VelocityY * dt;
    // At speed 1.0 and a dt of 0.02 one update adds 0.0004.
    Travel += stepX * stepX + stepY * stepY;
    GamePoint p{Rect.left + stepX, Rect.top + stepY};
    WrapPoint(p);
    SetPosition(p.x, p.y);
}

// ---------------------------------------------------------------------------
// Ship

Ship::Ship(double x, double y, double width, double height, bool active)
    : Sprite(x, y, width, height, active, 0) {
    Reset();
    // The corners of the ship are at 0.5 of the diagonal, so the circle encloses them: a ship of
    // 0.06 by 0.08 has its corners at 0.05 and its shield at 0.06.
    ShieldRadius = 0.6 * std::sqrt(width * width + height * height);
}

Ship::~Ship() {
    DeleteLists();
}

// The angle, the spin and the display lists are kept.
void Ship::Reset() {
    SetPosition(0.0, 0.0);
    ShieldOn = false;
    ShieldEnergy = kFullShield;
    ShieldCoolDown = 0.0;
    Active = true;
    VelocityX = VelocityY = 0.0;
    Exploding = false;
    Thrusting = false;
}

namespace {

// Friction of one frame on one component: a fixed amount towards zero,
// and a component left below that amount stops.
double Slowed(double v) {
    if (std::fabs(v) <= Ship::kFriction) {
        return v;
    }
    // For example 0.1 becomes 0.0997, while 0.0005 falls to 0.0002, under the limit, and is set to
    // 0.
    v += v > 0.0 ? -Ship::kFriction : Ship::kFriction;
    return std::fabs(v) < Ship::kFriction ? 0.0 : v;
}

} // namespace

// The shield is in one of three states. While on it uses one unit per second; once used up it goes
// off for the cool-down and is then full at once; otherwise it regains half a unit per second, so
// one second of use takes two to restore.
void Ship::Update(double dt) {
    Move(dt, true);
    if (Active) {
        VelocityX = Slowed(VelocityX);
        VelocityY = Slowed(VelocityY);
    }
    if (ShieldOn) {
        ShieldEnergy -= dt;
        // DrainShield may already have taken the energy below zero; this is where that switches
        // the shield off.
        if (!(ShieldEnergy > 0.0)) {
            ShieldOn = false;
            ShieldCoolDown = kShieldCoolDown;
        }
    } else if (ShieldCoolDown > 0.0) {
        ShieldCoolDown -= dt;
        if (!(ShieldCoolDown > 0.0)) {
            ShieldCoolDown = 0.0;
            ShieldEnergy = kFullShield;
        }
    } else {
        ShieldEnergy = std::fmin(ShieldEnergy + dt * 0.5, kFullShield);
    }
}

void Ship::SetShield(bool wanted) {
    if (!Active) {
        return;
    }
    // The exact comparison works because Update sets the cool-down to precisely 0.0 when it runs
    // out.
    ShieldOn = wanted && ShieldEnergy > 0.0 && ShieldCoolDown == 0.0;
}

void Ship::Thrust(double amount) {
    if (!Active) {
        return;
    }
    if (amount > 0.0) {
        const double a = Angle * kRadiansPerDegree;
        const double vx = VelocityX + amount * std::cos(a);
        const double vy = VelocityY + amount * std::sin(a);
        // The left side is the speed squared, so the limit is about 0.89. A push that would pass
        // it is dropped whole, but the flame still shows, and a push that slows the ship is
        // accepted.
        if (vx * vx + vy * vy < 0.8 * kBulletSpeed) {
            VelocityX = vx;
            VelocityY = vy;
        }
        Thrusting = true;
    } else {
        Thrusting = false;
    }
}

void Ship::Bounce(double dt, const Sprite& other) {
    const GamePoint o = other.GetVelocity();
    // Both old components are kept because the first assignment overwrites one that the second
    // needs. A ship at (0.4, 0) meeting a sprite at (0.2, 0) leaves with (0.1, -0.2). The Update
    // that follows moves it apart at once and also runs the friction and the shield for another
    // dt.
    const double vx = VelocityX;
    const double vy = VelocityY;
    VelocityX = 0.5 * vy + 0.5 * o.x;
    VelocityY = -0.5 * vx + 0.5 * o.y;
    Update(dt);
}

// ---------------------------------------------------------------------------
// Saucer

Saucer::Saucer(double x, double y, double width, double height, bool active, bool big)
    : Sprite(x, y, width, height, active, 0), Small(!big) {}

void Saucer::Update(double dt) {
    // Without wrapping the saucer can leave the world at the side, which is how SaucerPhase knows
    // its crossing is over.
    Move(dt, false);
    const GameRect& world = World().Rect;
    if (Rect.top >= 0.8 * world.top || Rect.bottom <= 0.8 * world.bottom) {
        VelocityY = -VelocityY;
        TurnTimer = 2.0;
        // With the vertical speed reversed and the same dt, this undoes the vertical step that
        // crossed the limit, while the sideways step is made twice.
        Move(dt, false);
    }
    TurnTimer -= dt;
    if (TurnTimer < 0.0) {
        if (!(RandomReal(5) < 1.0)) {
            VelocityY = -VelocityY;
        }
        TurnTimer = 2.0;
    }
}

// ---------------------------------------------------------------------------
// Asteroid

Asteroid::Asteroid(double x, double y, double width, double height, bool active, int points,
                   unsigned texture)
    : Sprite(x, y, width, height, active, points), Texture(texture) {
    Placed();
}

// The circle runs through the corners of the rectangle: 0.6 by 0.8 gives a radius of 0.5. The
// tests read these stored values, so they must be refreshed on every move.
void Asteroid::Placed() {
    Centre = GetCenter();
    RadiusSquared = (Width / 2.0) * (Width / 2.0) + (Height / 2.0) * (Height / 2.0);
    Radius = std::sqrt(RadiusSquared);
}

bool Asteroid::CircleTouches(const GamePoint& centre, const GameRect& r) const {
    // Clamping the centre to the rectangle gives its nearest point. A centre inside is its own
    // nearest point, at distance 0, and so touches.
    const GamePoint nearest{std::fmin(std::fmax(centre.x, r.left), r.right),
                            std::fmin(std::fmax(centre.y, r.bottom), r.top)};
    return DistanceSquared(centre, nearest) <= RadiusSquared;
}

bool Asteroid::Intersects(const GameRect& r) const {
    if (!Active) {
        return false;
    }
    if (CircleTouches(Centre, r)) {
        return true;
    }
    const int edges = EdgeCode(Rect);
    return edges != 0 && CircleTouches(GhostShift(Centre, edges), r);
}

bool Asteroid::Contains(const GamePoint& p) const {
    if (!Active) {
        return false;
    }
    if (DistanceSquared(Centre, p) < RadiusSquared) {
        return true;
    }
    const int edges = EdgeCode(Rect);
    return edges != 0 && DistanceSquared(GhostShift(Centre, edges), p) < RadiusSquared;
}

} // namespace game
