// The saucer: which kind comes when, leaving the world, ramming the ship,
// its shots against the shield, aiming through an edge, holding fire with
// nothing to aim at, and being shot.

#include "app/shell/game/AsteroidsRules.h"
#include "tests/app/shell/game/GameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace game;

namespace {

// Drives AsteroidsRules without a game loop: the tests set the clock values, score, sprites and
// bullets by hand, call one step such as SaucerPhase, SaucerFire or CheckSaucerHits, and read the
// resulting state back. SetUp starts a real game and then empties the rocks and the recorded
// sounds, so what a test finds there comes from its own steps. Sprites are placed by their
// top-left corner with SetPosition or by their middle with SetCenter, and very short or zero time
// steps keep them where they were put.
class SaucerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeded before the world and the game start, so that random draws repeat from run to run.
        SeedRandom(99);
        gametest::StartWorld(rules);
        rules.StartGame();
        rules.Asteroids.clear();
        host.Sounds.clear();
    }
    int Count(int sound) const {
        return static_cast<int>(std::count(host.Sounds.begin(), host.Sounds.end(), sound));
    }

    gametest::ManualClock clock;
    gametest::RecordingHost host;
    // Built from host, so host must stay declared above it: members are constructed in the order
    // of their declaration.
    AsteroidsRules rules{host};
};

TEST_F(SaucerTest, OnlySmallSaucersComeAfter10000PointsOrHalfAMinuteInALevel) {
    struct Case {
        int score;
        double levelTime;
        bool small;
    };
    // Both limits are exclusive and either one is enough: 10000 points at 30000 ms still bring the
    // big saucer, while 10001 points or 30001 ms alone bring the small one.
    const Case cases[] = {{0, 0.0, false},       {10000, 30000.0, false}, {10001, 0.0, true},
                          {0, 30001.0, true},    {20000, 40000.0, true}};
    for (const Case& c : cases) {
        // Without this, the checks could read the saucer of the previous case.
        rules.SaucerSprite.reset();
        rules.Score = c.score;
        rules.LevelTime = c.levelTime;
        rules.Now = 50000.0;
        rules.NextSaucer = 49999.0;
        // A step of zero time leaves the new saucer on its starting edge, so its x can be compared
        // exactly below.
        rules.SaucerPhase(0.0);
        ASSERT_NE(rules.SaucerSprite, nullptr);
        EXPECT_EQ(rules.SaucerSprite->IsSmall(), c.small) << c.score << " " << c.levelTime;
        EXPECT_EQ(rules.SaucerSprite->GetPoints(), c.small ? 1000 : 200);
        EXPECT_DOUBLE_EQ(rules.SaucerSprite->GetWidth(), c.small ? 0.05 : 0.12);
        const GameRect& world = World().Rect;
        const double x = rules.SaucerSprite->GetPosition().x;
        EXPECT_TRUE(x == world.left || x == world.right - 0.01);
    }
}

TEST_F(SaucerTest, ASaucerLeavingTheWorldIsGoneWithoutScoreAndTheNextComes10sLater) {
    rules.Now = 50000.0;
    rules.SpawnSaucer(true);
    rules.SaucerSprite->SetPosition(1.05, 0.0);
    rules.SaucerPhase(0.02);
    EXPECT_EQ(rules.SaucerSprite, nullptr);
    EXPECT_EQ(rules.Score, 0);
    // Game time counts in milliseconds: 50000 + 10000 = 60000.
    EXPECT_DOUBLE_EQ(rules.NextSaucer, 60000.0);
    // The due time itself is still too early; the saucer comes only once Now has passed it, here
    // at 60001.
    rules.Now = 60000.0;
    rules.SaucerPhase(0.02);
    EXPECT_EQ(rules.SaucerSprite, nullptr);
    rules.Now = 60001.0;
    rules.SaucerPhase(0.02);
    EXPECT_NE(rules.SaucerSprite, nullptr);
}

TEST_F(SaucerTest, ASaucerRammingTheUnshieldedShipDestroysItAndFliesOn) {
    rules.SpawnSaucer(true);
    // The big saucer is 0.12 wide, so it reaches from -0.03 to 0.09 and covers the ship in the
    // middle of the world.
    rules.SaucerSprite->SetPosition(-0.03, 0.0);
    rules.SaucerSprite->SetVelocity(0.0, 0.0);
    rules.SaucerPhase(0.02);
    EXPECT_EQ(rules.Lives, 2);
    EXPECT_TRUE(rules.ShipSprite->IsExploding());
    ASSERT_NE(rules.SaucerSprite, nullptr);
    EXPECT_EQ(Count(kSoundBigBang), 1);
    EXPECT_EQ(Count(kSoundBigSaucer), 1);
}

