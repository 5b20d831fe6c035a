#pragma once

// The moving objects of the Asteroids game. A sprite has a velocity
// (world units per second), a rectangle whose top-left corner is its
// position, an angle and a spin (degrees; the spin is added once per
// move), an active flag (an inactive sprite neither moves nor collides),
// a display list it is drawn with and a score value.
//
// Where a sprite straddles an edge of the world, its collision tests and
// its drawing are repeated for a copy shifted to the opposite side, so a
// rock half out on the left is hit and seen on the right as well.
//
// Motion and collisions are plain arithmetic; only the Draw operations
// and the building of display lists use OpenGL, with the scene's context
// current.

#include "app/shell/game/GameWorld.h"

namespace game {

// How fast bullets fly, world units per second; the ship's speed limit is
// derived from it.
constexpr double kBulletSpeed = 1.0;

class Sprite {
public:
    Sprite(double x, double y, double width, double height, bool active, int points);
    virtual ~Sprite() = default;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    virtual bool Intersects(const GameRect& other) const;
    virtual bool Contains(const GamePoint& p) const;
    virtual void Draw() = 0;

    // Adds the spin to the angle and moves by the velocity for dt seconds;
    // with `wrap` a sprite that left the world comes back on the other side.
    void Move(double dt, bool wrap);

    void SetPosition(double x, double y);
    GamePoint GetPosition() const { return {Rect.left, Rect.top}; }
    void SetVelocity(double vx, double vy) {
        VelocityX = vx;
        VelocityY = vy;
    }
    GamePoint GetVelocity() const { return {VelocityX, VelocityY}; }
    void SetSpin(double spin) { Spin = spin; }
    double GetSpin() const { return Spin; }
    void SetAngle(double angle) { Angle = angle; }
    double GetAngle() const { return Angle; }
    void SetActive(bool active) { Active = active; }
    bool IsActive() const { return Active; }
    void SetDisplayList(int list) { DisplayList = list; }
    int GetDisplayList() const { return DisplayList; }
    int GetPoints() const { return Points; }
    void SetPoints(int points) { Points = points; }
    const GameRect& GetRect() const { return Rect; }
    void SetRect(const GameRect& r);
    double GetWidth() const { return Width; }
    double GetHeight() const { return Height; }
    GamePoint GetCenter() const { return {Rect.left + Width / 2.0, Rect.top - Height / 2.0}; }
    void SetCenter(const GamePoint& c);

protected:
    // The rectangle moved or changed size.
    virtual void Placed() {}
    void RebuildRect();
    // Draws the display list turned by the angle about `centre`.
    void DrawListAt(const GamePoint& centre) const;

    double VelocityX = 0.0;
    double VelocityY = 0.0;
    GameRect Rect;
    double Width = 0.0;
    double Height = 0.0;
    bool Active = false;
    int DisplayList = 0;
    double Angle = 0.0;
    double Spin = 0.0;
    int Points = 0;
};

// A piece of debris of the ship's explosion; it shrinks as it fades.
class Particle : public Sprite {
public:
    Particle();
    void Draw() override;
    void SetBrightness(double brightness) { Brightness = brightness; }
    double GetBrightness() const { return Brightness; }

private:
    double Brightness = 1.0;
};

// A star of the background, 1 or 2 pixels.
class Star : public Sprite {
public:
    Star(double x, double y, double size);
    void Draw() override;
};

class Bullet : public Sprite {
public:
    Bullet(double x, double y, double size);
    // Starts at (x, y) at `angle` degrees with the bullet speed.
    void Fire(double x, double y, double angle);
    // Moves the point for dt seconds, adding the squared step to the travel.
    void Update(double dt);
    double GetTravel() const { return Travel; }
    void Draw() override;

private:
    double Travel = 0.0;
};

class Ship : public Sprite {
public:
    static constexpr double kFullShield = 3.0;
    static constexpr double kShieldCoolDown = 6.0;
    static constexpr double kFriction = 0.0003;

    Ship(double x, double y, double width, double height, bool active);
    ~Ship() override;

    // Records the body, flame and shield lists (the context current).
    void BuildLists();
    void DeleteLists();

    void Reset();
    void Update(double dt);
    void SetShield(bool wanted);
    void DrainShield(double amount) { ShieldEnergy -= amount; }
    void Thrust(double amount);
    void Bounce(double dt, const Sprite& other);

    bool IsShieldOn() const { return ShieldOn; }
    bool IsExploding() const { return Exploding; }
    void SetExploding(bool exploding) { Exploding = exploding; }
    bool IsThrusting() const { return Thrusting; }
    double GetShieldEnergy() const { return ShieldEnergy; }
    double GetShieldCoolDown() const { return ShieldCoolDown; }
    int GetBodyList() const { return DisplayList; }
    void Draw() override;

private:
    bool ShieldOn = false;
    bool Exploding = false;
    bool Thrusting = false;
    double ShieldEnergy = kFullShield;
    double ShieldCoolDown = 0.0;
    double ShieldRadius = 0.0;
    int ShieldList = 0;
    int FlameList = 0;
};

class Saucer : public Sprite {
public:
    Saucer(double x, double y, double width, double height, bool active, bool big);
    void Update(double dt);
    bool IsSmall() const { return Small; }
    double GetTurnTimer() const { return TurnTimer; }
    void Draw() override;

private:
    double TurnTimer = 2.0;
    bool Small = false;
};

class Asteroid : public Sprite {
public:
    Asteroid(double x, double y, double width, double height, bool active, int points, unsigned texture);

    bool Intersects(const GameRect& r) const override;
    bool Contains(const GamePoint& p) const override;
    void Draw() override;

    void SetSizeIndex(int index) { SizeIndex = index; }
    int GetSizeIndex() const { return SizeIndex; }
    void SetTexture(unsigned texture) { Texture = texture; }
    unsigned GetTexture() const { return Texture; }
    double GetRadius() const { return Radius; }

protected:
    void Placed() override;

private:
    bool CircleTouches(const GamePoint& centre, const GameRect& r) const;

    int SizeIndex = 2;
    unsigned Texture = 0;
    GamePoint Centre;
    double Radius = 0.0;
    double RadiusSquared = 0.0;
};

// Display lists the game records once per size or once per game.
// The outline of a rock of size w x h: a jagged circle of 25 corners in
// five shades of grey, with texture coordinates.
void RecordAsteroidOutline(double w, double h);
// The saucer: its outline scaled by `scale`.
void RecordSaucerOutline(double scale);

} // namespace game
