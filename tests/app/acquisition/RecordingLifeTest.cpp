// The recording's life on the simulated board: a patient, a preset, record
// mode, start, samples, stop, stored in the database and opened again; the
// states of a recording under pause, resume, restart and abandon in any
// order; the idle check's full file and board errors.

#include "tests/app/acquisition/RecordingTestSupport.h"

#include "tests/app/acquisition/AcquisitionTestSupport.h"

#include "app/acquisition/RealTimeWindow.h"
#include "app/acquisition/RecordStatusDialog.h"
#include "app/settings/Preset.h"
#include "app/shell/ClyDocManager.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace rectest;

TEST_F(RecordingTest, ARecordingIsMadeStoredAndOpenedAgain) {
    acqtest::ManualClock clock;
    // The base preset from AddPreset samples four channels at 1000 Hz for 2000 ms, so unless a
    // test changes it, a full recording holds 2000 frames of four values each.
    TPreset& preset = AddPreset(151, "Clench");
    SelectPatient();
    ASSERT_EQ(App->Mode, CALYRAApp::mdRecord);
    ASSERT_NE(Board, nullptr);

    Arm(preset);
    EXPECT_EQ(App->Mode, CALYRAApp::mdRealTime);
    EXPECT_EQ(App->PresetBar, nullptr);
    EXPECT_EQ(App->GetMainWindow()->GetCaption(), std::string("Calyra - Record Mode [Clench]"));
    EXPECT_EQ(App->ChannelCount, 4);
    // App->SampleTotal counts single values: 1000 per second x 2 s x 4 channels = 8000. The file's
    // SampleCount counts frames, so the 1500 below stands for 6000 values.
    EXPECT_EQ(App->SampleTotal, 8000u);

    Command(kStart);
    ASSERT_TRUE(App->IsAcquiring());
    ASSERT_TRUE(Board->IsAcquiring());
    // The board runs on a manual clock, so frames arrive through this call and the count can be
    // checked exactly as soon as it returns.
    Board->AdvanceFrames(1500);
    EXPECT_EQ(App->RecordingFile->SampleCount(), 1500u);

    // Mid-recording: the real-time window has drawn the sweep so far and
    // the status dialog shows the preset.
    ASSERT_NE(App->RealTimeWindow, nullptr);
    ASSERT_NE(App->RecordStatusDialog, nullptr);
    EXPECT_TRUE(App->RealTimeWindow->IsRunning());
    // The test clock is separate from the board's frames. 1500 frames at 1000 Hz last 1500 ms, so
    // the clock moves by the same amount before the window redraws.
    acqtest::ManualClock::Advance(1500);
    App->RealTimeWindow->UpdateDisplay();
    const QImage* sweep = App->RealTimeWindow->GetBackBuffer();
    ASSERT_NE(sweep, nullptr);
    // The picture is written out for looking at; the checks below read the buffer itself.
    sweep->save(QString::fromStdString((OutputFolder() / "recording-window.png").string()));
    // The traces cover the left three quarters (1500 of 2000 ms) and not the rest.
    auto inkedColumns = [&](int from, int to) {
        // Probes every fourth column and counts it once, at the first pixel that differs from the
        // background, leaving out 40 rows at the top and bottom. The background colour is taken
        // near the right edge at mid height, which works only while the sweep has not reached that
        // edge.
        int inked = 0;
        const QRgb background = sweep->pixel(sweep->width() - 2, sweep->height() / 2);
        for (int x = from; x < to; x += 4) {
            for (int y = 40; y < sweep->height() - 40; ++y) {
                if (sweep->pixel(x, y) != background) {
                    ++inked;
                    break;
                }
            }
        }
        return inked;
    };
    // More than two thirds of the probed columns must show a trace. With a width of 800, columns
    // 100 to 399 give 75 probes, and more than 50 of them must be inked.
    EXPECT_GT(inkedColumns(sweep->width() / 8, sweep->width() / 2), sweep->width() / 16);
    // The sweep ends at 12/16 of the width, so the empty part is checked from 13/16 on, which
    // leaves a margin for the sweep's edge.
    EXPECT_EQ(inkedColumns(sweep->width() * 13 / 16, sweep->width() - 8), 0);
    QWidget* strip = App->RecordStatusDialog->GetWidget();
    ASSERT_NE(strip, nullptr);
    strip->grab().toImage().save(QString::fromStdString((OutputFolder() / "record-status.png").string()));

    // Finishing takes the recording away from the application: RecordingFile is null afterwards
    // and the samples live on in a new, changed document.
    Send(kFinish);
    EXPECT_FALSE(App->IsAcquiring());
    EXPECT_FALSE(Board->IsAcquiring());
    EXPECT_EQ(App->RecordingFile, nullptr);
    // Record mode and the armed preset stay for the next recording.
    EXPECT_EQ(App->Mode, CALYRAApp::mdRealTime);
    ASSERT_NE(App->CurrentPreset, nullptr);

    const std::vector<TDataDocument*> docs = DataDocuments();
    ASSERT_EQ(docs.size(), 1u);
    TDataDocument* doc = docs.front();
    EXPECT_TRUE(doc->IsDirty());
    EXPECT_NE(doc->GetViewList(), nullptr);
    RawDataFile* recording = doc->GetData();
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->SampleCount(), 1500u);
    // The length follows what was recorded, 1500 frames at 1000 Hz = 1500 ms, and not the 2000 ms
    // of the preset.
    EXPECT_EQ(recording->SamplePeriod(), 1500u);
    EXPECT_EQ(recording->DataWidth(), 12);
    EXPECT_EQ(recording->GetName(), "Clench");
    EXPECT_STREQ(recording->PatientName(), "Ada Lovelace");
    // A FILETIME counts steps of 100 ns, so a present-day time has a nonzero high half. Starting
    // from zero shows that GetTime filled it in.
    FILETIME start{};
    recording->GetTime(start);
    EXPECT_NE(start.dwHighDateTime, 0u);
    ASSERT_NE(doc->GetDocPath(), nullptr);

    // Saving stores it for the patient.
    recording->Description("after the first session");
    Command(kSave);
    EXPECT_FALSE(doc->IsDirty());
    // The number is read after the save, which gives the document its place in the database, and
    // is copied because the document is closed before the trace is opened by it.
    const int traceNumber = static_cast<int>(doc->GetTraceNumber());
    ASSERT_GT(traceNumber, 0);
    EXPECT_EQ(QueryInt("select count(*) from TRACE where PATNUM = 1"), 1);

    // Opened again from the database, it holds the same samples.
    std::vector<unsigned short> samples;
    // 1500 frames of four channels are 6000 values. The step of 997 picks seven of them, from 0 to
    // 5982, and since 997 is one more than a multiple of four, the picks move through all the
    // channels.
    for (unsigned int i = 0; i < 6000; i += 997) {
        samples.push_back((*recording)[i]);
    }
    // The count, like the samples above, is copied before the close; doc and recording must not be
    // used after it.
    const unsigned int sampleCount = recording->SampleCount();
    ASSERT_TRUE(App->GetClyDocManager()->CloseDocument(doc));
    EXPECT_TRUE(DataDocuments().empty());
    // The trace is picked by its number. The name given here deliberately differs from the
    // recording's own, "Clench", and plays no part in the checks.
    CALYRAApp::TTraceChoice choice;
    choice.TraceNumbers = {std::to_string(traceNumber)};
    choice.TraceNames = {"x"};
    OWL::TDocument* reopened = App->OpenChosenTraces(choice, false, 0xFFFF, true);
    auto* again = dynamic_cast<TDataDocument*>(reopened);
    ASSERT_NE(again, nullptr);
    RawDataFile* copy = again->GetData();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->SampleCount(), sampleCount);
    EXPECT_STREQ(copy->Description(), "after the first session");
    EXPECT_EQ(copy->NumberOfChannels(), 4);
    std::size_t k = 0;
    for (unsigned int i = 0; i < 6000; i += 997) {
        // k follows the loop that filled samples, so both loops must keep the same bounds and
        // step.
        EXPECT_EQ((*copy)[i], samples[k++]) << i;
    }
}

