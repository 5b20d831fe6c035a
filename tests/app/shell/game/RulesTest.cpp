// The game's rules under a clock moved by hand and a fixed seed: hits and
// points, the ship ramming rocks, extra lives, levels, shooting, the ship's
// explosion and return, the title screen playing on its own, and the same
// game played twice.

#include "app/shell/game/AsteroidsRules.h"
#include "tests/app/shell/game/GameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace game;
using gametest::Keys;

namespace {

// Virtual key codes of Windows: Ctrl, Enter and the up arrow.
constexpr int kCtrl = 17;
constexpr int kEnter = 13;
constexpr int kUp = 38;

// Gives each test fresh rules on the title screen. The clock and the host are declared before the
// rules because members are built in that order: the rules receive the host in their constructor
// and may read the time from then on.
class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed comes before the world is started, since the title's rocks are placed at
        // random. The other way round they would differ from run to run.
        SeedRandom(1234);
        gametest::StartWorld(rules);
    }

    // A game being played: three lives, no rocks, the ship at the centre.
    void Play() {
        // Also serves to reset the game between the cases of one test. It leaves the rock list
        // empty, and a frame run in that state counts as a cleared level, so tests that run frames
        // first add a rock out of the way.
        rules.StartGame();
        rules.Asteroids.clear();
        sounds().clear();
    }
    // A still rock of size `index` with its top-left corner at (x, y).
    std::shared_ptr<Asteroid> Rock(int index, double x, double y, double vx = 0.0, double vy = 0.0) {
        // The 5 is the texture, which pieces of the rock inherit. The rock goes to the front of
        // the list, so Asteroids.front() is the one added last.
        auto rock = rules.MakeAsteroid(index, 5);
        rock->SetPosition(x, y);
        rock->SetVelocity(vx, vy);
        rules.Asteroids.push_front(rock);
        return rock;
    }
    std::vector<int>& sounds() { return host.Sounds; }
    int Count(int sound) const { return static_cast<int>(std::count(host.Sounds.begin(), host.Sounds.end(), sound)); }

    gametest::ManualClock clock;
    gametest::RecordingHost host;
    AsteroidsRules rules{host};
};

TEST_F(RulesTest, TheFirstSizeShowsTheTitleWithFourRocksAwayFromTheShip) {
    EXPECT_TRUE(rules.IsInitialised());
    EXPECT_EQ(rules.Lives, -2);
    EXPECT_FALSE(rules.ShipSprite->IsActive());
    EXPECT_EQ(rules.Asteroids.size(), 4u);
    // The world is scaled by its width: 300 / 400 gives a top of 0.75.
    EXPECT_DOUBLE_EQ(World().Rect.top, 0.75);
    EXPECT_DOUBLE_EQ(World().BulletRange, 0.025);
    EXPECT_EQ(rules.Stars.size(), 100u);
    // The rocks must keep clear of the ship's rectangle widened by six ship widths, so a new game
    // doesn't begin with a collision.
    const GameRect safe = InflateRect(rules.ShipSprite->GetRect(), 6.0 * AsteroidsRules::kShipWidth);
    for (const auto& rock : rules.Asteroids) {
        EXPECT_FALSE(rock->Intersects(safe));
        EXPECT_EQ(rock->GetSizeIndex(), 2);
        const GamePoint v = rock->GetVelocity();
        EXPECT_GE(std::fabs(v.x) + std::fabs(v.y), 0.1);
    }
    // The same size again changes nothing; an empty one neither.
    EXPECT_FALSE(rules.Resize(400, 300));
    EXPECT_FALSE(rules.Resize(0, 300));
}

