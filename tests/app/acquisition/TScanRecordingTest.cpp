// A recording linked with an occlusion partner program, on the simulated
// board: the partner's messages delivered to the main window as the link
// delivers them (with the text that came with each), and what the program
// did with them: its modes and menus, the recording's pause and start, the
// stored trace, trims and the recording of a partner's time.

#include "tests/app/acquisition/TScanRecordingTestSupport.h"

#include "app/acquisition/TScanLinkProtocol.h"
#include "app/acquisition/TScanRecordingResources.h"
#include "app/acquisition/TScanTraceAtTime.h"
#include "app/settings/Preset.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/win/FileTime.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace rectest;
using namespace calyra::tscan;

// ---------------------------------------------------------------------------
// The partner's window

TEST_F(TScanRecordingTest, AWindowHandleFromTheOtherPartnerKindIsIgnored) {
    // Kind 1 takes only sender 0 and kind 2 only sender 1, while kind 0 takes either. A refused
    // handle is answered with 0 and leaves the window unset.
    struct Case {
        int linkKind;
        LPARAM sender; // 0 T-Scan, 1 MatScan
        LRESULT result;
        bool taken;
    };
    const Case cases[] = {
        {1, 1, 0, false}, {2, 0, 0, false}, {1, 0, 1, true},
        {2, 1, 1, true},  {0, 0, 1, true},  {0, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "link kind " << c.linkKind << ", sender " << c.sender);
        // Cleared for each case, so that a window left from an earlier row cannot pass for one
        // taken now.
        App->TScanWindow = nullptr;
        App->TScanLinkKind = c.linkKind;
        EXPECT_EQ(Deliver(tmWindowHandle, kPartnerWindow, c.sender), c.result);
        EXPECT_EQ(App->TScanWindow != nullptr, c.taken);
        // Taking a window does not settle the kind: with kind 0 it is still 0 afterwards.
        EXPECT_EQ(App->TScanLinkKind, c.linkKind);
    }
}

// A null handle means that the partner has gone. The recording in progress is thrown away, not
// kept as a document, and both the window and the link kind are reset.
TEST_F(TScanRecordingTest, ANullWindowDuringALinkedRecordingAbandonsItAndLeavesTheMode) {
    EnterLinkedMode(calyra::CM_TSCAN_MODE);
    ASSERT_EQ(App->Mode, CALYRAApp::mdRealTime);
    ASSERT_TRUE(MenuHas(calyra::CM_TSCAN_START));
    Command(calyra::CM_TSCAN_START);
    ASSERT_TRUE(App->TScanRecordingLinked);
    ASSERT_TRUE(MenuHas(calyra::CM_TSCAN_STOP));
    EXPECT_FALSE(MenuHas(calyra::CM_TSCAN_START));
    // Frames are recorded first, so the empty document list below shows that data was dropped and
    // not that there was none to keep.
    Board->AdvanceFrames(300);

    EXPECT_EQ(Deliver(tmWindowHandle, 0, 0), 1);
    Pump();
    EXPECT_EQ(App->TScanWindow, nullptr);
    EXPECT_EQ(App->TScanLinkKind, 0);
    EXPECT_FALSE(App->TScanRecordingLinked);
    EXPECT_FALSE(App->IsAcquiring());
    EXPECT_EQ(App->RecordingFile, nullptr);
    EXPECT_TRUE(DataDocuments().empty());
    // Back in record mode, with its menu: neither Stop nor the linked Start.
    EXPECT_EQ(App->Mode, CALYRAApp::mdRecord);
    EXPECT_FALSE(MenuHas(calyra::CM_TSCAN_STOP));
    EXPECT_FALSE(MenuHas(calyra::CM_TSCAN_START));
    EXPECT_TRUE(MenuHas(202));
}

// ---------------------------------------------------------------------------
// Entering the linked mode

