#pragma once

// The world of the Asteroids game: a rectangle whose edges wrap around,
// symmetric about the origin (left -1, right +1, top = height / width of
// the window, bottom = -top), in world units with the y axis pointing up.
// Beside it the range a bullet may travel (the sum of its squared steps).
//
// The helpers here are the game's small geometry and its random numbers.
// The random numbers come from one generator of the game's own, seeded
// once per game, so a game played with the same seed and the same clock
// plays the same every time.

#include <cstdint>

namespace game {

struct GamePoint {
    double x = 0.0;
    double y = 0.0;
};

// Left, top, right, bottom; y up, so top > bottom.
struct GameRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// The world rectangle (all zero until the game first gets a size) and the
// bullet range, shared by every sprite.
struct GameWorld {
    GameRect Rect;
    double BulletRange = 0.0;
};
GameWorld& World();

// Edges of the world a rectangle straddles.
constexpr int kEdgeLeft = 1;
constexpr int kEdgeRight = 2;
constexpr int kEdgeTop = 4;
constexpr int kEdgeBottom = 8;

// ---- Random numbers.
void SeedRandom(std::uint32_t seed);
// A raw number of the generator, 0 ... 32767.
int RandomNumber();
// RandomNumber() mod n (0 for n < 1).
int RandomInt(int n);
double RandomReal(int n);
// RandomReal(n), negated when one more number is odd: -(n-1) ... n-1.
double RandomSigned(int n);

// ---- Geometry.
double DistanceSquared(const GamePoint& a, const GamePoint& b);
// Direction of (x, y) in degrees, 0 <= result < 360 (0 for x about 0).
double AngleOf(double x, double y);
// The angle between two vectors in radians; 0 when either has no length.
double AngleBetween(const GamePoint& u, const GamePoint& v);
GameRect InflateRect(const GameRect& r, double d);
// Shifts a point that left the world back in by the world's width or
// height (once per axis at most).
void WrapPoint(GamePoint& p);
// The world edges r straddles (kEdge* bits), 0 when none.
int EdgeCode(const GameRect& r);
bool IsInsideWorld(const GameRect& r);
bool WorldContains(const GamePoint& p);
// The copy of a straddling point on the opposite side of the world.
GamePoint GhostShift(const GamePoint& p, int edgeCode);
GameRect GhostShift(const GameRect& r, int edgeCode);

} // namespace game
