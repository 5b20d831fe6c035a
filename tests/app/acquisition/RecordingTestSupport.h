#pragma once

// A program with a patient database, a selected patient and the simulated
// acquisition board on a manual clock, for the recording's tests.

#include "app/acquisition/RecordingResources.h"
#include "app/shell/CALYRAApp.h"
#include "platform/hw/SimulatedBoard.h"
#include "platform/owl/Dialog.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/database/DatabaseFixture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDataDocument;
class TPreset;

namespace rectest {

// The main window's messages that end or pause a recording, and the
// recording menu's commands, as the tests send them.
constexpr UINT kFinish = calyra::kMsgFinishRecording;
constexpr UINT kAbandon = calyra::kMsgAbandonRecording;
constexpr UINT kRestart = calyra::kMsgRestartRecording;
constexpr UINT kPause = calyra::kMsgPauseRecording;
constexpr UINT kResume = calyra::kMsgResumeRecording;
constexpr UINT kStart = calyra::kCmStart;
constexpr UINT kSave = calyra::kCmSave;
constexpr UINT kEditPreset = calyra::kCmEditArmedPreset;
constexpr UINT kNextPreset = calyra::kCmNextPreset;
constexpr UINT kPreviousPreset = calyra::kCmPreviousPreset;

class RecordingTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A preset of the test's own, offered like the stored ones: EMG of
    // channels 4 to 7 at 1000 Hz for 2000 ms; `change` adjusts it first.
    TPreset& AddPreset(int id, const char* name, const std::function<void(TPreset&)>& change = {});
    // The test's presets join the offered ones (record mode reads the
    // stored ones again).
    void OfferOwnPresets();
    // Selects the patient, which enters record mode and finds the board.
    void SelectPatient();
    // The preset bar's message 0x8002 for `preset`, through the main window.
    void Arm(TPreset& preset);
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void Command(UINT id);
    // Runs the messages posted to the main window.
    void Pump();
    // The board samples the recording's own file at `rate`, unpaused:
    // `frames` more frames arrive in it.
    void ExpectBoardFillsTheRecording(int rate, unsigned frames);
    // The open data documents.
    std::vector<TDataDocument*> DataDocuments() const;

    // $CALYRA_TEST_OUTPUT/acquisition/ (created).
    static std::filesystem::path OutputFolder();

    // The jaw-tracker zeroing prompt that starts a jaw-tracking recording
    // is answered from CalibrationAnswers in turn, Cancel once they run
    // out; CalibrationPrompts keeps the instruction each one showed. Any
    // other dialog fails the test (a test that expects one drives dialogs
    // itself).
    std::vector<int> CalibrationAnswers;
    std::vector<std::string> CalibrationPrompts;

    shelltest::ProgramEnvironment Environment{"acquisition"};
    std::unique_ptr<win::MessageBoxRecorder> Boxes;
    std::unique_ptr<CALYRAApp> App;
    SimulatedBoard::Setup BoardSetup;
    SimulatedBoard* Board = nullptr;
    int BoardsMade = 0;
    std::vector<std::shared_ptr<TPreset>> OwnPresets;

private:
    OWL::TDialogDriver PreviousDialogDriver;
};

} // namespace rectest
