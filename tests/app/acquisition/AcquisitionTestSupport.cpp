/*
 * Gives tests control over time, input and output. A rig builds a signal table, channels and a
 * file, then starts a board on them. A replaceable millisecond clock and bounded event loops drive
 * code that depends on time, and pictures are written as PNG files. The clock's time is shared by
 * the whole process.
 */
#include "tests/app/acquisition/AcquisitionTestSupport.h"

#include "platform/owl/Window.h"
#include "tests/docview/core/TestRecordings.h"
#include "platform/win/MultimediaClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <atomic>
#include <cmath>

namespace acqtest {

BoardRig::BoardRig(std::vector<int> numbers, int rate, unsigned milliseconds, int resolution) {
    for (int i = 0; i < 360; ++i) {
        // One raised cosine cycle from 0 to 1: entry 0 is 0, entry 90 is 0.5 and entry 180 is 1.
        Table[static_cast<std::size_t>(i)] =
            static_cast<float>((std::cos((i + 180) * 3.14159265358979 / 180.0) + 1.0) * 0.5);
    }
    for (int number : numbers) {
        Channels.emplace_back(number, 0, 1, "CH");
    }
    // Widened before multiplying, since rate times milliseconds can pass 32 bits. A partial frame
    // is dropped: 1500 at 1 ms gives 1.
    const unsigned frames = static_cast<unsigned>(static_cast<unsigned long long>(rate) * milliseconds / 1000);
    const unsigned samples = frames * static_cast<unsigned>(numbers.size());
    if (resolution == 8) {
        File = std::make_unique<RawDataFile8>(samples);
    } else if (resolution == 12) {
        File = std::make_unique<RawDataFile12>(samples * 2);
    } else {
        File = std::make_unique<RawDataFile16>(samples * 2);
    }
    SimulatedBoard::Setup setup;
    setup.Resolution = resolution;
    setup.ManualClock = true;
    Board = std::make_unique<SimulatedBoard>(&Table, setup);
    // The channel list must be complete by now, as growing it could move the elements passed here.
    // Board is the last member, so it is destroyed before the table, channels and file.
    Board->Configure(rate, static_cast<int>(Channels.size()), Channels.data(), File.get(), false, true, false, 30);
    File->SamplePeriod(milliseconds);
    Board->Start();
}

OWL::TModule& TestModule() {
    static OWL::TModule module("CALYRA_ACQ_TEST", [](win::ResourceModule& resources) {
        resources.AddString(1043, "Error");
    });
    return module;
}

namespace {
// Kept outside the class because the installed clock is a plain function without an object.
std::atomic<DWORD> clockNow{0};
DWORD ClockNow() { return clockNow.load(); }
} // namespace

ManualClock::ManualClock() {
    // Set before installing, so no reader sees the time an earlier test left behind.
    clockNow = 1000;
    win::SetMillisecondClock(&ClockNow);
}
ManualClock::~ManualClock() { win::SetMillisecondClock(nullptr); }
void ManualClock::Set(DWORD ms) { clockNow = ms; }
void ManualClock::Advance(DWORD ms) { clockNow += ms; }

std::filesystem::path SavePng(const QImage& image, const std::string& name) {
    std::filesystem::path folder = CALYRA_TEST_OUTPUT_DIR;
    folder /= "acquisition";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / name;
    image.save(QString::fromStdString(path.string()), "PNG");
    return path;
}

std::filesystem::path SaveWindowPng(const OWL::TWindow& window, const std::string& name) {
    // Without a back buffer nothing is written and the path returned is empty.
    if (const QImage* buffer = window.GetBackBuffer()) {
        return SavePng(*buffer, name);
    }
    return {};
}

std::filesystem::path SaveWidgetPng(QWidget& widget, const std::string& name) {
    return SavePng(widget.grab().toImage(), name);
}

namespace {
// Every test of the program runs with the Qt application.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { docviewtest::EnsureQtApp(); }
};
// Registered during static initialisation, before the tests run; GoogleTest takes ownership of the
// object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace

void RunEvents(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

bool RunEventsUntil(const std::function<bool()>& done, int maxMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time limit, so events handled in the last round still
    // count, and a condition that already holds succeeds even with maxMs 0.
    while (!done()) {
        if (timer.elapsed() >= maxMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace acqtest