TEST_F(TScanRecordingTest, TheTScanModeAsksThePartnerToPrepareTheMatScanModeDoesNot) {
    EnterLinkedMode(calyra::CM_TSCAN_MODE);
    EXPECT_EQ(App->Mode, CALYRAApp::mdRealTime);
    EXPECT_TRUE(MenuHas(calyra::CM_EDIT_TSCAN_PRESET));
    EXPECT_TRUE(MenuHas(24343)); // Save All: the T-Scan menu only
    EXPECT_NE(std::string(App->GetMainWindow()->GetCaption()).find(" [T-Scan]"), std::string::npos);
    EXPECT_TRUE(Logged("Sent Prepare to Record"));
    // Leaves the linked mode again, so that the MatScan half starts from record mode as the first
    // half did.
    Command(109);
    Pump();
    ASSERT_EQ(App->Mode, CALYRAApp::mdRecord);

    // The first half logged its own "Prepare to Record"; without clearing, the final check would
    // find that one.
    App->TScanLogBuffer.clear();
    App->TScanLinkKind = 2;
    EnterLinkedMode(calyra::CM_MATSCAN_MODE);
    EXPECT_EQ(App->Mode, CALYRAApp::mdRealTime);
    EXPECT_TRUE(MenuHas(calyra::CM_EDIT_MATSCAN_PRESET));
    EXPECT_FALSE(MenuHas(24343));
    EXPECT_NE(std::string(App->GetMainWindow()->GetCaption()).find(" [MatScan]"), std::string::npos);
    EXPECT_FALSE(Logged("Prepare to Record"));
}

// ---------------------------------------------------------------------------
// The partner prepares, starts and stops

TEST_F(TScanRecordingTest, PrepareWhileReviewingEntersTheLinkedModeAndWaitsPausedAtTheStart) {
    // Starting from review mode shows that the partner's message alone changes the mode; no menu
    // command is given.
    App->EnterReviewMode();
    ASSERT_EQ(App->Mode, CALYRAApp::mdReview);
    // Set beforehand so that the check below proves that the prepare message clears it.
    App->AskMagnet = true;

    EXPECT_EQ(Deliver(tmPrepareToRecord, 0, 0), 1);
    EXPECT_FALSE(App->AskMagnet);
    EXPECT_EQ(App->Mode, CALYRAApp::mdRealTime);
    EXPECT_TRUE(MenuHas(calyra::CM_TSCAN_START));
    // The recording already exists and is marked as T-Scan data, but both the program and the
    // board are paused. The partner's later Record message only has to resume it.
    EXPECT_TRUE(App->TScanRecordingLinked);
    ASSERT_NE(App->RecordingFile, nullptr);
    EXPECT_TRUE(App->RecordingFile->TScanData());
    EXPECT_TRUE(App->Paused);
    EXPECT_TRUE(Board->IsPaused());
    // Nothing arrives while it waits.
    Board->AdvanceFrames(200);
    // The board ran 200 frames, yet none reached the file, so sample 0 will belong to the
    // partner's start and not to the time of preparing.
    EXPECT_EQ(App->RecordingFile->SampleCount(), 0u);
    EXPECT_TRUE(Logged("Received Prepare to Record"));
}

// The answer 0 tells the sender that nothing was prepared; success is answered with 1.
TEST_F(TScanRecordingTest, PrepareWithoutAPatientDoesNothing) {
    App->ClosePatient();
    EXPECT_EQ(Deliver(tmPrepareToRecord, 0, 0), 0);
    EXPECT_EQ(App->RecordingFile, nullptr);
}

// The start time is taken when Record 1 is handled, not when the recording was prepared. The two
// clock readings around the delivery bracket it, so the test needs no tolerance.
TEST_F(TScanRecordingTest, ThePartnersStartResumesTheRecordingAndStampsItsStart) {
    Prepare();
    const std::uint64_t before = NowAsFileTime();
    EXPECT_EQ(Deliver(tmRecord, 1, 0), 1);
    Pump();
    const std::uint64_t after = NowAsFileTime();
    EXPECT_FALSE(App->Paused);
    EXPECT_FALSE(Board->IsPaused());
    const std::uint64_t start =
        MakeTime(App->RecordingStartTime.dwLowDateTime, App->RecordingStartTime.dwHighDateTime);
    EXPECT_GE(start, before);
    EXPECT_LE(start, after);
    ExpectBoardFillsTheRecording(1000, 250);
    // Muscles recorded, no jaw tracking, no vibrations.
    EXPECT_TRUE(Logged("Sent Record Options: 1"));
}

