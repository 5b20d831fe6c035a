#pragma once

// What the live modes' tests share: a simulated board whose direct
// readings the test sets channel by channel (the simulated board reads the
// jaw at rest and the EMG at mid-range), and an application in record mode
// on that board, with a patient, in a private world of its own.

#include "app/shell/CALYRAApp.h"
#include "platform/hw/SimulatedBoard.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"

#include <QImage>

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

// $CALYRA_TEST_OUTPUT/acquisition/ (created).
std::filesystem::path OutputFolder();

} // namespace acqtest
