/*
 * Holds the world rectangle and the random generator the game shares, with the geometry of a world
 * that wraps. WrapPoint brings back a point that left the world; for a rectangle lying across an
 * edge, EdgeCode tells which edges it crosses and GhostShift uses that code to place the copy on
 * the opposite side. These functions read the rectangle at each call, so a new size takes effect
 * at once.
 */
#include "app/shell/game/GameWorld.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace game {

namespace {

std::minstd_rand& Generator() {
    static std::minstd_rand generator(1u);
    return generator;
}

} // namespace

GameWorld& World() {
    static GameWorld world;
    return world;
}

void SeedRandom(std::uint32_t seed) {
    // A multiplicative generator cannot leave the state 0, so 0 is replaced by 1 and both seeds
    // give the same sequence.
    Generator().seed(seed == 0 ? 1u : seed);
}

int RandomNumber() {
    // The upper bits of the generator are the better ones.
    return static_cast<int>((Generator()() >> 8) & 0x7FFF);
}

int RandomInt(int n) {
    return n < 1 ? 0 : RandomNumber() % n;
}

double RandomReal(int n) {
    return static_cast<double>(RandomInt(n));
}

double RandomSigned(int n) {
    const double value = RandomReal(n);
    return (RandomNumber() & 1) ? -value : value;
}

double DistanceSquared(const GamePoint& a, const GamePoint& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

double AngleOf(double x, double y) {
    constexpr double kPi = std::numbers::pi;
    if (std::fabs(x) < static_cast<double>(std::numeric_limits<float>::min())) {
        return 0.0;
    }
    // The arctangent covers only -90 to 90 degrees, so the quadrant is added below: (1, -1) gives
    // -45 + 360 = 315 and (-1, 1) gives -45 + 180 = 135.
    double angle = std::atan(y / x);
    if (x > 0.0) {
        if (y < 0.0) {
            angle += 2.0 * kPi;
        }
    } else {
        angle += kPi;
    }
    return angle * 180.0 / kPi;
}

double AngleBetween(const GamePoint& u, const GamePoint& v) {
    const double lengths = (u.x * u.x + u.y * u.y) * (v.x * v.x + v.y * v.y);
    if (lengths <= 0.0) {
        return 0.0;
    }
    const double cosine = (u.x * v.x + u.y * v.y) / std::sqrt(lengths);
    // Rounding may take the quotient a hair past 1.
    return std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
}

GameRect InflateRect(const GameRect& r, double d) {
    return {r.left - d, r.top + d, r.right + d, r.bottom - d};
}

void WrapPoint(GamePoint& p) {
    const GameRect& w = World().Rect;
    if (p.x < w.left) {
        p.x += w.right - w.left;
    } else if (p.x > w.right) {
        p.x -= w.right - w.left;
    }
    if (p.y < w.bottom) {
        p.y += w.top - w.bottom;
    } else if (p.y > w.top) {
        p.y -= w.top - w.bottom;
    }
}

// Each axis sets one bit at most, left before right and top before bottom. In a world from -1 to
// 1, a rectangle reaching from 0.9 to 1.1 across gets kEdgeRight; one wholly outside gets 0.
int EdgeCode(const GameRect& r) {
    const GameRect& w = World().Rect;
    int code = 0;
    if (r.left < w.left && w.left <= r.right) {
        code |= kEdgeLeft;
    } else if (r.left <= w.right && w.right < r.right) {
        code |= kEdgeRight;
    }
    if (r.bottom <= w.top && w.top < r.top) {
        code |= kEdgeTop;
    } else if (r.bottom < w.bottom && w.bottom <= r.top) {
        code |= kEdgeBottom;
    }
    return code;
}

bool IsInsideWorld(const GameRect& r) {
    const GameRect& w = World().Rect;
    return r.left >= w.left && r.right <= w.right && r.top <= w.top && r.bottom >= w.bottom;
}

bool WorldContains(const GamePoint& p) {
    const GameRect& w = World().Rect;
    // The right and top edges are excluded, so of two opposite edges that wrap onto each other
    // only one belongs to the world.
    return p.x >= w.left && p.x < w.right && p.y >= w.bottom && p.y < w.top;
}

GamePoint GhostShift(const GamePoint& p, int edgeCode) {
    const GameRect& w = World().Rect;
    GamePoint shifted = p;
    if (edgeCode & kEdgeLeft) {
        // The world is symmetric about the origin, so twice the right edge is its width and twice
        // the left edge is that width negated. With edges at -1 and 1, x = 0.95 under kEdgeRight
        // moves to -1.05.
        shifted.x += 2.0 * w.right;
    } else if (edgeCode & kEdgeRight) {
        shifted.x += 2.0 * w.left;
    }
    if (edgeCode & kEdgeTop) {
        shifted.y += 2.0 * w.bottom;
    } else if (edgeCode & kEdgeBottom) {
        shifted.y += 2.0 * w.top;
    }
    return shifted;
}

GameRect GhostShift(const GameRect& r, int edgeCode) {
    const GamePoint topLeft = GhostShift(GamePoint{r.left, r.top}, edgeCode);
    const double dx = topLeft.x - r.left;
    const double dy = topLeft.y - r.top;
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace game