// WParam 0 stops a recording and 1 starts it. Only a stop that finds TScanRecordingLinked set has
// any effect, which is why a repeated one is answered with 0 and adds no second document.
TEST_F(TScanRecordingTest, ThePartnersStopKeepsTheRecordingAndALateStopDoesNothing) {
    Prepare();
    Deliver(tmRecord, 1, 0);
    Pump();
    Board->AdvanceFrames(500);

    EXPECT_EQ(Deliver(tmRecord, 0, 0), 1);
    // Checked before Pump: the flag is already clear when the answer returns, so a stop arriving
    // right behind this one is ignored.
    EXPECT_FALSE(App->TScanRecordingLinked);
    Pump();
    EXPECT_FALSE(App->IsAcquiring());
    ASSERT_EQ(DataDocuments().size(), 1u);
    TDataDocument* doc = DataDocuments().front();
    EXPECT_TRUE(doc->GetData()->TScanData());
    // One sample per frame: the 500 frames after the start are all kept.
    EXPECT_EQ(doc->GetData()->SampleCount(), 500u);
    // The stop keeps the recording as an unsaved document; storing it takes a separate save
    // message.
    EXPECT_TRUE(doc->IsDirty());
    // The partner is told to trim its movie to the recording's start.
    const std::uint64_t start = calyra::RecordingStartTime(*doc->GetData());
    const std::optional<TFrame> trim = AwaitFrame(tmTrimRecording);
    ASSERT_TRUE(trim.has_value());
    // The time travels as two halves, low in WParam and high in LParam. Each is narrowed to 32
    // bits so that a half with its top bit set cannot spread its sign into the other.
    EXPECT_EQ(MakeTime(static_cast<std::uint32_t>(trim->WParam), static_cast<std::uint32_t>(trim->LParam)), start);
    // A second stop (the flag clear): nothing more.
    EXPECT_EQ(Deliver(tmRecord, 0, 0), 0);
    Pump();
    EXPECT_EQ(DataDocuments().size(), 1u);
}

// The program's own Stop command clears the linked flag first, so the partner's answering stop
// finds nothing to end. The 300 frames do not become a document this way, unlike with a stop sent
// by the partner.
TEST_F(TScanRecordingTest, AStopFromThePartnerAfterCalyraStoppedReturnsZero) {
    EnterLinkedMode(calyra::CM_TSCAN_MODE);
    Command(calyra::CM_TSCAN_START);
    Board->AdvanceFrames(300);
    Command(calyra::CM_TSCAN_STOP);
    EXPECT_FALSE(App->TScanRecordingLinked);
    EXPECT_TRUE(MenuHas(calyra::CM_TSCAN_START));
    EXPECT_TRUE(Logged("Sent Stop Recording"));

    EXPECT_EQ(Deliver(tmRecord, 0, 0), 0);
    Pump();
    EXPECT_TRUE(DataDocuments().empty());
}

// Finishing the recording in the program also has to end the pairing: the partner is told, the
// flag is cleared and Start replaces Stop in the menu. The data is kept as a T-Scan document.
TEST_F(TScanRecordingTest, TheEndOfALinkedRecordingTellsThePartnerAndRestoresStart) {
    EnterLinkedMode(calyra::CM_TSCAN_MODE);
    Command(calyra::CM_TSCAN_START);
    ASSERT_TRUE(MenuHas(calyra::CM_TSCAN_STOP));
    Board->AdvanceFrames(300);
    Send(kFinish);
    EXPECT_FALSE(App->TScanRecordingLinked);
    EXPECT_TRUE(Logged("Sent Stop Recording"));
    EXPECT_TRUE(MenuHas(calyra::CM_TSCAN_START));
    EXPECT_FALSE(MenuHas(calyra::CM_TSCAN_STOP));
    ASSERT_EQ(DataDocuments().size(), 1u);
    EXPECT_TRUE(DataDocuments().front()->GetData()->TScanData());
}

// ---------------------------------------------------------------------------
// Time stamps, lines and record options

TEST_F(TScanRecordingTest, TimeStampsAndLinesAreAnsweredAndLoggedUnderTheirOwnNames) {
    // Low half 2 and high half 1, which the log must show as 0000000100000002; unequal halves
    // reveal a swap.
    const std::uint64_t time = MakeTime(2, 1);
    const std::pair<TScanMessage, const char*> cases[] = {
        {tmSynchRecording, "Received Sync Message: "},   {tmALine, "Received A-Line Message: "},
        {tmDLine, "Received D-Line Message: "},          {tmBLineBite2, "Received B-Line2 Message: "},
        {tmCLineBite3, "Received C-Line3 Message: "},    {tmDLineBite4, "Received D-Line4 Message: "},
    };
    for (const auto& [message, text] : cases) {
        SCOPED_TRACE(text);
        // Each message must produce its own line, so the lines of earlier cases are removed first.
        App->TScanLogBuffer.clear();
        EXPECT_EQ(Deliver(message, TimeLow(time), TimeHigh(time)), 1);
        EXPECT_TRUE(Logged(std::string(text) + "0000000100000002"));
    }
    App->TScanLogBuffer.clear();
    // Unlike the time stamps, this message is answered with 0 although it is logged. The options
    // come in LParam and are written in hexadecimal without a prefix.
    EXPECT_EQ(Deliver(tmOptionReply, 0, 0x1A), 0);
    EXPECT_TRUE(Logged("Received Record Options: 1A"));
}

