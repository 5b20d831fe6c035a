/*
 * Brings the program up with a connected partner in the same process and offers the steps a linked
 * recording test is built from. SetUp comes first: it installs the presets, starts the link and
 * connects the partner that the message helpers talk through. A delivered message goes over the
 * socket, is handled while the test thread runs events, and its result comes back through the
 * partner's reader thread. Waiting therefore means running events in a loop with a time limit, as
 * a blocked test thread would hold up the program too.
 */
#include "tests/app/acquisition/TScanRecordingTestSupport.h"

#include "app/acquisition/TScanLinkChannel.h"
#include "app/acquisition/TScanRecordingResources.h"
#include "app/acquisition/TScanTraceAtTime.h"
#include "app/settings/Preset.h"
#include "app/shell/ClyDocManager.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/win/FileTime.h"
#include "tests/docview/core/TestRecordings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace rectest {

using namespace calyra::tscan;

namespace {

// How long a test waits for the program to answer through the socket.
constexpr int kAnswerWithinMs = 5000;

// 2024-05-14 09:30 UTC, the generated recordings' start.
std::uint64_t GeneratedStart() {
    auto recording = docviewtest::MakeRecording({});
    return calyra::RecordingStartTime(*recording);
}

// Returns as soon as no event is pending, or after about 10 ms, so the callers' loops can check
// their condition and time limit in between.
void RunEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

} // namespace

// ---------------------------------------------------------------------------
// TScanRecordingTest

void TScanRecordingTest::SetUp() {
    RecordingTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so it has to be checked
    // here before App is used.
    if (HasFatalFailure()) {
        return;
    }
    // The board settles at once: arming a preset need not wait.
    App->SettleTime = 10;
    SelectPatient();
    ASSERT_EQ(App->Mode, CALYRAApp::mdRecord);
    ASSERT_NE(Board, nullptr);
    // The special preset: muscles A at 1000 Hz for 10 s.
    auto preset = std::make_unique<TPreset>(202, "T-Scan");
    preset->SetSampleRate(1000);
    preset->SetSampleLength(10000);
    preset->SetDisplayType('S');
    preset->SetPrompt("Bite on the sensor");
    preset->SetMusclesA(true);
    preset->SetWrap(false);
    const char* labels[] = {"TA-R", "TA-L", "MM-R", "MM-L"};
    // Slots 0 to 3 take channels 4 to 7: slot 0 is 4 with "TA-R", slot 3 is 7 with "MM-L".
    for (int slot = 0; slot < 4; ++slot) {
        preset->SetChannel(slot, ChannelRecord(4 + slot, 0, 1, labels[slot]));
    }
    preset->SetEnabled(true);
    // Copied before the move below, which leaves `preset` null.
    auto matScan = std::make_unique<TPreset>(*preset);
    App->TScanPreset = std::move(preset);
    App->MatScanPreset = std::move(matScan);
    App->TScanInstalled = true;
    App->MatScanInstalled = true;
    // The log collects in memory: its file does not exist.
    App->TScanLogging = true;
    App->TScanLogPath = (OutputFolder() / "no-such-folder" / "link.log").string();

    if (!App->TScanChannel) {
        ASSERT_TRUE(App->StartTScanLink());
    }
    ASSERT_NE(App->TScanChannel, nullptr);
    // The partner is a thread of this process, so the expected peer is our own process id. It is
    // set before the partner connects.
    App->TScanChannel->SetExpectedPeer(::getpid());
    Partner = std::make_unique<ThreadPartner>(App->TScanChannel->Path());
    ASSERT_TRUE(Partner->Connected());
    QElapsedTimer waited;
    waited.start();
    // The partner's connect can succeed while the connection still waits in the listening socket's
    // queue. The channel reports it only once events have run.
    while (!App->TScanChannel->IsConnected() && waited.elapsed() < kAnswerWithinMs) {
        RunEvents();
    }
    ASSERT_TRUE(App->TScanChannel->IsConnected());
    App->TScanLinkKind = 1;
    ASSERT_EQ(Deliver(tmWindowHandle, kPartnerWindow, 0), 1);
}

void TScanRecordingTest::TearDown() {
    // The partner goes last, so it can still answer what the program sends during the base
    // teardown.
    RecordingTest::TearDown();
    Partner.reset();
}

LRESULT TScanRecordingTest::Deliver(TScanMessage message, WPARAM wParam, LPARAM lParam,
                                    const std::string& text) {
    TFrame frame;
    frame.Kind = TFrameKind::Send;
    frame.Message = message;
    frame.WParam = static_cast<std::int64_t>(wParam);
    frame.LParam = static_cast<std::int64_t>(lParam);
    frame.Text = text;
    const std::uint32_t serial = Partner->Write(frame);
    QElapsedTimer waited;
    waited.start();
    // Each round runs events first, then looks for the reply with this serial. A result that never
    // comes fails the test and yields -1, so an expectation of 1 fails as well.
    while (waited.elapsed() < kAnswerWithinMs) {
        RunEvents();
        if (const std::optional<std::int64_t> reply = Partner->Reply(serial)) {
            return static_cast<LRESULT>(*reply);
        }
    }
    ADD_FAILURE() << "no answer to " << ShortMessageName(message);
    return -1;
}

