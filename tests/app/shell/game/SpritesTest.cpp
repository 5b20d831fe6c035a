// The game's world and sprites: directions, wrapping at the edges, the
// ghost copy of a sprite that straddles an edge, bullets' travel, the
// ship's friction, shield and thrust limit, and the rocks' round hit area.

#include "app/shell/game/GameWorld.h"
#include "app/shell/game/Sprites.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game;

namespace {

class SpritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        World().Rect = {-1.0, 0.75, 1.0, -0.75};
        World().BulletRange = 0.025;
        SeedRandom(11);
    }
};

class TestSprite : public Sprite {
public:
    using Sprite::Sprite;
    void Draw() override {}
};

TEST_F(SpritesTest, AngleOfGivesDegreesFromZeroToUnder360) {
    struct Case {
        double x, y, degrees;
    };
    const Case cases[] = {{1.0, 0.0, 0.0},   {1.0, 1.0, 45.0},   {-1.0, 0.0, 180.0}, {1.0, -1.0, 315.0},
                          {-1.0, -1.0, 225.0}, {-1.0, 1.0, 135.0}, {0.0, 1.0, 0.0},    {1e-40, -1.0, 0.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(AngleOf(c.x, c.y), c.degrees, 1e-9) << c.x << "," << c.y;
    }
    EXPECT_NEAR(AngleBetween({1.0, 0.0}, {0.0, 2.0}), std::acos(0.0), 1e-12);
    EXPECT_EQ(AngleBetween({0.0, 0.0}, {1.0, 0.0}), 0.0);
}

TEST_F(SpritesTest, RandomSignedStaysWithinItsRangeAndTakesBothSigns) {
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 2000; ++i) {
        const double v = RandomSigned(5);
        ASSERT_LE(std::fabs(v), 4.0);
        ASSERT_EQ(v, std::floor(v));
        negative = negative || v < 0.0;
        positive = positive || v > 0.0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST_F(SpritesTest, ASpriteWrapsOnlyOnceItsRectangleLeavesTheWorld) {
    // Inside, its top-left corner exactly on the left edge: no wrap.
    TestSprite inside(-1.0, 0.5, 0.1, 0.1, true, 0);
    inside.Move(0.1, true);
    EXPECT_DOUBLE_EQ(inside.GetPosition().x, -1.0);

    // Half out on the left: its top-left point comes back on the right.
    TestSprite out(-0.98, 0.0, 0.1, 0.1, true, 0);
    out.SetVelocity(-1.0, 0.0);
    out.Move(0.1, true);
    EXPECT_NEAR(out.GetPosition().x, -1.08 + 2.0, 1e-12);
    EXPECT_NEAR(out.GetRect().right, 1.02, 1e-12);

    // Without wrap it flies on.
    TestSprite free(-0.98, 0.0, 0.1, 0.1, true, 0);
    free.SetVelocity(-1.0, 0.0);
    free.Move(0.1, false);
    EXPECT_NEAR(free.GetPosition().x, -1.08, 1e-12);

    // An inactive sprite neither moves nor turns.
    TestSprite idle(0.0, 0.0, 0.1, 0.1, false, 0);
    idle.SetVelocity(1.0, 1.0);
    idle.SetSpin(5.0);
    idle.Move(0.1, true);
    EXPECT_EQ(idle.GetPosition().x, 0.0);
    EXPECT_EQ(idle.GetAngle(), 0.0);
}

TEST_F(SpritesTest, SpinTurnsByItsDegreesPerMoveWhateverTheFrameLength) {
    TestSprite s(0.0, 0.0, 0.1, 0.1, true, 0);
    s.SetSpin(2.0);
    s.Move(0.01, true);
    s.Move(0.1, true);
    EXPECT_DOUBLE_EQ(s.GetAngle(), 4.0);
}

TEST_F(SpritesTest, ASpriteStraddlingAnEdgeIsHitAndFoundOnTheOtherSide) {
    TestSprite s(-1.03, 0.1, 0.1, 0.1, true, 0); // straddles the left edge
    EXPECT_EQ(EdgeCode(s.GetRect()), kEdgeLeft);
    // Near the right edge at the same height: the ghost there is hit.
    EXPECT_TRUE(s.Contains({0.99, 0.05}));
    EXPECT_TRUE(s.Intersects({0.98, 0.08, 0.99, 0.02}));
    EXPECT_FALSE(s.Contains({0.5, 0.05}));
    // A rock across the top edge is hit at the bottom.
    Asteroid rock(0.0, 0.78, 0.15, 0.15, true, 20, 0);
    EXPECT_NE(EdgeCode(rock.GetRect()) & kEdgeTop, 0);
    EXPECT_TRUE(rock.Contains({0.075, -0.74}));
}

TEST_F(SpritesTest, ABulletAddsItsSquaredStepsAndWraps) {
    Bullet b(0.0, 0.0, 0.0);
    EXPECT_FALSE(b.IsActive());
    b.Fire(0.9, 0.0, 0.0);
    for (int i = 0; i < 50; ++i) {
        b.Update(0.02);
    }
    EXPECT_NEAR(b.GetTravel(), 50 * 0.0004, 1e-12);
    // 1.0 to the right of 0.9 wrapped once across the world of width 2.
    EXPECT_NEAR(b.GetPosition().x, -0.1, 1e-9);
}

TEST_F(SpritesTest, FrictionSlowsOnlyAboveItsAmount) {
    struct Case {
        double vx, expected;
    };
    const Case cases[] = {{0.0005, 0.0}, {0.001, 0.0007}, {0.0002, 0.0002}, {0.0003, 0.0003}, {-0.001, -0.0007}};
    for (const Case& c : cases) {
        Ship ship(0.0, 0.0, 0.06, 0.045, true);
        ship.SetVelocity(c.vx, 0.0);
        ship.Update(0.0);
        EXPECT_NEAR(ship.GetVelocity().x, c.expected, 1e-15) << c.vx;
    }
}

TEST_F(SpritesTest, AnEmptiedShieldCoolsDownForSixSecondsThenIsFull) {
    Ship ship(0.0, 0.0, 0.06, 0.045, true);
    ship.DrainShield(2.5); // 0.5 s left
    ship.SetShield(true);
    for (int i = 0; i < 3; ++i) {
        ship.Update(0.125);
    }
    EXPECT_TRUE(ship.IsShieldOn());
    ship.Update(0.125);
    EXPECT_FALSE(ship.IsShieldOn());
    EXPECT_DOUBLE_EQ(ship.GetShieldCoolDown(), Ship::kShieldCoolDown);
    ship.SetShield(true);
    EXPECT_FALSE(ship.IsShieldOn()); // cannot be raised while cooling down
    for (int i = 0; i < 47; ++i) {
        ship.Update(0.125);
    }
    EXPECT_DOUBLE_EQ(ship.GetShieldCoolDown(), 0.125);
    EXPECT_DOUBLE_EQ(ship.GetShieldEnergy(), 0.0);
    ship.Update(0.125);
    EXPECT_EQ(ship.GetShieldCoolDown(), 0.0);
    EXPECT_DOUBLE_EQ(ship.GetShieldEnergy(), Ship::kFullShield);
    ship.SetShield(true);
    EXPECT_TRUE(ship.IsShieldOn());
}

TEST_F(SpritesTest, ThrustBeyondTheSpeedLimitKeepsTheVelocityButShowsTheFlame) {
    Ship ship(0.0, 0.0, 0.06, 0.045, true);
    ship.SetVelocity(0.88, 0.0); // 0.7744: one more push of 0.025 passes 0.8
    ship.Thrust(0.025);
    EXPECT_DOUBLE_EQ(ship.GetVelocity().x, 0.88);
    EXPECT_TRUE(ship.IsThrusting());
    ship.SetVelocity(0.5, 0.0);
    ship.Thrust(0.025);
    EXPECT_DOUBLE_EQ(ship.GetVelocity().x, 0.525);
    ship.Thrust(0.0);
    EXPECT_FALSE(ship.IsThrusting());
}

TEST_F(SpritesTest, ARockIsHitWithinTheCircleThroughItsCorners) {
    Asteroid rock(-0.075, 0.075, 0.15, 0.15, true, 20, 0); // centred on the origin
    EXPECT_NEAR(rock.GetRadius(), 0.10607, 1e-5);
    EXPECT_TRUE(rock.Contains({0.105, 0.0}));
    EXPECT_FALSE(rock.Contains({0.107, 0.0}));
    // A rectangle whose nearest point is 0.105 away on the diagonal.
    const double d = 0.105 / std::sqrt(2.0);
    EXPECT_TRUE(rock.Intersects({d, d + 0.01, d + 0.01, d}));
    EXPECT_FALSE(rock.Intersects({0.2, 0.3, 0.3, 0.2}));
    rock.SetActive(false);
    EXPECT_FALSE(rock.Contains({0.0, 0.0}));
}

TEST_F(SpritesTest, TheSaucerTurnsBackNearTheTopAndBottom) {
    Saucer saucer(0.0, 0.599, 0.12, 0.04, true, true);
    saucer.SetVelocity(0.22, 0.2);
    saucer.Update(0.02); // its top passes 0.8 x 0.75
    EXPECT_LT(saucer.GetVelocity().y, 0.0);
    EXPECT_DOUBLE_EQ(saucer.GetTurnTimer(), 2.0 - 0.02);
    EXPECT_FALSE(saucer.IsSmall());
}

} // namespace