// ---------------------------------------------------------------------------
// Saving, discarding, closing and describing

TEST_F(TScanRecordingTest, ASaveFromThePartnerStoresTheTraceWithTheComment) {
    // The identifier built from the recording's start time is the only link between the message
    // and the document, so it has to be read from the data itself.
    TDataDocument* doc = KeptRecording(500);
    const std::string id = TimeIdentifier(calyra::RecordingStartTime(*doc->GetData()));
    // WParam 1 asks to store the recording and 0 to discard it; the text carries the identifier
    // and the comment.
    EXPECT_EQ(Deliver(tmSaveRecording, 1, 0, MakeCommentsText(id, &kComment)), 1);
    EXPECT_FALSE(doc->IsDirty());
    // A trace number of 0 means not stored yet; the save gives the document its number, which the
    // queries below use to find the row.
    ASSERT_NE(doc->GetTraceNumber(), 0u);
    EXPECT_EQ(QueryText("select TRACECOMMENT from TRACE where TRACENUM = " +
                        std::to_string(doc->GetTraceNumber())),
              kComment);
    EXPECT_EQ(QueryInt("select DATATSCAN from TRACE where TRACENUM = " + std::to_string(doc->GetTraceNumber())), 1);
    EXPECT_TRUE(Logged("Recording saved: " + id + " " + kComment));
}

// A failed save must lose nothing: the document stays open, still dirty and without a number. The
// partner gets 0, and the log names the failure instead of reporting a save.
TEST_F(TScanRecordingTest, ASaveThatFailsKeepsTheDocumentAndIsLoggedAsAFailure) {
    TDataDocument* doc = KeptRecording(500);
    const std::string id = TimeIdentifier(calyra::RecordingStartTime(*doc->GetData()));
    FirebirdDatabase* stored = App->Database;
    // Without a database the store cannot succeed. The pointer is put back right after the
    // delivery because the query at the end needs it.
    App->Database = nullptr;
    EXPECT_EQ(Deliver(tmSaveRecording, 1, 0, MakeCommentsText(id, &kComment)), 0);
    App->Database = stored;
    EXPECT_TRUE(doc->IsDirty());
    EXPECT_EQ(doc->GetTraceNumber(), 0u);
    EXPECT_EQ(DataDocuments().size(), 1u);
    EXPECT_FALSE(Logged("Recording saved: "));
    EXPECT_TRUE(Logged("Recording not saved: " + id));
    EXPECT_EQ(QueryInt("select count(*) from TRACE"), 0);
}

// The discard closes the document although it was never stored, and answers 1.
TEST_F(TScanRecordingTest, ADiscardFromThePartnerClosesTheRecordingWithoutStoringIt) {
    TDataDocument* doc = KeptRecording(500);
    const std::string id = TimeIdentifier(calyra::RecordingStartTime(*doc->GetData()));
    EXPECT_EQ(Deliver(tmSaveRecording, 0, 0, MakeCommentsText(id, nullptr)), 1);
    EXPECT_TRUE(DataDocuments().empty());
    EXPECT_EQ(QueryInt("select count(*) from TRACE"), 0);
    // The flag must be clear again afterwards: while it is set, a close message from the partner
    // is answered with 1 and closes nothing.
    EXPECT_FALSE(App->TScanClosingDocument);
    EXPECT_TRUE(Logged("Recording discarded: " + id));
}

