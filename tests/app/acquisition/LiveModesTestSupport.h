#pragma once

// What the live modes' tests share: a simulated board whose direct
// readings the test may set channel by channel (else the simulated
// patient's signals are read), an application in record mode on that
// board, with a patient, in a private world of its own, and a driver of a
// manual-clock board's time while events run.

#include "app/shell/CALYRAApp.h"
#include "platform/hw/SimulatedBoard.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"

#include <QImage>
#include <QTimer>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tests/app/acquisition/AcquisitionTestSupport.h"

namespace acqtest {

class ReadingBoard : public SimulatedBoard {
public:
    ReadingBoard(const std::array<float, 360>* table, const SimulatedBoard::Setup& setup)
        : SimulatedBoard(table, setup) {}
    // The set reading of `channel`, else the simulated one.
    int ReadChannel(int channel, int gain) override;
    std::map<int, int> Readings;
    int Reads = 0;
};

class LiveModeApp {
public:
    explicit LiveModeApp(const std::string& name, const SimulatedBoard::Setup& setup = {});
    ~LiveModeApp();

    CALYRAApp& App() { return *App_; }
    ReadingBoard* Board() { return dynamic_cast<ReadingBoard*>(App_->AcquisitionInterface.get()); }
    win::MessageBoxRecorder& Boxes() { return Boxes_; }
    std::string Caption() const;
    // Whether the frame's menu holds command `id`, and whether it is grayed.
    bool MenuHas(UINT id) const;
    bool MenuGrayed(UINT id) const;
    // Lets posted messages and paint events run.
    void Process();

private:
    shelltest::ProgramEnvironment Environment_;
    win::MessageBoxRecorder Boxes_;
    std::unique_ptr<CALYRAApp> App_;
};

// Moves a manual-clock board's time on by `stepMilliseconds` each time that
// much real time passes while events are processed, so that measurements
// which wait in an event loop (the EMG resting levels) get samples.
class BoardClockDriver {
public:
    BoardClockDriver(SimulatedBoard& board, int stepMilliseconds);
    ~BoardClockDriver();
    BoardClockDriver(const BoardClockDriver&) = delete;
    BoardClockDriver& operator=(const BoardClockDriver&) = delete;

private:
    QTimer Timer_;
};

// Moves a manual-clock board's time on to the next moment that lies
// `offsetMilliseconds` into a period of `periodMilliseconds` of its direct
// reads' clock (the simulated patient clenches from 2.5 s to 4 s of every
// 4 s, and opens and closes every 3 s without a metronome).
void AdvanceToPhase(SimulatedBoard& board, int periodMilliseconds, int offsetMilliseconds);

// $CALYRA_TEST_OUTPUT/acquisition/ (created).
std::filesystem::path OutputFolder();

} // namespace acqtest
