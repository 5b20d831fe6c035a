// Sound files in memory and sndPlaySound: made files read back with their
// format, damaged or unplayable files refused, a played sound closes its
// device when it has ended, and a new sound stops the one playing.

#include "platform/winmm/PlaySound.h"
#include "platform/winmm/WaveBytes.h"

#include "platform/win/MultimediaClock.h"
#include "tests/support/EnvironmentScope.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The clock the fixture installs. It moves only when a test adds to it, so a second of sound can
// pass without a second of waiting.
std::atomic<DWORD> soundNow{1000};
DWORD SoundClock() { return soundNow.load(); }

class PlaySoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A process may hold one QCoreApplication, so it is made only where none exists yet. The
        // application keeps references to argc and argv, so they are static like the application
        // itself.
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "winmm_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
        soundNow = 1000;
        previousClock_ = win::SetMillisecondClock(&SoundClock);
    }
    void TearDown() override {
        // Stops a sound the test left playing while the test clock it started on is still
        // installed.
        sndPlaySound(nullptr, 0);
        win::SetMillisecondClock(previousClock_);
    }

    // The limit of 5000 ms is real time, since the test clock stands still here. Each pass waits
    // at most 20 ms for an event, and the condition is asked once more at the end.
    static bool RunUntil(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return done();
    }

    // Built before SetUp and destroyed after TearDown, so the variable is still set when TearDown
    // stops the sound.
    calytest::EnvironmentScope silent_{"CALYRA_AUDIO", "silent"};
    win::MillisecondClock previousClock_ = nullptr;
};

TEST(WaveBytesTest, AMadeFileReadsBackWithItsFormatAndSamples) {
    // Three 8-bit samples make a data chunk of odd length. The pad byte evens the file but is no
    // sample, so SampleBytes stays 3.
    const std::vector<std::uint8_t> samples{128, 200, 56};
    const std::vector<BYTE> file = winmm::MakePcmWave(samples, 11025);
    EXPECT_EQ(file.size() % 2, 0u) << "the odd data chunk is padded";
    const auto view = winmm::ReadPcmWave(file.data(), file.size());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Format.nSamplesPerSec, 11025u);
    EXPECT_EQ(view->Format.wBitsPerSample, 8);
    EXPECT_EQ(view->Format.nChannels, 1);
    ASSERT_EQ(view->SampleBytes, 3u);
    EXPECT_EQ(std::memcmp(view->Samples, samples.data(), 3), 0);

    // Five 16-bit values are 10 bytes. A stereo frame takes 4, so two frames or 8 bytes remain and
    // the fifth value is dropped.
    const std::vector<std::int16_t> stereo{1, -1, 300, -300, 5};
    // Both temporary files are gone after this statement, so the checks below read the format and
    // the byte count but not Samples.
    const auto wide = winmm::ReadPcmWave(winmm::MakePcmWave(stereo, 22050, 2).data(),
                                         winmm::MakePcmWave(stereo, 22050, 2).size());
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->Format.nBlockAlign, 4);
    EXPECT_EQ(wide->SampleBytes, 8u) << "only whole frames";
}