std::optional<TFrame> TScanRecordingTest::AwaitFrame(TScanMessage message) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kAnswerWithinMs) {
        // Received frames are never dropped, so a frame of the same message from an earlier step
        // is returned at once, without waiting for a new one.
        for (const TFrame& frame : Partner->Received()) {
            if (frame.Message == message) {
                return frame;
            }
        }
        RunEvents();
    }
    return std::nullopt;
}

bool TScanRecordingTest::MenuHas(UINT id) const {
    auto* frame = dynamic_cast<OWL::TFrameWindow*>(App->GetMainWindow());
    HMENU menu = frame && frame->GetMenuDescr() ? frame->GetMenuDescr()->GetHandle() : nullptr;
    // GetMenuState gives 0xFFFFFFFF for an id the menu lacks. A greyed item still counts as
    // present, and without a frame or menu the answer is false.
    return menu && OWL::TMenu(menu).GetMenuState(id, MF_BYCOMMAND) != 0xFFFFFFFF;
}

bool TScanRecordingTest::Logged(const std::string& text) const {
    return App->TScanLogBuffer.find(text) != std::string::npos;
}

void TScanRecordingTest::EnterLinkedMode(UINT command) {
    Command(command);
    Pump();
}

void TScanRecordingTest::Prepare() {
    ASSERT_EQ(Deliver(tmPrepareToRecord, 0, 0), 1);
    ASSERT_TRUE(App->Paused);
    ASSERT_TRUE(App->TScanRecordingLinked);
}

TDataDocument* TScanRecordingTest::KeptRecording(unsigned frames) {
    // A failed ASSERT inside Prepare ends Prepare only; the steps below run regardless.
    Prepare();
    EXPECT_EQ(Deliver(tmRecord, 1, 0), 1);
    Pump();
    Board->AdvanceFrames(frames);
    EXPECT_EQ(Deliver(tmRecord, 0, 0), 1);
    Pump();
    const std::vector<TDataDocument*> docs = DataDocuments();
    // Exactly one document may be open afterwards, so close earlier ones with CloseAll before
    // keeping another recording.
    EXPECT_EQ(docs.size(), 1u);
    return docs.empty() ? nullptr : docs.back();
}

TDataDocument* TScanRecordingTest::OpenedRecording(unsigned frames, unsigned short rate) {
    docviewtest::RecordingOptions options;
    options.frames = frames;
    options.rate = rate;
    options.jaw = false;
    std::unique_ptr<RawDataFile> recording = docviewtest::MakeRecording(options);
    // Done before the template lookup, which picks the view from the recording itself.
    recording->EnableTScanData();
    TClyDocManager* manager = App->GetClyDocManager();
    OWL::TDocTemplate* tpl = manager->FindTraceTemplate(*recording, TClyDocManager::kViewFromRecording);
    EXPECT_NE(tpl, nullptr);
    auto* doc = tpl ? dynamic_cast<TDataDocument*>(tpl->ConstructDoc(nullptr)) : nullptr;
    if (!doc) {
        return nullptr;
    }
    doc->SetTemplate(tpl);
    // The document takes over the recording here. On the early return above, the unique_ptr still
    // frees it.
    doc->AttachData(recording.release());
    doc->SetDirty(false);
    manager->PostEvent(OWL::dnCreate, *doc);
    manager->CreateView(*doc, tpl);
    return doc;
}

std::uint64_t TScanRecordingTest::StoreRecording(const char* traceId, bool tscan, std::uint64_t offset) {
    docviewtest::RecordingOptions options;
    options.jaw = false;
    std::unique_ptr<RawDataFile> recording = docviewtest::MakeRecording(options);
    const std::uint64_t start = GeneratedStart() + offset;
    // FILETIME holds the 64-bit time as two 32-bit halves, low half first. An offset of 10,000,000
    // units puts the start one second later.
    FILETIME time{TimeLow(start), TimeHigh(start)};
    recording->SetTime(time);
    if (tscan) {
        recording->EnableTScanData();
    }
    EXPECT_GT(App->Database->StoreTrace(recording.get(), App->CurrentPatient.PatNum, traceId, false, 0), 0);
    return start;
}

void TScanRecordingTest::CloseAll() {
    TClyDocManager* manager = App->GetClyDocManager();
    for (TDataDocument* doc : DataDocuments()) {
        // Clearing the flag first keeps the close from asking about unsaved changes.
        doc->SetDirty(false);
        manager->CloseDocument(doc);
    }
    Pump();
}

std::uint64_t TScanRecordingTest::NowAsFileTime() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Counted in 100-ns units since 1601 UTC, so it compares directly with StoreRecording's
    // result.
    return MakeTime(now.dwLowDateTime, now.dwHighDateTime);
}

} // namespace rectest