TEST_F(RecordingTest, AStoreThatFailsKeepsTheRecordingOpenAndChangedAndSaysSo) {
    TPreset& preset = AddPreset(151, "Clench");
    SelectPatient();
    Arm(preset);
    Command(kStart);
    Board->AdvanceFrames(300);
    Send(kFinish);
    ASSERT_EQ(DataDocuments().size(), 1u);
    TDataDocument* doc = DataDocuments().front();
    doc->GetData()->Description("kept");
    // The database goes away before the save.
    App->Database = nullptr;
    // Clearing here leaves only the boxes that the save itself brings up.
    Boxes->Clear();
    Command(kSave);
    EXPECT_TRUE(doc->IsDirty());
    EXPECT_EQ(doc->GetData()->SampleCount(), 300u);
    // Other boxes may come first, so only the last one has to be the message about the trace.
    ASSERT_GE(Boxes->Count(), 1u);
    EXPECT_EQ(Boxes->Boxes().back().text, "Unable to save trace.");
}

TEST_F(RecordingTest, AStartWhileStartingOrRecordingDoesNothing) {
    TPreset& preset = AddPreset(151, "Clench");
    SelectPatient();
    Arm(preset);
    Command(kStart);
    // The address is kept to show later that the same file object is still in use, not a new one
    // with an equal count.
    RawDataFile* file = App->RecordingFile.get();
    Board->AdvanceFrames(100);
    Command(kStart);
    // The direct call goes past the menu command, so the refusal has to hold in StartRecording
    // too.
    App->StartRecording();
    EXPECT_EQ(App->RecordingFile.get(), file);
    EXPECT_EQ(file->SampleCount(), 100u);
    // Arming another preset while recording changes nothing either.
    TPreset& other = AddPreset(152, "Other");
    Arm(other);
    // The name is compared because the application works on its own copy of the armed preset,
    // whose address differs from the one passed in.
    EXPECT_EQ(App->CurrentPreset->GetName(), "Clench");
}