// A message whose time is covered by no open recording is answered with 0, whichever of the four
// requests it carries, and the open document is left alone.
TEST_F(TScanRecordingTest, MessagesNamingNoOpenRecordingHaveNoEffect) {
    TDataDocument* doc = KeptRecording(500);
    const std::uint64_t start = calyra::RecordingStartTime(*doc->GetData());
    // 10 s after the end of a half-second recording, and a time without a high half.
    for (const std::uint64_t time : {std::uint64_t{start + 105'000'000ull}, std::uint64_t{0x1234}}) {
        // The second time, 0x1234, is turned into an identifier with eight zeros in front; it is
        // well formed and still names no recording.
        const std::string id = TimeIdentifier(time);
        SCOPED_TRACE(id);
        EXPECT_EQ(Deliver(tmSaveRecording, 1, 0, MakeCommentsText(id, &kComment)), 0);
        EXPECT_EQ(Deliver(tmSaveRecording, 0, 0, MakeCommentsText(id, nullptr)), 0);
        EXPECT_EQ(Deliver(tmCloseMovie, 0, 0, MakeCommentsText(id, nullptr)), 0);
        EXPECT_EQ(Deliver(tmUpdateMovie, 0, 0, MakeCommentsText(id, &kComment)), 0);
    }
    ASSERT_EQ(DataDocuments().size(), 1u);
    EXPECT_EQ(QueryInt("select count(*) from TRACE"), 0);
}

// An update changes only the description of the open document. A close answers 1 in two ways: it
// closes the document, or does nothing while the program itself is closing one.
TEST_F(TScanRecordingTest, AnUpdateDescribesTheRecordingAndACloseClosesIt) {
    TDataDocument* doc = KeptRecording(500);
    const std::string id = TimeIdentifier(calyra::RecordingStartTime(*doc->GetData()));
    EXPECT_EQ(Deliver(tmUpdateMovie, 0, 0, MakeCommentsText(id, &kComment)), 1);
    EXPECT_EQ(std::string(doc->GetData()->Description()), kComment);
    EXPECT_EQ(QueryInt("select count(*) from TRACE"), 0); // described, not stored

    // Calyra's own close echoed back is answered at once and closes nothing.
    App->TScanClosingDocument = true;
    EXPECT_EQ(Deliver(tmCloseMovie, 0, 0, MakeCommentsText(id, nullptr)), 1);
    App->TScanClosingDocument = false;
    EXPECT_EQ(DataDocuments().size(), 1u);

    // The recording has never been stored, so it is marked unchanged first and the close has
    // nothing left to save.
    doc->SetDirty(false);
    EXPECT_EQ(Deliver(tmCloseMovie, 0, 0, MakeCommentsText(id, nullptr)), 1);
    EXPECT_TRUE(DataDocuments().empty());
    EXPECT_TRUE(Logged("Recording closed: " + id));
}

// ---------------------------------------------------------------------------
// Trimming

TEST_F(TScanRecordingTest, ATrimDropsTheSamplesBeforeTheNewStart) {
    // One row per place a trim can fall. At 1000 Hz a frame lasts 10,000 units, so the number
    // dropped is the offset divided by 10,000 and rounded down: 5,000,000 gives 500, and 9,999
    // gives 0.
    struct Case {
        const char* name;
        std::int64_t offset; // 100-ns units from the recording's start
        LRESULT result;
        unsigned dropped;    // frames at 1000 Hz
    };
    // The recording: 5000 frames at 1000 Hz (5 s).
    const Case cases[] = {
        {"one second before the start", -10'000'000, 1, 0},
        {"at the start", 0, 1, 0},
        {"half a second in", 5'000'000, 1, 500},
        // 4.5 s x 1000 Hz in 100-ns units passes 2^32 before the division.
        {"4.5 s in", 45'000'000, 1, 4500},
        {"a tenth of a millisecond short of a frame", 9'999, 1, 0},
        {"3 s past the end", 80'000'000, 0, 0},
    };
    // A trim alters the recording, so every case opens a fresh one of 5000 frames.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataDocument* doc = OpenedRecording(5000, 1000);
        const std::uint64_t start = calyra::RecordingStartTime(*doc->GetData());
        // A negative offset becomes a huge unsigned value, and the addition wraps round to the
        // earlier time: -10,000,000 gives exactly one second before the start.
        const std::uint64_t time = start + static_cast<std::uint64_t>(c.offset);
        // One second before the start is within the 2 s the covering rule allows, so the recording
        // is found and answered with 1 though nothing is cut. 8 s into a 5 s recording finds
        // nothing and gives 0.
        EXPECT_EQ(Deliver(tmTrimRecording, TimeLow(time), TimeHigh(time)), c.result);
        EXPECT_EQ(doc->GetData()->SampleCount(), 5000u - c.dropped);
        // A later start is taken even when less than a frame goes.
        const bool trimmed = c.result == 1 && c.offset > 0;
        // The 9,999 case drops no frame yet moves the start and makes the document dirty. At or
        // before the start, both stay as they were.
        EXPECT_EQ(calyra::RecordingStartTime(*doc->GetData()), trimmed ? time : start);
        EXPECT_EQ(doc->IsDirty(), trimmed);
        // Otherwise this recording would still be open, and might cover the time sent in the next
        // case.
        CloseAll();
    }
}