TEST_F(RulesTest, ABulletBreaksARockIntoTwoSmallerPiecesAndScoresItsPoints) {
    struct Case {
        int size;
        int points;
        std::size_t pieces;
        int sound;
    };
    const Case cases[] = {{2, 20, 2, kSoundBigBang}, {1, 50, 2, kSoundMediumBang}, {0, 100, 0, kSoundSmallBang}};
    for (const Case& c : cases) {
        Play();
        auto rock = Rock(c.size, 0.4, 0.5, 0.05, 0.02);
        // The corner is read before the hit, because the rock is then replaced by its pieces.
        const GamePoint corner = rock->GetPosition();
        const GamePoint centre = rock->GetCenter();
        rules.ShipBullets[0]->Fire(centre.x, centre.y, 90.0);
        // The bullet is fired directly and not by the rules, so the count of bullets in flight has
        // to be set by hand. The hit must bring it back to 0.
        rules.BulletsInFlight = 1;

        rules.CheckShipHits(0.02);

        EXPECT_EQ(rules.Score, c.points) << c.size;
        EXPECT_EQ(rules.BulletsInFlight, 0);
        EXPECT_FALSE(rules.ShipBullets[0]->IsActive());
        EXPECT_EQ(sounds(), std::vector<int>{c.sound}) << c.size;
        ASSERT_EQ(rules.Asteroids.size(), c.pieces) << c.size;
        if (c.pieces == 0) {
            continue;
        }
        // Both pieces at the old corner, one size smaller, their velocities
        // mirrored about the old one.
        GamePoint sum{0.0, 0.0};
        for (const auto& piece : rules.Asteroids) {
            EXPECT_TRUE(piece->IsActive());
            EXPECT_EQ(piece->GetSizeIndex(), c.size - 1);
            EXPECT_DOUBLE_EQ(piece->GetPosition().x, corner.x);
            EXPECT_DOUBLE_EQ(piece->GetPosition().y, corner.y);
            EXPECT_NEAR(piece->GetWidth(), rules.AsteroidSizes[static_cast<std::size_t>(c.size - 1)].x, 1e-12);
            EXPECT_EQ(piece->GetPoints(), c.size == 2 ? 50 : 100);
            EXPECT_EQ(piece->GetTexture(), 5u);
            sum.x += piece->GetVelocity().x;
            sum.y += piece->GetVelocity().y;
        }
        // Mirrored velocities are old + d and old - d, so d cancels out: their sum is twice the
        // old velocity, here (0.10, 0.04), whatever random d was drawn.
        EXPECT_NEAR(sum.x, 2 * 0.05, 1e-12);
        EXPECT_NEAR(sum.y, 2 * 0.02, 1e-12);
        const GamePoint a = rules.Asteroids.back()->GetVelocity();
        EXPECT_GT(std::fabs(a.x - 0.05), 1e-3); // they fly apart
    }
}

TEST_F(RulesTest, RammingARockCostsALifeButScoresItUnlessTheShieldIsUp) {
    Play();
    // The y axis points up, so a rock with its top-left corner at (-0.05, 0.05) reaches right and
    // down across the ship at the centre.
    auto rock = Rock(2, -0.05, 0.05, 0.1, 0.0);
    rules.CheckShipHits(0.02);
    EXPECT_EQ(rules.Lives, 2);
    EXPECT_EQ(rules.Score, 20);
    EXPECT_TRUE(rules.ShipSprite->IsExploding());
    EXPECT_FALSE(rules.ShipSprite->IsActive());
    EXPECT_EQ(Count(kSoundBigBang), 2); // the ship and the rock
    // The rammed rock breaks up as if shot, leaving two pieces.
    EXPECT_EQ(rules.Asteroids.size(), 2u);

    // Shielded, the ship bounces off and the rock is unharmed.
    Play();
    auto unharmed = Rock(2, -0.05, 0.05, 0.1, 0.0);
    rules.ShipSprite->SetVelocity(0.2, 0.0);
    rules.ShipSprite->SetShield(true);
    ASSERT_TRUE(rules.ShipSprite->IsShieldOn());
    rules.CheckShipHits(0.02);
    EXPECT_EQ(rules.Lives, 3);
    EXPECT_EQ(rules.Score, 0);
    EXPECT_TRUE(unharmed->IsActive());
    EXPECT_EQ(rules.Asteroids.size(), 1u);
    // (0.5 vy + 0.5 ox, -0.5 vx + 0.5 oy), less one frame's friction.
    EXPECT_NEAR(rules.ShipSprite->GetVelocity().x, 0.05 - Ship::kFriction, 1e-12);
    EXPECT_NEAR(rules.ShipSprite->GetVelocity().y, -0.1 + Ship::kFriction, 1e-12);
}

TEST_F(RulesTest, EachTenThousandPointsCrossedGivesOneLife) {
    struct Case {
        int before, points, lives;
    };
    // What counts is whether a multiple of 10000 lies between the old and the new score: 9990 + 50
    // passes 10000, 10040 + 50 passes none. Landing exactly on one is enough, as 29000 + 1000 =
    // 30000 shows.
    const Case cases[] = {{9990, 50, 4}, {10040, 50, 3}, {19990, 20, 4}, {0, 100, 3}, {29000, 1000, 4}};
    for (const Case& c : cases) {
        Play();
        rules.Score = c.before;
        rules.AddScore(c.points);
        EXPECT_EQ(rules.Lives, c.lives) << c.before << "+" << c.points;
        EXPECT_EQ(rules.ExtraLifeTimer, c.lives == 4 ? 2.0 : 0.0);
    }
    // The extra life's beeps are asked for every frame for two seconds.
    Play();
    rules.AddScore(10000);
    Rock(2, 0.6, -0.4); // keeps the level going
    // 100 frames of 20 ms use up the two seconds.
    gametest::RunFrames(rules, clock, 100, 20);
    EXPECT_EQ(Count(kSoundExtraLife), 100);
    gametest::RunFrames(rules, clock, 10, 20);
    // One more beep is allowed: 0.02 has no exact binary form, so a hundred subtractions from 2.0
    // can leave a tiny rest for one further frame.
    EXPECT_LE(Count(kSoundExtraLife), 101);
    EXPECT_EQ(rules.ExtraLifeTimer, 0.0);
}