TEST_F(RecordingTest, PauseResumeAndDeleteLastPauseKeepTheirMarks) {
    TPreset& preset = AddPreset(151, "Clench");
    SelectPatient();
    Arm(preset);
    Command(kStart);
    // Resuming at frame 0 adds no mark.
    Send(kPause);
    EXPECT_TRUE(App->Paused);
    EXPECT_TRUE(Board->IsPaused());
    Send(kResume);
    EXPECT_EQ(App->RecordingFile->NumberOfPauses(), 0);
    Board->AdvanceFrames(200);
    Send(kPause);
    Board->AdvanceFrames(50); // nothing is written while paused
    Send(kResume);
    EXPECT_EQ(App->RecordingFile->NumberOfPauses(), 1);
    // The mark is the number of frames written when the pause began. The 50 frames sent during the
    // pause do not shift it.
    EXPECT_EQ(App->RecordingFile->GetPause(0), 200);
    Board->AdvanceFrames(100);
    EXPECT_EQ(App->RecordingFile->SampleCount(), 300u);

    // Z while paused goes back to the last mark and removes it.
    Send(kPause);
    // The file holds 300 frames and its one mark is at 200; the current pause at 300 does not
    // count as a mark. Going back therefore drops the last 100 frames and leaves no marks.
    App->DeleteLastPause();
    EXPECT_EQ(App->RecordingFile->NumberOfPauses(), 0);
    EXPECT_EQ(App->RecordingFile->SampleCount(), 200u);
    // With no mark left it goes back to the start.
    App->DeleteLastPause();
    EXPECT_EQ(App->RecordingFile->SampleCount(), 0u);
    // Not while recording.
    Send(kResume);
    // After the resume the file fills again from frame 0, so the 10 frames counted below show that
    // the call removed nothing.
    Board->AdvanceFrames(10);
    App->DeleteLastPause();
    EXPECT_EQ(App->RecordingFile->SampleCount(), 10u);
}