// Time 0 names no recording, yet the answer is 1, unlike the 0 given for a real time that nothing
// covers.
TEST_F(TScanRecordingTest, ATrimOfTimeZeroDoesNothingButAnswersOne) {
    TDataDocument* doc = OpenedRecording(5000, 1000);
    EXPECT_EQ(Deliver(tmTrimRecording, 0, 0), 1);
    EXPECT_EQ(doc->GetData()->SampleCount(), 5000u);
}

// Samples cannot be cut while the board is still filling the file, so the time is kept in
// PendingTScanTrim and applied once the recording has become a document. The partner is
// nevertheless answered with 1 at once.
TEST_F(TScanRecordingTest, ATrimDuringTheLinkedRecordingWaitsForItsEnd) {
    Prepare();
    Deliver(tmRecord, 1, 0);
    Pump();
    Board->AdvanceFrames(1000);
    const std::uint64_t start =
        MakeTime(App->RecordingStartTime.dwLowDateTime, App->RecordingStartTime.dwHighDateTime);
    const std::uint64_t time = start + 2'500'000; // 250 ms in
    EXPECT_EQ(Deliver(tmTrimRecording, TimeLow(time), TimeHigh(time)), 1);
    // The message waits without being posted again and again.
    Pump();
    EXPECT_EQ(App->PendingTScanTrim, time);
    EXPECT_TRUE(App->IsAcquiring());

    Deliver(tmRecord, 0, 0);
    Pump();
    ASSERT_EQ(DataDocuments().size(), 1u);
    RawDataFile* recording = DataDocuments().front()->GetData();
    // 250 ms at 1000 Hz are 250 frames, which leaves 750 of the 1000.
    EXPECT_EQ(recording->SampleCount(), 750u);
    EXPECT_EQ(calyra::RecordingStartTime(*recording), time);
    // Cleared once used, so that the same trim is not applied to the next recording.
    EXPECT_EQ(App->PendingTScanTrim, 0u);
}

// The waiting trim belongs to the recording that was given up, so it must go with it and not cut
// whatever is recorded next.
TEST_F(TScanRecordingTest, ATrimWaitingForAnAbandonedRecordingIsDropped) {
    Prepare();
    Deliver(tmRecord, 1, 0);
    Pump();
    Board->AdvanceFrames(1000);
    const std::uint64_t time =
        MakeTime(App->RecordingStartTime.dwLowDateTime, App->RecordingStartTime.dwHighDateTime) + 2'500'000;
    // The identifier is built while the recording is still running, since the abandoned one leaves
    // no document to read its start from.
    const std::string id = TimeIdentifier(
        MakeTime(App->RecordingStartTime.dwLowDateTime, App->RecordingStartTime.dwHighDateTime));
    Deliver(tmTrimRecording, TimeLow(time), TimeHigh(time));
    Send(kAbandon);
    EXPECT_EQ(App->PendingTScanTrim, 0u);
    EXPECT_TRUE(DataDocuments().empty());
    // The partner is told to discard its movie of the abandoned recording.
    const std::optional<TFrame> discard = AwaitFrame(tmSaveRecording);
    ASSERT_TRUE(discard.has_value());
    // WParam 0 in a save message means discard, the same meaning it has when the partner sends it.
    // The text names the recording and carries an empty comment.
    EXPECT_EQ(discard->WParam, 0);
    EXPECT_EQ(discard->Text, MakeCommentsText(id, nullptr));
}