TEST_F(RulesTest, EveryThirdClearedLevelAddsARockUpToEight) {
    Play();
    std::vector<int> perLevel;
    for (int level = 1; level <= 15; ++level) {
        // Emptying the list by hand stands in for shooting the last rock. The next frame finds no
        // rocks and sets up the following level.
        rules.Asteroids.clear();
        clock.Advance(20);
        rules.Frame(Keys().data());
        ASSERT_EQ(rules.Level, level);
        EXPECT_EQ(static_cast<int>(rules.Asteroids.size()), rules.AsteroidsPerLevel);
        perLevel.push_back(rules.AsteroidsPerLevel);
    }
    // The number rises on entering levels 3, 6, 9 and 12. Level 15 would bring a ninth rock but
    // stays at eight.
    EXPECT_EQ(perLevel, (std::vector<int>{4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 8}));
    // After the game is over a new level starts with four again.
    rules.Lives = 0;
    rules.Asteroids.clear();
    clock.Advance(20);
    rules.Frame(Keys().data());
    EXPECT_EQ(rules.AsteroidsPerLevel, 4);
    EXPECT_EQ(rules.Asteroids.size(), 4u);
}

TEST_F(RulesTest, CtrlFiresFourBulletsAtMostAndNoFasterThanEvery200ms) {
    Play();
    Rock(2, 0.6, -0.45);
    const auto ctrl = Keys({kCtrl});
    // Frames of 20 ms: shots at 0, 220, 440 and 660 ms.
    gametest::RunFrames(rules, clock, 40, 20, ctrl);
    EXPECT_EQ(Count(kSoundShot), 4);
    EXPECT_EQ(rules.BulletsInFlight, 4);
    // The first bullet flies 1.25 s (its range); only then the fifth shot.
    gametest::RunFrames(rules, clock, 20, 20, ctrl);
    EXPECT_EQ(Count(kSoundShot), 4);
    // At 1300 ms the first bullet has run out and its place is taken at once, so there are again
    // four in flight.
    gametest::RunFrames(rules, clock, 5, 20, ctrl);
    EXPECT_EQ(Count(kSoundShot), 5);
    EXPECT_EQ(rules.BulletsInFlight, 4);
}

TEST_F(RulesTest, ADestroyedShipExplodesForOneAndAHalfSecondsAndReturnsHalfASecondLater) {
    Play();
    Rock(2, 0.6, -0.45);
    rules.ShipDestroyed();
    EXPECT_EQ(rules.Lives, 2);
    // 74 frames are 1480 ms, just short of the explosion's end. The two further frames reach 1520
    // ms, just past it.
    gametest::RunFrames(rules, clock, 74, 20);
    EXPECT_TRUE(rules.ShipSprite->IsExploding());
    // Debris flies and fades after the first 0.3 s.
    EXPECT_LT(rules.Debris.front()->GetBrightness(), 0.1);
    gametest::RunFrames(rules, clock, 2, 20);
    EXPECT_FALSE(rules.ShipSprite->IsExploding());
    EXPECT_FALSE(rules.ShipSprite->IsActive());
    const double respawn = rules.RespawnAfter;
    // The return is set half a second after the frame that ended the explosion. The bound of 460
    // ms leaves room for that having been either of the last two frames.
    EXPECT_GT(respawn, clock.Now() + 460.0);
    // Runs frames as long as the next one would not pass the return time. A frame exactly at that
    // time must still leave the ship away; the frame after the loop is the first one later than
    // it.
    while (clock.Now() + 20 <= respawn) {
        gametest::RunFrames(rules, clock, 1, 20);
        ASSERT_FALSE(rules.ShipSprite->IsActive());
    }
    gametest::RunFrames(rules, clock, 1, 20);
    EXPECT_TRUE(rules.ShipSprite->IsActive());
    EXPECT_DOUBLE_EQ(rules.ShipSprite->GetPosition().x, 0.0);
}

TEST_F(RulesTest, TheShipWaitsForAClearCentreBeforeItReturns) {
    Play();
    auto blocker = Rock(2, -0.1, 0.1);
    rules.ShipSprite->SetActive(false);
    // A return time of zero has long passed, so the rock over the centre is the one thing left
    // that can hold the ship back.
    rules.RespawnAfter = 0.0;
    gametest::RunFrames(rules, clock, 10, 20);
    EXPECT_FALSE(rules.ShipSprite->IsActive());
    blocker->SetPosition(0.6, -0.45);
    gametest::RunFrames(rules, clock, 1, 20);
    EXPECT_TRUE(rules.ShipSprite->IsActive());
}