TEST_F(SaucerTest, ASaucerBulletOnTheRaisedShieldCostsOneSecondOfIt) {
    rules.ShipSprite->SetShield(true);
    const GamePoint centre = rules.ShipSprite->GetCenter();
    // Fired to the right at one unit a second, the bullet covers 0.001 in the step below and ends
    // on the ship's centre.
    rules.SaucerBullet.Fire(centre.x - 0.001, centre.y, 0.0);
    rules.SaucerPhase(0.001);
    EXPECT_FALSE(rules.SaucerBullet.IsActive());
    // The exact difference also shows that SaucerPhase takes nothing for the elapsed 0.001 s.
    EXPECT_DOUBLE_EQ(rules.ShipSprite->GetShieldEnergy(), Ship::kFullShield - 1.0);
    EXPECT_TRUE(rules.ShipSprite->IsActive());
    EXPECT_EQ(rules.Lives, 3);
    // Unshielded, the same shot destroys the ship.
    rules.ShipSprite->SetShield(false);
    rules.SaucerBullet.Fire(centre.x - 0.001, centre.y, 0.0);
    rules.SaucerPhase(0.001);
    EXPECT_EQ(rules.Lives, 2);
    EXPECT_FALSE(rules.SaucerBullet.IsActive());
}

TEST_F(SaucerTest, TheSaucerAimsAtTheShipThroughTheNearerEdge) {
    rules.SpawnSaucer(false);
    rules.SaucerSprite->SetCenter({0.95, 0.2});
    rules.ShipSprite->SetCenter({-0.97, 0.2});
    // Across the right edge the ship is 0.08 away; across the screen 1.92.
    EXPECT_NEAR(rules.AimAtShip(), 0.0, 1e-9);
    rules.ShipSprite->SetCenter({0.5, 0.2});
    // Here the direct way wins: 0.45 to the left against 1.55 across the right edge.
    EXPECT_NEAR(rules.AimAtShip(), 180.0, 1e-9);
    // Over the top edge: the ship just above the bottom is straight up.
    rules.SaucerSprite->SetCenter({0.0, 0.7});
    rules.ShipSprite->SetCenter({0.0, -0.73});
    EXPECT_NEAR(rules.AimAtShip(), 0.0, 1e-9); // a vertical aim has x of about 0
    // The angle cannot show which way was chosen, because a vertical aim gives 0 both up and down.
    // The chosen offset can.
    EXPECT_EQ(rules.NearestWrapOffset({0.0, 0.7}, {0.0, -0.73}), 3);
}

TEST_F(SaucerTest, ASmallSaucerWithNothingToShootAtHoldsFireAndTriesEveryFrame) {
    rules.SpawnSaucer(false);
    rules.ShipSprite->SetActive(false);
    rules.SaucerFireTimer = -0.5;
    rules.SaucerFire();
    EXPECT_FALSE(rules.SaucerBullet.IsActive());
    // The timer stays run out, so the next frame tries again instead of waiting a whole interval.
    EXPECT_DOUBLE_EQ(rules.SaucerFireTimer, -0.5);
    EXPECT_EQ(Count(kSoundShot), 0);

    auto rock = rules.MakeAsteroid(2, 0);
    rock->SetPosition(-0.5, -0.3);
    rules.Asteroids.push_front(rock);
    rules.SaucerSprite->SetCenter({0.2, 0.3});
    rules.SaucerFire();
    EXPECT_TRUE(rules.SaucerBullet.IsActive());
    // The interval starts afresh at 1.0; the 0.5 s of delay is not taken off it.
    EXPECT_DOUBLE_EQ(rules.SaucerFireTimer, 1.0);
    EXPECT_EQ(Count(kSoundShot), 1);
    // It aimed from its centre at the rock's centre.
    const GamePoint from = rules.SaucerSprite->GetCenter();
    const GamePoint to = rock->GetCenter();
    const GamePoint v = rules.SaucerBullet.GetVelocity();
    // Comparing directions leaves the bullet's speed out. The rock is less than half a world away
    // on both axes, so no way through an edge is shorter.
    EXPECT_NEAR(std::atan2(v.y, v.x), std::atan2(to.y - from.y, to.x - from.x), 1e-9);
}

TEST_F(SaucerTest, AShipBulletDestroysTheSaucerForItsPoints) {
    rules.SpawnSaucer(false);
    rules.SaucerSprite->SetPosition(0.3, 0.3);
    rules.SaucerSprite->SetVelocity(0.0, 0.0);
    const GamePoint centre = rules.SaucerSprite->GetCenter();
    rules.ShipBullets[2]->Fire(centre.x, centre.y, 0.0);
    // The bullet was fired directly and not through the rules, so the count that the hit lowers is
    // set by hand.
    rules.BulletsInFlight = 1;
    rules.SaucerPhase(0.0);
    EXPECT_EQ(rules.SaucerSprite, nullptr);
    EXPECT_EQ(rules.Score, 1000);
    EXPECT_EQ(rules.BulletsInFlight, 0);
    EXPECT_FALSE(rules.ShipBullets[2]->IsActive());
}

TEST_F(SaucerTest, ARockRammingTheSaucerDestroysBothWithoutScore) {
    rules.SpawnSaucer(true);
    rules.SaucerSprite->SetPosition(0.3, 0.3);
    rules.SaucerSprite->SetVelocity(0.0, 0.0);
    auto rock = rules.MakeAsteroid(1, 0);
    rock->SetPosition(0.32, 0.32);
    rules.Asteroids.push_front(rock);
    // Called directly, so nothing moves or fires before the overlap is checked.
    rules.CheckSaucerHits();
    EXPECT_EQ(rules.SaucerSprite, nullptr);
    EXPECT_EQ(rules.Score, 0);
    EXPECT_EQ(rules.Asteroids.size(), 2u); // split into two small ones
    EXPECT_EQ(Count(kSoundMediumBang), 1);
}

} // namespace
