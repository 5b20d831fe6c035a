// The game's sounds: the ten WAVE resources in the game's format, a sound
// asked for again while it plays going on undisturbed, and missing or
// damaged resources staying silent.

#include "app/shell/game/GameResources.h"
#include "app/shell/game/GameSounds.h"
#include "model3d/ResourceBuffer.h"
#include "platform/owl/Module.h"
#include "tests/app/shell/game/GameTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "views/jva/WaveFile.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <istream>

using namespace game;

namespace {

class SoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        setenv("CALYRA_AUDIO", "silent", 1);
    }
    gametest::ManualClock clock;
};

TEST_F(SoundsTest, TheTenSoundsAreEightBitMonoAt11025Hz) {
    OWL::TModule module("GameSounds", [](win::ResourceModule& r) { AddGameResources(r); });
    for (UINT id = 9000; id < 9010; ++id) {
        HRSRC found = FindResource(module.GetHandle(), MAKEINTRESOURCE(id), "WAVE");
        ASSERT_NE(found, nullptr) << id;
        ResourceBuffer buffer(module.GetHandle(), found);
        std::istream in(&buffer);
        const WaveFile wave(in);
        ASSERT_FALSE(wave.ReadFailed()) << id;
        EXPECT_EQ(wave.Format().Channels, 1) << id;
        EXPECT_EQ(wave.Format().BitsPerSample, 8) << id;
        EXPECT_EQ(wave.Format().SamplesPerSecond, 11025u) << id;
        // Something to hear: samples away from the silent middle.
        int loud = 0;
        for (std::uint32_t i = 0; i < wave.DataLength(); ++i) {
            loud += std::abs(static_cast<int>(static_cast<std::uint8_t>(wave.Bytes()[i])) - 128) > 20 ? 1 : 0;
        }
        EXPECT_GT(loud, 100) << id;
    }
    GameSounds sounds(module.GetHandle());
    EXPECT_NE(sounds.Device(), nullptr);
    for (int id = 9000; id < 9010; ++id) {
        EXPECT_NE(sounds.Find(id), nullptr) << id;
    }
}

TEST_F(SoundsTest, ASoundAskedForWhilePlayingIsNotStartedAgain) {
    OWL::TModule module("GameSounds", [](win::ResourceModule& r) { AddGameResources(r); });
    GameSounds sounds(module.GetHandle());
    Sound* shot = sounds.Find(9006);
    ASSERT_NE(shot, nullptr);
    const DWORD length = static_cast<DWORD>(shot->Samples().size() * 1000 / 11025) + 1;
    sounds.Play(9006);
    EXPECT_TRUE(shot->IsQueued());
    clock.Advance(length / 2);
    QTest::qWait(40); // the device looks for finished buffers every 10 ms
    sounds.Play(9006); // still playing: goes on
    clock.Advance(length / 2 + 20);
    QTest::qWait(40); // the device looks for finished buffers every 10 ms
    // Played once: done after one length, not queued behind itself.
    EXPECT_FALSE(shot->IsQueued());
    sounds.Play(9006);
    EXPECT_TRUE(shot->IsQueued());
}

TEST_F(SoundsTest, MissingOrDamagedSoundsStaySilent) {
    OWL::TModule module("GameSounds", [](win::ResourceModule& r) {
        AddGameResources(r);
        r.RemoveData("WAVE", 9003);
        r.AddData("WAVE", 9004, std::vector<BYTE>{'R', 'I', 'F', 'F', 1, 2, 3});
    });
    GameSounds sounds(module.GetHandle());
    EXPECT_EQ(sounds.Find(9003), nullptr);
    EXPECT_EQ(sounds.Find(9004), nullptr);
    EXPECT_NE(sounds.Find(9005), nullptr);
    sounds.Play(9003);
    sounds.Play(9004);
    sounds.Play(12345);
    // A module without any sounds gives a game without sound.
    OWL::TModule empty("NoSounds");
    GameSounds none(empty.GetHandle());
    EXPECT_EQ(none.Device(), nullptr);
    none.Play(9000);
}

} // namespace