TEST_F(RulesTest, EnterStartsAGameOnlyWhenNoneIsPlayed) {
    const auto enter = Keys({kEnter});
    gametest::RunFrames(rules, clock, 1, 20, enter);
    EXPECT_EQ(rules.Lives, 3);
    EXPECT_TRUE(rules.ShipSprite->IsActive());
    // A marker value: starting a game again would wipe it.
    rules.Score = 500;
    gametest::RunFrames(rules, clock, 1, 20, enter);
    EXPECT_EQ(rules.Score, 500); // not restarted
}

TEST_F(RulesTest, ThrustAsksForItsSoundEveryFrameTheKeyIsDown) {
    Play();
    Rock(2, 0.6, -0.45);
    gametest::RunFrames(rules, clock, 3, 20, Keys({kUp}));
    EXPECT_EQ(Count(kSoundThrust), 3);
    EXPECT_TRUE(rules.ShipSprite->IsThrusting());
    // The ship's thrust pushes it to the right, along positive x, since that is where it points at
    // the start.
    EXPECT_GT(rules.ShipSprite->GetVelocity().x, 0.07);
    gametest::RunFrames(rules, clock, 1, 20);
    EXPECT_FALSE(rules.ShipSprite->IsThrusting());
}

TEST_F(RulesTest, ThePauseResetsTheClockSoTheGameDoesNotJump) {
    Play();
    Rock(2, 0.6, -0.45, 0.1, 0.0);
    gametest::RunFrames(rules, clock, 1, 20);
    rules.Pause();
    clock.Advance(60000); // a minute away
    rules.Resume();
    EXPECT_FALSE(rules.IsPaused());
    const double x = rules.Asteroids.front()->GetPosition().x;
    gametest::RunFrames(rules, clock, 1, 20);
    // The rock moves by a single 20 ms frame, 0.1 * 0.02 = 0.002. Counting the minute away would
    // have moved it by about 6.
    EXPECT_NEAR(rules.Asteroids.front()->GetPosition().x - x, 0.1 * 0.02, 1e-12);
    // Resuming sets the next saucer to 20 seconds later. The 20 ms are taken off because one frame
    // has run since then.
    EXPECT_DOUBLE_EQ(rules.NextSaucer, clock.Now() - 20 + 20000.0);
}

TEST_F(RulesTest, TheTitleScreenPlaysAndClearsLevelsOnItsOwn) {
    const int rebuildsAtStart = host.OutlineRebuilds;
    // Each round is one second of game time, 50 frames of 20 ms, up to 20 minutes. A rise in
    // outline rebuilds is the sign that a new level was set up, and it ends the loop early.
    for (int second = 0; second < 1200 && host.OutlineRebuilds == rebuildsAtStart; ++second) {
        gametest::RunFrames(rules, clock, 50, 20);
    }
    EXPECT_GT(host.OutlineRebuilds, rebuildsAtStart);
    EXPECT_EQ(rules.Lives, -2);
    EXPECT_EQ(rules.Score, 0); // the saucer's hits score nothing
    EXPECT_EQ(rules.AsteroidsPerLevel, 4);
}

TEST_F(RulesTest, TheSameSeedAndClockPlayTheSameGame) {
    const auto play = [](std::uint32_t seed) {
        // Each run has its own clock, host and rules, starts at the same time and seeds the
        // generator before the world is filled, so nothing of an earlier run affects it. The clock
        // function of the fixture is restored when the run returns.
        gametest::ManualClock clock(5000);
        gametest::RecordingHost host;
        AsteroidsRules rules(host);
        SeedRandom(seed);
        gametest::StartWorld(rules);
        gametest::RunFrames(rules, clock, 1, 20, Keys({kEnter}));
        // 100 rounds of 20 frames give 40 seconds of play: turning left (37 is the left arrow)
        // while firing, then thrusting.
        for (int i = 0; i < 100; ++i) {
            gametest::RunFrames(rules, clock, 10, 20, Keys({kCtrl, 37}));
            gametest::RunFrames(rules, clock, 10, 20, Keys({kUp}));
        }
        // Score, lives and the rock positions in list order make up the fingerprint. A different
        // number of rocks changes its length and so also makes two runs unequal.
        std::vector<double> state{static_cast<double>(rules.Score), static_cast<double>(rules.Lives)};
        for (const auto& rock : rules.Asteroids) {
            state.push_back(rock->GetPosition().x);
            state.push_back(rock->GetPosition().y);
        }
        return state;
    };
    EXPECT_EQ(play(77), play(77));
    // The second seed guards against a comparison that would hold for any seed, for example if the
    // random numbers had no effect on the game.
    EXPECT_NE(play(77), play(78));
}

} // namespace
