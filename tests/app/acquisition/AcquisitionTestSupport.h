#pragma once

// Shared pieces of the recording tests: a simulated board on its manual
// clock filling a recording file, the module the dialogs are made on, and
// the PNG output folder test-output/acquisition.

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "platform/hw/SimulatedBoard.h"
#include "platform/owl/Module.h"
#include "platform/win/WinTypes.h"

#include <QImage>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OWL {
class TWindow;
}
class QWidget;

namespace acqtest {

// A recording of `channels` (channel numbers) at `rate` for `milliseconds`,
// filled by a simulated board on the manual clock.
struct BoardRig {
    BoardRig(std::vector<int> numbers, int rate, unsigned milliseconds, int resolution = 16);

    // Moves the board's time on; the frames due are written.
    void Advance(unsigned milliseconds) { Board->AdvanceMilliseconds(milliseconds); }

    std::array<float, 360> Table{};
    std::vector<ChannelRecord> Channels;
    std::unique_ptr<RawDataFile> File;
    std::unique_ptr<SimulatedBoard> Board;
};

// The module the tests' dialogs are made on, with the program's "Error" text.
OWL::TModule& TestModule();

// A settable clock for timeGetTime while the object lives.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    static void Set(DWORD ms);
    static void Advance(DWORD ms);
};

std::filesystem::path SavePng(const QImage& image, const std::string& name);
std::filesystem::path SaveWindowPng(const OWL::TWindow& window, const std::string& name);
// A top-level widget's picture with its child controls.
std::filesystem::path SaveWidgetPng(QWidget& widget, const std::string& name);

// Runs the event loop for about `ms` milliseconds.
void RunEvents(int ms);

// Runs the event loop until `done` holds or `maxMs` milliseconds have passed;
// whether it holds. Timer tests wait for what they expect, not for a fixed
// time, so a loaded machine only makes them slower.
bool RunEventsUntil(const std::function<bool()>& done, int maxMs = 10000);

} // namespace acqtest