// A trim of a recording that is already stored goes straight to the database: the same trace
// number is written again, no second row appears and the document is not left dirty.
TEST_F(TScanRecordingTest, ATrimAfterTheRecordingWasSavedStoresItAgainTrimmed) {
    TDataDocument* doc = KeptRecording(1000);
    const std::uint64_t start = calyra::RecordingStartTime(*doc->GetData());
    const std::string id = TimeIdentifier(start);
    ASSERT_EQ(Deliver(tmSaveRecording, 1, 0, MakeCommentsText(id, &kComment)), 1);
    const unsigned traceNumber = doc->GetTraceNumber();

    // 4,000,000 units are 400 ms, so 400 of the 1000 frames go and 600 remain.
    const std::uint64_t time = start + 4'000'000; // 400 ms in
    EXPECT_EQ(Deliver(tmTrimRecording, TimeLow(time), TimeHigh(time)), 1);
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_EQ(doc->GetTraceNumber(), traceNumber);
    EXPECT_EQ(QueryInt("select count(*) from TRACE"), 1);
    // Read back from the database, so that the count and the start are those of the stored trace
    // and not of the open document.
    std::unique_ptr<RawDataFile> stored(App->Database->OpenTrace(std::to_string(traceNumber).c_str()));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->SampleCount(), 600u);
    EXPECT_EQ(calyra::RecordingStartTime(*stored), time);
}

// ---------------------------------------------------------------------------
// The recording of a partner's time

