/*
 * Runs the application in a test with a simulated board, a test database and recorded message
 * boxes, so that recordings can be driven by window messages and checked frame by frame. SetUp
 * starts the application and replaces its board factory; the board itself is made later, once a
 * patient is selected. A test then adds presets, selects the patient, arms and sends commands, in
 * that order. The fixture owns the presets and the database that the application points to, so
 * TearDown detaches them before the application goes.
 */
#include "tests/app/acquisition/RecordingTestSupport.h"

#include "app/settings/Preset.h"
#include "app/shell/MessageDialogs.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "tests/docview/core/TestRecordings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace rectest {

void RecordingTest::SetUp() {
    dbtest::DatabaseTest::SetUp();
    docviewtest::EnsureQtApp();
    Boxes = std::make_unique<win::MessageBoxRecorder>();
    PreviousDialogDriver = OWL::SetDialogDriver([this](OWL::TDialog& dialog) {
        auto* prompt = dynamic_cast<TEGNCalibrationDlg*>(&dialog);
        if (!prompt) {
            ADD_FAILURE() << "an unexpected dialog";
            dialog.CloseWindow(IDCANCEL);
            return;
        }
        // Prompts are answered in turn from CalibrationAnswers. With the single answer IDOK the
        // first prompt is accepted and a second one is cancelled, as is each prompt past the end
        // of the list.
        const std::size_t turn = CalibrationPrompts.size();
        CalibrationPrompts.push_back(prompt->GetText());
        if (turn < CalibrationAnswers.size() && CalibrationAnswers[turn] == IDOK) {
            prompt->CmOk();
        } else {
            prompt->CloseWindow(IDCANCEL);
        }
    });
    BoardSetup.ManualClock = true;
    BoardSetup.Resolution = 12;
    App = std::make_unique<CALYRAApp>(shelltest::Arguments());
    App->InitInstance();
    ASSERT_NE(App->GetMainWindow(), nullptr);
    App->CreateAcquisitionInterface = [this](const std::array<float, 360>& table) {
        ++BoardsMade;
        auto board = std::make_unique<SimulatedBoard>(&table, BoardSetup);
        // The application owns the board; this plain pointer is for the tests and is valid only as
        // long as that board lives.
        Board = board.get();
        return std::unique_ptr<HardwareInterface>(std::move(board));
    };
    App->AutoRecord = false;
    App->MetronomeSound = 2;
    App->Database = database.get();
    AddPatient(1, "Ada", "Lovelace");
    // Must match the number of the patient row added above, under which recordings are stored.
    App->CurrentPatient.PatNum = 1;
    App->CurrentPatient.FirstName = "Ada";
    App->CurrentPatient.LastName = "Lovelace";
    App->CurrentPatient.Sex = "F";
}

void RecordingTest::TearDown() {
    if (App) {
        // A recording still running is ended while the board, presets and database are there. The
        // preset list is cleared because it holds plain pointers to presets the fixture owns.
        App->EndRecording();
        App->OrderedPresets.clear();
        App->Database = nullptr; // the fixture's object
        App.reset();
    }
    Boxes.reset();
    OWL::SetDialogDriver(PreviousDialogDriver);
    dbtest::DatabaseTest::TearDown();
}

TPreset& RecordingTest::AddPreset(int id, const char* name, const std::function<void(TPreset&)>& change) {
    auto preset = std::make_shared<TPreset>(id, name);
    preset->SetSampleRate(1000);
    preset->SetSampleLength(2000);
    preset->SetDisplayType('S');
    preset->SetPrompt("Clench firmly, then relax");
    preset->SetMusclesA(true);
    preset->SetWrap(false);
    const char* labels[] = {"LTA", "RTA", "LMM", "RMM"};
    for (int slot = 0; slot < 4; ++slot) {
        preset->SetChannel(slot, ChannelRecord(4 + slot, 0, 1, labels[slot]));
    }
    preset->SetEnabled(true);
    // Runs after the defaults, so a test can override any of them, and before the preset is
    // offered.
    if (change) {
        change(*preset);
    }
    OwnPresets.push_back(preset);
    OfferOwnPresets();
    return *preset;
}

void RecordingTest::OfferOwnPresets() {
    for (const auto& preset : OwnPresets) {
        // Looks for the pointer first, so offering the presets again after a reload adds no
        // duplicates.
        if (std::find(App->OrderedPresets.begin(), App->OrderedPresets.end(), preset.get()) ==
            App->OrderedPresets.end()) {
            App->OrderedPresets.push_back(preset.get());
        }
    }
}

void RecordingTest::SelectPatient() {
    App->OnPatientSelected(true);
    // Record mode reads the stored presets again.
    OfferOwnPresets();
}

void RecordingTest::Arm(TPreset& preset) {
    Send(0x8002, static_cast<WPARAM>(preset.GetId()), reinterpret_cast<LPARAM>(&preset));
}

LRESULT RecordingTest::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
    return App->GetMainWindow()->SendMessage(msg, wParam, lParam);
}

void RecordingTest::Command(UINT id) { Send(WM_COMMAND, id, 0); }

void RecordingTest::Pump() {
    // Several rounds, because handling one event can queue another.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// Expects a running, unpaused recording with room for the given frames; a full file would not
// reach before + frames.
void RecordingTest::ExpectBoardFillsTheRecording(int rate, unsigned frames) {
    ASSERT_NE(App->RecordingFile, nullptr);
    EXPECT_TRUE(Board->IsAcquiring());
    EXPECT_FALSE(Board->IsPaused());
    EXPECT_EQ(Board->ConfiguredRate(), rate);
    const unsigned before = App->RecordingFile->SampleCount();
    Board->AdvanceFrames(frames);
    EXPECT_EQ(App->RecordingFile->SampleCount(), before + frames);
}

std::vector<TDataDocument*> RecordingTest::DataDocuments() const {
    std::vector<TDataDocument*> docs;
    // Without a document manager the result is empty, as when no data document is open.
    if (OWL::TDocManager* manager = App->GetDocManager()) {
        for (OWL::TDocument* doc : manager->GetDocList()) {
            if (auto* data = dynamic_cast<TDataDocument*>(doc)) {
                docs.push_back(data);
            }
        }
    }
    return docs;
}

std::filesystem::path RecordingTest::OutputFolder() {
    // Falls back to the current folder when the variable is not set. An existing folder is used as
    // it is.
    const char* root = std::getenv("CALYRA_TEST_OUTPUT");
    std::filesystem::path folder = std::filesystem::path(root ? root : ".") / "acquisition";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace rectest