TEST_F(RecordingTest, OddOrdersOfTheRecordingMessagesNeverLeaveAHalfRecording) {
    TPreset& preset = AddPreset(151, "Clench");
    SelectPatient();
    // Nothing armed, nothing running: every message is harmless.
    for (UINT msg : {kPause, kResume, kRestart, kFinish, kAbandon}) {
        Send(msg);
    }
    EXPECT_TRUE(DataDocuments().empty());
    Arm(preset);
    // Arming alone is not recording: with a preset armed, none of these messages may start the
    // board.
    for (UINT msg : {kResume, kRestart, kPause}) {
        Send(msg);
    }
    EXPECT_FALSE(App->IsAcquiring());

    Command(kStart);
    Board->AdvanceFrames(400);
    // The second pause repeats the first, and the restart then comes while paused. It must still
    // empty the file of its 400 frames.
    Send(kPause);
    Send(kPause);
    Send(kRestart);
    EXPECT_EQ(App->RecordingFile->SampleCount(), 0u);
    Board->AdvanceFrames(100);
    Send(kResume);
    Board->AdvanceFrames(100);
    // Sent without kAbandonAskFirst, so unlike in the discard test below there is no question to
    // answer.
    Send(kAbandon);
    EXPECT_FALSE(App->IsAcquiring());
    EXPECT_FALSE(Board->IsAcquiring());
    EXPECT_TRUE(DataDocuments().empty());
    // Messages that come late, after the recording is gone, must not bring it back as a document.
    Send(kFinish);
    Send(kAbandon);
    EXPECT_TRUE(DataDocuments().empty());

    // A recording with no samples is dropped without a word.
    Boxes->Clear();
    // No new Arm is needed, because the preset stays armed after a recording is abandoned or
    // finished.
    Command(kStart);
    Send(kFinish);
    EXPECT_TRUE(DataDocuments().empty());
    EXPECT_EQ(Boxes->Count(), 0u);

    // The next one is kept.
    Command(kStart);
    Board->AdvanceFrames(50);
    Send(kFinish);
    EXPECT_EQ(DataDocuments().size(), 1u);
}