TEST(WaveBytesTest, DamagedAndUnplayableFilesAreRefused) {
    const std::vector<BYTE> good = winmm::MakePcmWave(std::vector<std::uint8_t>(100, 128), 8000);
    struct Case {
        const char* what;
        std::function<void(std::vector<BYTE>&)> damage;
    };
    // The offsets follow the layout of the made file: the format's fields start at byte 20, the
    // data length is at 40 and the samples begin at 44. Cutting at 30 ends inside the format. A
    // length of 0xFFFFFFFF added to 44 would wrap to 43 in 32 bits, so a plain sum could pass a
    // bounds check.
    const Case cases[] = {
        {"not RIFF", [](std::vector<BYTE>& f) { f[0] = 'X'; }},
        {"not WAVE", [](std::vector<BYTE>& f) { f[8] = 'X'; }},
        {"cut in the header", [](std::vector<BYTE>& f) { f.resize(30); }},
        {"data longer than the file", [](std::vector<BYTE>& f) { f.resize(f.size() - 10); }},
        {"not PCM", [](std::vector<BYTE>& f) { f[20] = 3; }},
        {"24 bits", [](std::vector<BYTE>& f) { f[34] = 24; }},
        {"no channels", [](std::vector<BYTE>& f) { f[22] = 0; }},
        {"block align disagrees", [](std::vector<BYTE>& f) { f[32] = 3; }},
        {"huge chunk length", [](std::vector<BYTE>& f) { f[40] = f[41] = f[42] = f[43] = 0xFF; }},
        {"data before fmt", [](std::vector<BYTE>& f) { std::memcpy(&f[12], "data", 4); }},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so a refusal comes from this one damage.
        std::vector<BYTE> file = good;
        c.damage(file);
        EXPECT_FALSE(winmm::ReadPcmWave(file.data(), file.size())) << c.what;
    }
    EXPECT_FALSE(winmm::ReadPcmWave(nullptr, 0));
}

TEST_F(PlaySoundTest, ASoundPlaysToItsEndAndThenClosesItsDevice) {
    // 8000 frames at 8000 Hz: one second.
    const std::vector<BYTE> file = winmm::MakePcmWave(std::vector<std::uint8_t>(8000, 128), 8000);
    ASSERT_TRUE(sndPlaySound(reinterpret_cast<LPCSTR>(file.data()), SND_ASYNC | SND_NODEFAULT | SND_MEMORY));
    EXPECT_TRUE(winmm::IsSoundPlaying());
    soundNow += 500;
    QCoreApplication::processEvents();
    EXPECT_TRUE(winmm::IsSoundPlaying()) << "half way";
    // Now 1100 ms of the 1000 have passed. The device closes while events are processed, hence the
    // wait.
    soundNow += 600;
    EXPECT_TRUE(RunUntil([] { return !winmm::IsSoundPlaying(); }));
}

TEST_F(PlaySoundTest, ANewSoundStopsTheOnePlayingAndNullStops) {
    const std::vector<BYTE> first = winmm::MakePcmWave(std::vector<std::uint8_t>(8000, 128), 8000);
    const std::vector<BYTE> second = winmm::MakePcmWave(std::vector<std::uint8_t>(16000, 128), 8000);
    ASSERT_TRUE(winmm::PlaySoundBytes(first.data(), first.size()));
    ASSERT_TRUE(winmm::PlaySoundBytes(second.data(), second.size()));
    // The first sound lasts 1000 ms and the second 2000 ms, so 1100 ms lies between their ends.
    soundNow += 1100; // the first would have ended; the second has not
    // Several passes give an end event left over from the first sound the chance to close the
    // second wrongly.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(winmm::IsSoundPlaying());
    EXPECT_TRUE(sndPlaySound(nullptr, 0));
    EXPECT_FALSE(winmm::IsSoundPlaying());
}

TEST_F(PlaySoundTest, WhatCannotPlayIsRefusedAndStopsNothingElse) {
    const std::vector<BYTE> file = winmm::MakePcmWave(std::vector<std::uint8_t>(800, 128), 8000);
    EXPECT_FALSE(sndPlaySound(reinterpret_cast<LPCSTR>(file.data()), SND_SYNC | SND_MEMORY)) << "no waiting play";
    const char notSound[] = "not a sound file at all";
    EXPECT_FALSE(sndPlaySound(notSound, SND_ASYNC | SND_MEMORY));
    EXPECT_FALSE(sndPlaySound("/nonexistent/ding.wav", SND_ASYNC));
    // Twenty bytes end just where the format's fields would begin.
    EXPECT_FALSE(winmm::PlaySoundBytes(file.data(), 20));
    EXPECT_FALSE(winmm::IsSoundPlaying());
}

} // namespace
