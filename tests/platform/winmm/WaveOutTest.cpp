// Wave output on the silent device: opening reports WOM_OPEN, the position
// follows the multimedia clock (held by the test) at the format's rate and
// stops at the end of what was written, a buffer is reported done once its
// duration has passed, reset reports it done at once, close reports
// WOM_CLOSE; bad formats, flags, handles and calls out of order are refused
// with their codes.

#include "platform/winmm/WaveOut.h"

#include "platform/win/MultimediaClock.h"
#include "tests/support/EnvironmentScope.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// One QCoreApplication for the program: the devices' timers need the
// thread's event loop.
class CoreApplication : public ::testing::Environment {
public:
    // Google Test calls this before the first test. QCoreApplication keeps references to argc and
    // argv, so they are members that outlive it.
    void SetUp() override { app_ = new QCoreApplication(argc_, argv_); }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[16] = "winmm_tests";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication* app_ = nullptr;
};

// Registered during static initialisation, before the tests are run. Google Test takes ownership
// of the environment and deletes it, so nothing here does.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CoreApplication);

// Time as the device sees it, moved by the tests alone. Real waiting is measured separately with
// QElapsedTimer.
std::atomic<DWORD> testNow{1000};
DWORD TestClock() { return testNow.load(); }

// One callback as it arrived, with the thread it came on, so that a test can check where reports
// are delivered.
struct Report {
    HWAVEOUT Device;
    UINT Message;
    DWORD_PTR Param1;
    std::thread::id Thread;
};

struct Reports {
    std::vector<Report> Seen;
    int Count(UINT message) const {
        int n = 0;
        for (const Report& r : Seen) {
            n += r.Message == message ? 1 : 0;
        }
        return n;
    }
};

// The instance value is the address of a Reports object, which must therefore outlive the device.
// The push takes no lock: it relies on callbacks arriving on the thread that reads the list.
void Record(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    reinterpret_cast<Reports*>(instance)->Seen.push_back({device, message, param1, std::this_thread::get_id()});
}

// Derives the dependent fields, e.g. 2 channels at 44100 Hz and 16 bits give 4 bytes a frame and
// 176400 bytes a second. Nothing is checked, so a bad channel count or sample size still comes
// with matching sums and is the sole reason for a refusal.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.wBitsPerSample = bits;
    return f;
}

class WaveOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        testNow = 1000;
        previousClock_ = win::SetMillisecondClock(&TestClock);
    }
    void TearDown() override {
        // Reset comes first because a queued buffer makes both unprepare and close answer
        // WAVERR_STILLPLAYING. The results are ignored, as a test may not have prepared the
        // header. A test that closes the device itself sets device_ to null.
        if (device_) {
            waveOutReset(device_);
            waveOutUnprepareHeader(device_, &header_, sizeof(WAVEHDR));
            waveOutClose(device_);
        }
        win::SetMillisecondClock(previousClock_);
    }

    // Opens 8 kHz mono 16-bit and writes `frames` frames.
    void OpenAndWrite(DWORD frames) {
        const WAVEFORMATEX format = Pcm(1, 8000, 16);
        ASSERT_EQ(waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Record),
                              reinterpret_cast<DWORD_PTR>(&reports_), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        // The samples and the header are members because the device goes on using them after this
        // function has returned.
        samples_.assign(frames, 0);
        header_ = WAVEHDR{};
        header_.lpData = reinterpret_cast<LPSTR>(samples_.data());
        // One mono 16-bit frame is 2 bytes.
        header_.dwBufferLength = frames * 2;
        ASSERT_EQ(waveOutPrepareHeader(device_, &header_, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(device_, &header_, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }

    DWORD Position(UINT type = TIME_SAMPLES) {
        MMTIME time;
        time.wType = type;
        EXPECT_EQ(waveOutGetPosition(device_, &time, sizeof(MMTIME)), MMSYSERR_NOERROR);
        // A device may answer in another unit than the one asked for, so the type is checked
        // before the value is used. The members of u share their storage, so sample reads the
        // number for bytes and milliseconds too.
        EXPECT_EQ(time.wType, type);
        return time.u.sample;
    }

    // Runs the event loop until a WOM_DONE came or `milliseconds` passed.
    bool WaitForDone(int milliseconds) {
        // Real time, since the test clock does not move while this waits.
        QElapsedTimer waited;
        waited.start();
        while (reports_.Count(WOM_DONE) == 0 && waited.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return reports_.Count(WOM_DONE) > 0;
    }

    calytest::EnvironmentScope silent_{"CALYRA_AUDIO", "silent"};
    win::MillisecondClock previousClock_ = nullptr;
    HWAVEOUT device_ = nullptr;
    WAVEHDR header_{};
    std::vector<std::int16_t> samples_;
    Reports reports_;
};

TEST_F(WaveOutTest, PositionFollowsTheClockAndTheBufferIsDoneAfterItsDuration) {
    OpenAndWrite(4000); // half a second
    ASSERT_EQ(reports_.Count(WOM_OPEN), 1);
    EXPECT_EQ(reports_.Seen[0].Device, device_);
    EXPECT_EQ(header_.dwFlags & (WHDR_PREPARED | WHDR_INQUEUE | WHDR_DONE), WHDR_PREPARED | WHDR_INQUEUE);
    EXPECT_EQ(Position(), 0u);

    // At 8 frames a millisecond, 250 ms are 2000 frames, or 4000 bytes.
    testNow += 250;
    EXPECT_EQ(Position(TIME_SAMPLES), 2000u);
    EXPECT_EQ(Position(TIME_BYTES), 4000u);
    EXPECT_EQ(Position(TIME_MS), 250u);
    // Real time passes here while the test clock stands still, so a report now would mean that the
    // buffer's end does not follow the clock.
    EXPECT_FALSE(WaitForDone(60));
    // While the buffer is queued, the device cannot be closed, nor the buffer unprepared or queued
    // a second time.
    EXPECT_EQ(waveOutClose(device_), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(device_, &header_, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutWrite(device_, &header_, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);

    // In all 650 ms, which would be 5200 frames, but only 4000 were written.
    testNow += 400;
    EXPECT_EQ(Position(), 4000u); // stops at the end of what was written
    ASSERT_TRUE(WaitForDone(5000));
    ASSERT_EQ(reports_.Count(WOM_DONE), 1);
    // A reference into the vector, good until the next report is added. Closing adds WOM_CLOSE, so
    // it is not used after that.
    const Report& done = reports_.Seen.back();
    EXPECT_EQ(done.Message, static_cast<UINT>(WOM_DONE));
    EXPECT_EQ(done.Param1, reinterpret_cast<DWORD_PTR>(&header_));
    EXPECT_EQ(done.Thread, std::this_thread::get_id());
    EXPECT_EQ(header_.dwFlags & (WHDR_INQUEUE | WHDR_DONE), WHDR_DONE);

    EXPECT_EQ(waveOutUnprepareHeader(device_, &header_, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(header_.dwFlags & WHDR_PREPARED, 0u);
    EXPECT_EQ(waveOutClose(device_), MMSYSERR_NOERROR);
    EXPECT_EQ(reports_.Seen.back().Message, static_cast<UINT>(WOM_CLOSE));
    EXPECT_EQ(waveOutClose(device_), MMSYSERR_INVALHANDLE);
    // The handle is closed, so TearDown must not use it again.
    device_ = nullptr;
}

TEST_F(WaveOutTest, ResetReportsTheBufferDoneAtOnceAndRewinds) {
    OpenAndWrite(8000);
    // 300 ms at 8 frames a millisecond are 2400 frames.
    testNow += 300;
    EXPECT_EQ(Position(), 2400u);
    EXPECT_EQ(waveOutReset(device_), MMSYSERR_NOERROR);
    // No events were processed since the reset, so the report came from within the call.
    ASSERT_EQ(reports_.Count(WOM_DONE), 1); // before reset returned
    EXPECT_EQ(reports_.Seen.back().Param1, reinterpret_cast<DWORD_PTR>(&header_));
    EXPECT_EQ(header_.dwFlags & (WHDR_INQUEUE | WHDR_DONE), WHDR_DONE);
    EXPECT_EQ(Position(), 0u);
    testNow += 300;
    EXPECT_EQ(Position(), 0u); // nothing queued: the position stands
    // A timer left from the write could fire here and must not report the buffer a second time.
    QCoreApplication::processEvents();
    EXPECT_EQ(reports_.Count(WOM_DONE), 1); // and only once
}

TEST_F(WaveOutTest, WritingTheSameBufferAgainPlaysItFromTheStart) {
    // What a player does to loop: reset, then write the prepared buffer again.
    OpenAndWrite(800); // 100 ms
    testNow += 50;
    ASSERT_EQ(waveOutReset(device_), MMSYSERR_NOERROR);
    testNow += 1000; // idle time does not count
    // Reset leaves the header prepared, so it is written again without another prepare.
    ASSERT_EQ(waveOutWrite(device_, &header_, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(Position(), 0u);
    testNow += 60;
    EXPECT_EQ(Position(), 480u);
    // 120 ms would be 960 frames; the position stops at the 800 written.
    testNow += 60;
    EXPECT_EQ(Position(), 800u);
    // Drops the report made by the reset, so that the wait below can end only on a new one.
    reports_.Seen.clear();
    EXPECT_TRUE(WaitForDone(5000));
}

TEST_F(WaveOutTest, OpeningRefusesWhatItCannotPlay) {
    Reports reports;
    const auto callback = reinterpret_cast<DWORD_PTR>(&Record);
    const auto instance = reinterpret_cast<DWORD_PTR>(&reports);
    // Starts from a format that is accepted and spoils a single field, which then disagrees with
    // the rest: a block align of 2 where 4 is right, or 44100 bytes a second where 176400 is.
    auto withFormat = [](auto change) {
        WAVEFORMATEX f = Pcm(2, 44100, 16);
        change(f);
        return f;
    };
    const struct {
        const char* name;
        WAVEFORMATEX format;
    } badFormats[] = {
        {"float tag", withFormat([](WAVEFORMATEX& f) { f.wFormatTag = 3; })},
        {"no channels", Pcm(0, 44100, 16)},
        {"three channels", Pcm(3, 44100, 16)},
        {"24 bits", Pcm(2, 44100, 24)},
        {"no rate", Pcm(2, 0, 16)},
        {"block align", withFormat([](WAVEFORMATEX& f) { f.nBlockAlign = 2; })},
        {"bytes per second", withFormat([](WAVEFORMATEX& f) { f.nAvgBytesPerSec = 44100; })},
    };
    for (const auto& bad : badFormats) {
        HWAVEOUT device = nullptr;
        EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &bad.format, callback, instance, CALLBACK_FUNCTION),
                  WAVERR_BADFORMAT)
            << bad.name;
        // A refused open leaves the caller's handle as it was.
        EXPECT_EQ(device, nullptr);
    }
    const WAVEFORMATEX good = Pcm(2, 44100, 16);
    HWAVEOUT device = nullptr;
    // Device 3 does not exist; 0 and WAVE_MAPPER both open the device.
    EXPECT_EQ(waveOutOpen(&device, 3, &good, callback, instance, CALLBACK_FUNCTION), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &good, callback, instance, 0x00010000 /* window */),
              MMSYSERR_INVALFLAG);
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &good, 0, instance, CALLBACK_FUNCTION), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &good, callback, instance, CALLBACK_FUNCTION), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, nullptr, callback, instance, CALLBACK_FUNCTION), MMSYSERR_INVALPARAM);
    // None of the refused opens called back, not even with WOM_OPEN.
    EXPECT_TRUE(reports.Seen.empty());

    EXPECT_EQ(waveOutOpen(&device, 0, &good, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST_F(WaveOutTest, BuffersAndHandlesOutOfOrderAreRefused) {
    const WAVEFORMATEX format = Pcm(2, 8000, 16);
    ASSERT_EQ(waveOutOpen(&device_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    std::vector<std::int16_t> data(6);
    header_.lpData = reinterpret_cast<LPSTR>(data.data());
    // A stereo 16-bit frame is 4 bytes, so 6 bytes end in the middle of one.
    header_.dwBufferLength = 6; // one and a half frames
    EXPECT_EQ(waveOutPrepareHeader(device_, &header_, sizeof(WAVEHDR)), MMSYSERR_INVALPARAM);
    header_.dwBufferLength = 8;
    // The length of 8 is now valid, but the prepare above failed, so the header still counts as
    // unprepared.
    EXPECT_EQ(waveOutWrite(device_, &header_, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    EXPECT_EQ(waveOutPrepareHeader(device_, nullptr, sizeof(WAVEHDR)), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveOutPrepareHeader(device_, &header_, 4), MMSYSERR_INVALPARAM);
    MMTIME time;
    EXPECT_EQ(waveOutGetPosition(device_, &time, 2), MMSYSERR_INVALPARAM);

    // A handle that is not an open device is refused, never used.
    WAVEHDR other{};
    // Points at real memory that is no device, so the handle must be told apart by something other
    // than being null.
    auto* stranger = reinterpret_cast<HWAVEOUT>(&other);
    EXPECT_EQ(waveOutPrepareHeader(stranger, &header_, sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutWrite(nullptr, &header_, sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutReset(stranger), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutGetPosition(stranger, &time, sizeof(MMTIME)), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutUnprepareHeader(stranger, &header_, sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutClose(stranger), MMSYSERR_INVALHANDLE);

    // The device belongs to the thread that opened it.
    MMRESULT fromOtherThread = MMSYSERR_NOERROR;
    // The result is read only after the join, so the two threads do not race for it. The device
    // stays open for TearDown to close on its own thread.
    std::thread other_thread([&] { fromOtherThread = waveOutReset(device_); });
    other_thread.join();
    EXPECT_EQ(fromOtherThread, MMSYSERR_ERROR);
}

} // namespace