// Esc asks "Discard this recording?"; the recording runs out while the
// question is open and is kept as a document. The answer still holds for
// it: yes drops that document, no keeps it; a recording started meanwhile
// is none of the question's business.
TEST_F(RecordingTest, TheDiscardAnswerHoldsForARecordingThatEndedWhileItWasAsked) {
    TPreset& preset = AddPreset(151, "Clench");
    SelectPatient();
    Arm(preset);
    // The question is answered here, after the recording ran out.
    Boxes.reset();
    // Both recorders must be gone so that the handler set below receives the boxes. The newer one
    // goes first, and the end of the test makes them again in the order boxes, then Boxes.
    boxes.reset();
    struct Case {
        const char* name;
        int answer;
        bool startAnother; // a new recording starts before the answer
        std::size_t keptAfter; // documents kept of the asked recording
    };
    const Case cases[] = {
        {"yes", IDYES, false, 0},
        {"no", IDNO, false, 1},
        {"yes with another recording started", IDYES, true, 0},
    };
    // The cases share one application and its documents pile up, so each case counts from
    // docsBefore. The last one starts at 1, has 2 while the question is open, falls back to 1 on
    // yes and ends at 2 with the new recording.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t docsBefore = DataDocuments().size();
        std::vector<std::string> asked;
        // The handler refers to locals of this loop, so it must be replaced before the iteration
        // ends. It is put back ahead of the first ASSERT after it, which could otherwise leave the
        // test with the handler still set.
        const win::MessageBoxHandler previous = win::SetMessageBoxHandler(
            [&](HWND, const std::string&, const std::string& caption, UINT type) {
                asked.push_back(caption);
                // Any other box gets its default answer but is still noted in asked, so the
                // comparison after the send would show it.
                if (caption != calyra::kDiscardRecordingCaption) {
                    return win::DefaultMessageBoxAnswer(type);
                }
                // The recording ends by itself while the user reads.
                Send(kFinish);
                // This runs inside the kAbandon message, which has not returned yet: the recording
                // the question is about is already a document when the answer is given.
                EXPECT_FALSE(App->IsAcquiring());
                EXPECT_EQ(DataDocuments().size(), docsBefore + 1);
                if (c.startAnother) {
                    Command(kStart);
                    EXPECT_TRUE(App->IsAcquiring());
                    Board->AdvanceFrames(100);
                }
                return c.answer;
            });
        Command(kStart);
        EXPECT_TRUE(App->IsAcquiring());
        Board->AdvanceFrames(300);
        // The send returns only after the handler has answered, so everything in the handler
        // happens within this line.
        Send(kAbandon, calyra::kAbandonAskFirst);
        Pump();
        win::SetMessageBoxHandler(previous);
        EXPECT_EQ(asked, std::vector<std::string>{calyra::kDiscardRecordingCaption});
        const std::vector<TDataDocument*> kept = DataDocuments();
        ASSERT_EQ(kept.size(), docsBefore + c.keptAfter);
        if (c.keptAfter > 0) {
            // The 300 frames tell the asked recording from one started meanwhile, which gets 100.
            EXPECT_EQ(kept.back()->GetData()->SampleCount(), 300u);
            EXPECT_TRUE(kept.back()->GetDirtyFlag());
        }
        EXPECT_EQ(App->IsAcquiring(), c.startAnother);
        if (c.startAnother) {
            // The new recording runs on with its samples.
            ASSERT_TRUE(App->RecordingFile);
            EXPECT_EQ(App->RecordingFile->SampleCount(), 100u);
            // Finishing the new recording adds exactly one document to docsBefore, so the
            // discarded one has not come back.
            Send(kFinish);
            EXPECT_EQ(DataDocuments().size(), docsBefore + 1);
        }
    }
    boxes = std::make_unique<win::MessageBoxRecorder>();
    Boxes = std::make_unique<win::MessageBoxRecorder>();
}

TEST_F(RecordingTest, AFullFileFinishesAtOnceWithoutAutoPause) {
    TPreset& preset = AddPreset(151, "Clench");
    SelectPatient();
    Arm(preset);
    Command(kStart);
    // The file has room for 2000 frames, so the last 500 of these are not stored.
    Board->AdvanceFrames(2500);
    EXPECT_TRUE(App->RecordingFile->full());
    // The idle check is called by hand, and Pump then runs the events it may have queued before
    // the result is read.
    App->MonitorRecording();
    Pump();
    EXPECT_FALSE(App->IsAcquiring());
    ASSERT_EQ(DataDocuments().size(), 1u);
    EXPECT_EQ(DataDocuments().front()->GetData()->SampleCount(), 2000u);
}

TEST_F(RecordingTest, AutoPauseStartsPausedAndPausesWhenFull) {
    TPreset& preset = AddPreset(151, "Clench");
    // Set before the start, because it decides whether the recording begins paused.
    App->AutoPause = true;
    SelectPatient();
    Arm(preset);
    Command(kStart);
    EXPECT_TRUE(App->IsAcquiring());
    EXPECT_TRUE(App->Paused);
    Send(kResume);
    // Exactly the file's 2000 frames. The check then pauses instead of finishing, so the recording
    // is still open and there is no document yet.
    Board->AdvanceFrames(2000);
    App->MonitorRecording();
    Pump();
    EXPECT_TRUE(App->IsAcquiring());
    EXPECT_TRUE(App->Paused);
    EXPECT_TRUE(DataDocuments().empty());
}

TEST_F(RecordingTest, AContinuousRecordingNeverEndsBecauseItIsFull) {
    TPreset& preset = AddPreset(151, "Wrap", [](TPreset& p) { p.SetWrap(true); });
    SelectPatient();
    Arm(preset);
    Command(kStart);
    // Two and a half times the file's 2000 frames, so the wrapping file has been written over by
    // the time of the check.
    Board->AdvanceFrames(5000);
    App->MonitorRecording();
    Pump();
    EXPECT_TRUE(App->IsAcquiring());
    Send(kPause);
    Send(kResume);
    // A wrapping recording gets no mark on resume, unlike the mark at 200 in the pause test.
    EXPECT_EQ(App->RecordingFile->NumberOfPauses(), 0);
}