TEST_F(TScanRecordingTest, TheRecordingOfATimeIsAnOpenOneElseAStoredOneOfThePartnersKind) {
    // Stored: a T-Scan recording and a plain one, a minute apart.
    const std::uint64_t tscanStart = StoreRecording("26121501", true, 0);
    // The last argument shifts the start by 600,000,000 units, or 60 s, so the two recordings do
    // not overlap and each time below can mean only one of them.
    const std::uint64_t plainStart = StoreRecording("26121502", false, 600'000'000);
    // With kind 1 only traces marked as T-Scan data are considered.
    App->TScanLinkKind = 1;

    // Nothing open: the stored T-Scan trace opens, named by its id.
    EXPECT_EQ(App->OpenTraceAtTime(tscanStart + 10'000'000, nullptr), 1);
    ASSERT_EQ(DataDocuments().size(), 1u);
    TDataDocument* opened = DataDocuments().front();
    // The document gets its name from the trace id with the extension added, as TraceDocumentName
    // builds it.
    EXPECT_EQ(std::string(opened->GetDocPath()), "26121501.TRC");
    EXPECT_NE(opened->GetTraceNumber(), 0u);
    // Opening a stored trace changes nothing in it, so it must not ask to be saved.
    EXPECT_FALSE(opened->IsDirty());

    // Open now: found among the documents, nothing more opens.
    EXPECT_EQ(App->OpenTraceAtTime(tscanStart, nullptr), 1);
    // Open documents are searched before the database; otherwise the same trace would open twice.
    EXPECT_EQ(DataDocuments().size(), 1u);

    // The plain recording is not of the partner's kind.
    EXPECT_EQ(App->OpenTraceAtTime(plainStart + 10'000'000, nullptr), 0);
    // A time no recording covers.
    EXPECT_EQ(App->OpenTraceAtTime(plainStart + 6'000'000'000ull, nullptr), 0);
    // Neither refusal opened anything: the first time lies in a recording of the other kind, the
    // second 600 s after the plain recording's start.
    EXPECT_EQ(DataDocuments().size(), 1u);

    // Without the link's kind both are found.
    App->TScanLinkKind = 0;
    // The same time that was refused above now succeeds; only the link kind has changed.
    EXPECT_EQ(App->OpenTraceAtTime(plainStart + 10'000'000, nullptr), 1);
    EXPECT_EQ(DataDocuments().size(), 2u);

    // A resize names the time the same way; 0 does nothing.
    EXPECT_EQ(Deliver(tmResize, 0, 0), 1);
    EXPECT_EQ(DataDocuments().size(), 2u);
}

// The time is the exact start of a stored recording, so the missing patient is the only reason for
// the 0.
TEST_F(TScanRecordingTest, TheRecordingOfATimeNeedsASelectedPatient) {
    const std::uint64_t start = StoreRecording("26121501", true, 0);
    App->ClosePatient();
    EXPECT_EQ(App->OpenTraceAtTime(start, nullptr), 0);
    EXPECT_TRUE(DataDocuments().empty());
}

// LinkTime waits until the patient is selected, because a stored recording can only be looked up
// for a selected patient.
TEST_F(TScanRecordingTest, APatientHandedOverWithARecordingTimeOpensThatRecording) {
    const std::uint64_t start = StoreRecording("26121501", true, 0);
    std::unique_ptr<PatientRecord> stored(App->Database->FindPatientByNumber("1"));
    ASSERT_NE(stored, nullptr);
    App->ClosePatient();
    // The record is copied from the database, so the handed-over patient is one that already
    // exists there.
    App->CommandLinePatient = *stored;
    App->LinkTime = start + 10'000'000;
    App->SelectCommandLinePatient();
    Pump();
    EXPECT_TRUE(App->PatientSelected);
    // Used once and cleared, so that selecting a patient later does not open this recording again.
    EXPECT_EQ(App->LinkTime, 0u);
    ASSERT_EQ(DataDocuments().size(), 1u);
    EXPECT_EQ(std::string(DataDocuments().front()->GetDocPath()), "26121501.TRC");
}

// ---------------------------------------------------------------------------
// Lines handed over by a second start

TEST_F(TScanRecordingTest, AHandOverNamingAnotherPatientEndsTheLinkedRecordingFirst) {
    EnterLinkedMode(calyra::CM_TSCAN_MODE);
    Command(calyra::CM_TSCAN_START);
    ASSERT_TRUE(App->TScanRecordingLinked);
    ASSERT_TRUE(App->RealTimeRunning);
    Board->AdvanceFrames(300);
    // The question is asked inside TakeUpCommandLine, so its answer has to be queued before the
    // call.
    Boxes->QueueAnswer(IDNO); // the recording is not kept
    App->TakeUpCommandLine({"calyra", "-L", "Stranger", "-F", "Anne", "-N", "4711"});
    Pump();
    EXPECT_FALSE(App->TScanRecordingLinked);
    // Not only the pairing ends: the real-time display and the acquisition stop too, so no frame
    // of the old recording can reach the new patient.
    EXPECT_FALSE(App->RealTimeRunning);
    EXPECT_FALSE(App->IsAcquiring());
    // The partner is told that the paired recording ended.
    EXPECT_TRUE(Logged("Sent Stop Recording"));
}

TEST_F(TScanRecordingTest, AHandOverWithNeitherPatientNorTraceStartsThePartnerForTheSelectedPatient) {
    ASSERT_TRUE(App->PatientSelected);
    Partner->Received(); // what came before
    // Received returns everything that has come so far, so the earlier count marks where the new
    // frames begin.
    const std::size_t before = Partner->Received().size();
    App->TakeUpCommandLine({"calyra", "-Z"});
    Pump();
    // The partner runs already: the selected patient's switches are its new
    // start line.
    // The partner reads on a thread of its own: on a busy machine the frame
    // may take a while, so the wait is counted in time, not in pumps.
    bool started = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!started && std::chrono::steady_clock::now() < deadline) {
        const std::vector<TFrame> frames = Partner->Received();
        for (std::size_t i = before; i < frames.size(); ++i) {
            // Once seen, the flag stays true, whatever frames follow.
            started = started || frames[i].Kind == TFrameKind::StartArguments;
        }
        // The program's own events must run in each turn as well, not only the partner's thread.
        Pump();
        if (!started) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    EXPECT_TRUE(started);
    EXPECT_TRUE(Logged("Sent command line: "));

    // A line naming a trace opens that one instead and starts nothing.
    const std::size_t after = Partner->Received().size();
    // The file does not exist, but the line still names a trace, and that alone keeps the partner
    // from being sent start arguments.
    App->TakeUpCommandLine({"calyra", "/nonexistent/folder/missing.TRC"});
    Pump();
    for (std::size_t i = after; i < Partner->Received().size(); ++i) {
        EXPECT_NE(Partner->Received()[i].Kind, TFrameKind::StartArguments);
    }
}

// A trace id becomes a document name without any folder: what precedes the last slash or backslash
// is dropped, control characters are removed and .TRC is added unless it is there already. When
// nothing usable is left, as with ".." or an empty id, the name is TRACE.TRC.
TEST(TraceDocumentNameTest, AStoredTraceIdStaysABareName) {
    const std::pair<const char*, const char*> cases[] = {
        {"26121501", "26121501.TRC"},
        {"26121501.TRC", "26121501.TRC"},
        {"../../etc/passwd", "passwd.TRC"},
        {"C:\\Windows\\x.TRC", "x.TRC"},
        {"..", "TRACE.TRC"},
        {"a\nb\tc", "abc.TRC"},
        {"", "TRACE.TRC"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(calyra::TraceDocumentName(id), name) << id;
    }
}

} // namespace