// One board error and what must follow from it. The name becomes part of the test's name, so it
// may hold only letters, digits and underscores.
struct BoardErrorCase {
    const char* name;
    int answer;
    int code;
    // Used as the prompt's caption when not empty; otherwise the caption is a general sentence
    // with the code, as in "An error occurred during recording (9)."
    const char* text;
    const char* caption; // of the prompt; null: no prompt
    // Whether the frames become a document after the answer. It is not read when caption is null.
    bool kept;
};

class BoardErrorTest : public RecordingTest, public ::testing::WithParamInterface<BoardErrorCase> {};

TEST_P(BoardErrorTest, AnErrorWhileRecordingAsksAndKeepsEverySample) {
    const BoardErrorCase& c = GetParam();
    TPreset& preset = AddPreset(151, "Clench");
    SelectPatient();
    Arm(preset);
    Command(kStart);
    SimulatedBoard::Fault fault;
    // The fault comes at frame 700 of the 1000 sent, so the 300 frames after it never reach the
    // file and 700 are left to keep.
    fault.AtFrame = 700;
    fault.StatusBits = HardwareInterface::kStatusNoResponse;
    fault.ErrorCode = c.code;
    fault.ErrorText = c.text;
    Board->InjectFault(fault);
    Board->AdvanceFrames(1000);
    Boxes->Clear();
    // The answer is queued ahead of the check, since the prompt opens and closes inside it.
    Boxes->QueueAnswer(c.answer);
    App->MonitorRecording();
    Pump();
    // An error without a prompt does not end the recording, so there is no document to look at.
    if (!c.caption) {
        EXPECT_EQ(Boxes->Count(), 0u);
        EXPECT_TRUE(App->IsAcquiring());
        return;
    }
    ASSERT_EQ(Boxes->Count(), 1u);
    // The box's text is the same for each prompted error; what went wrong stands in the caption.
    EXPECT_EQ(Boxes->Boxes()[0].text, "Click OK to keep the recording, or Cancel to try again.");
    EXPECT_EQ(Boxes->Boxes()[0].caption, c.caption);
    EXPECT_FALSE(App->IsAcquiring());
    if (c.kept) {
        ASSERT_EQ(DataDocuments().size(), 1u);
        EXPECT_EQ(DataDocuments().front()->GetData()->SampleCount(), 700u);
        EXPECT_TRUE(DataDocuments().front()->IsDirty());
    } else {
        EXPECT_TRUE(DataDocuments().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BoardErrorTest,
    ::testing::Values(BoardErrorCase{"TextKept", IDOK, 7, "USB transfer failed", "USB transfer failed", true},
                      BoardErrorCase{"NoTextKept", IDOK, 9, "", "An error occurred during recording (9).", true},
                      BoardErrorCase{"Dropped", IDCANCEL, 9, "", "An error occurred during recording (9).", false},
                      BoardErrorCase{"NotReported", IDOK, 22, "", nullptr, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(RecordingTest, FramesLostToAnUnreportedErrorLeaveAPauseMarkWhereTheyWere) {
    struct Case {
        bool wrap;
        int pauses;
    };
    TPreset& ends = AddPreset(151, "Clench");
    TPreset& wraps = AddPreset(152, "Wrap", [](TPreset& p) { p.SetWrap(true); });
    SelectPatient();
    // The same loss is played on an ending and on a wrapping file; only the ending one gets a
    // mark.
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.wrap);
        Arm(c.wrap ? wraps : ends);
        Command(kStart);
        SimulatedBoard::Fault fault;
        fault.AtFrame = 700;
        fault.ErrorCode = HardwareInterface::kErrorNotReported;
        Board->InjectFault(fault);
        Board->AdvanceFrames(1000); // 300 frames lost
        App->MonitorRecording();
        App->MonitorRecording(); // a second idle check marks nothing more
        Board->AdvanceFrames(200);
        EXPECT_EQ(Boxes->Count(), 0u);
        // 700 frames before the fault and 200 after it lie next to each other in the file. The
        // mark at 700 shows where the 300 lost frames belong.
        EXPECT_EQ(App->RecordingFile->SampleCount(), 900u);
        ASSERT_EQ(App->RecordingFile->NumberOfPauses(), c.pauses);
        if (c.pauses > 0) {
            EXPECT_EQ(App->RecordingFile->GetPause(0), 700);
        }
        // Needed before the next case, because arming another preset is ignored while a recording
        // runs.
        Send(kAbandon);
    }
}

TEST_F(RecordingTest, QuitAndTheModeButtonsWhileRecordingLeaveNothingHalfDone) {
    TPreset& preset = AddPreset(151, "Clench");
    SelectPatient();
    Arm(preset);
    Command(kStart);
    Board->AdvanceFrames(100);
    // Quit is refused while sampling.
    Command(109);
    EXPECT_TRUE(App->IsAcquiring());
    EXPECT_EQ(App->Mode, CALYRAApp::mdRealTime);
    Send(kFinish);
    // The same command now works: it leaves real-time mode for record mode instead of closing the
    // program.
    Command(109);
    EXPECT_EQ(App->Mode, CALYRAApp::mdRecord);
}

TEST_F(RecordingTest, DemoModeAndSpecialPresetsDoNotArm) {
    TPreset& preset = AddPreset(151, "Clench");
    SelectPatient();
    TPreset& special = AddPreset(23569, "Bite Registration");
    // The preset is offered like the others, so it is turned down for being special and not for
    // being unknown.
    Arm(special);
    EXPECT_EQ(App->Mode, CALYRAApp::mdRecord);
    EXPECT_EQ(App->CurrentPreset, nullptr);
    // A pointer that is not an offered preset is not taken.
    Send(0x8002, 151, reinterpret_cast<LPARAM>(&App));
    EXPECT_EQ(App->CurrentPreset, nullptr);
    App->DemoMode = true;
    Arm(preset);
    EXPECT_EQ(App->CurrentPreset, nullptr);
    // The direct call is refused in demo mode too, not just the arming.
    App->StartRecording();
    EXPECT_FALSE(App->IsAcquiring());
}

} // namespace

namespace {

using namespace rectest;

// Whether the frame's system menu offers Size (greyed while a recording runs).
bool FrameCanBeSized(CALYRAApp& app) {
    HMENU menu = app.GetMainWindow()->GetSystemMenu(false);
    // A frame without a system menu counts as one that cannot be sized.
    return menu && (OWL::TMenu(menu).GetMenuState(SC_SIZE, MF_BYCOMMAND) & MF_GRAYED) == 0;
}

TEST_F(RecordingTest, TheFrameCanBeSizedAgainWhenARecordingDoesNotStartOrEnds) {
    TPreset& preset = AddPreset(151, "Clench");
    SelectPatient();
    Arm(preset);
    ASSERT_TRUE(FrameCanBeSized(*App));
    // The board is gone between arming and starting: nothing starts and the
    // frame does not stay fixed.
    Board->InjectStatus(HardwareInterface::kStatusAbsent);
    // The start fails after the preset was armed. RecordingStarting has to be cleared on this path
    // too, and the preset stays armed, since the second start below works without arming again.
    Command(108);
    EXPECT_FALSE(App->IsAcquiring());
    EXPECT_FALSE(App->RecordingStarting);
    EXPECT_TRUE(FrameCanBeSized(*App));
    Board->ClearStatus(HardwareInterface::kStatusAbsent);
    Command(108);
    ASSERT_TRUE(App->IsAcquiring());
    EXPECT_FALSE(FrameCanBeSized(*App));
    Board->AdvanceFrames(10);
    Send(0x8003);
    EXPECT_TRUE(FrameCanBeSized(*App));
}

} // namespace
