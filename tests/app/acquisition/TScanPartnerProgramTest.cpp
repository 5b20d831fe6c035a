// A linked recording driven end to end by the test partner program, which
// the program starts itself (command 201) as it would start the occlusion
// program: the partner prepares, starts, sends time stamps at 100 Hz,
// stops, saves its movie with a comment and trims it. The board fills the
// recording in real time. Checked: the stored trace (its comment, its
// T-Scan mark, its trimmed start), the link log and the partner's log.

#include "tests/app/acquisition/RecordingTestSupport.h"

#include "app/acquisition/TScanLinkProtocol.h"
#include "app/acquisition/TScanTraceAtTime.h"
#include "app/settings/Preset.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "tests/support/EnvironmentScope.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace rectest;
using namespace calyra::tscan;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

constexpr const char* kComment = "Partner comment: left bite";

// The partner's side of a linked recording. Its mark, taken just before
// its start, names the recording (the program takes its own start a few
// milliseconds later: within the 2 s the covering rule allows before it).
constexpr const char* kScript = R"(# a linked recording from the partner's side
post PrepareToRecord
wait 300
mark
send Record 1
stamp 100 1
send Record 0
wait 500
save @mark "Partner comment: left bite"
trim @mark+300
wait 300
log done
)";

class TScanPartnerProgramTest : public RecordingTest {};

TEST_F(TScanPartnerProgramTest, ALinkedRecordingDrivenByThePartnerIsStoredWithItsCommentAndTrimmed) {
    const std::filesystem::path folder = OutputFolder() / "partner";
    std::filesystem::create_directories(folder);
    const std::filesystem::path script = folder / "linked-recording.txt";
    const std::filesystem::path partnerLog = folder / "linked-recording.log";
    std::filesystem::remove(partnerLog);
    std::ofstream(script) << kScript;
    calytest::EnvironmentScope scriptVariable("CALYRA_TEST_PARTNER_SCRIPT", script.string());
    calytest::EnvironmentScope logVariable("CALYRA_TEST_PARTNER_LOG", partnerLog.string());
    calytest::EnvironmentScope kindVariable("CALYRA_TEST_PARTNER_KIND", "tscan");

    // The board samples in real time while the partner drives.
    BoardSetup.ManualClock = false;
    App->SettleTime = 10;
    SelectPatient();
    ASSERT_NE(Board, nullptr);
    auto preset = std::make_unique<TPreset>(202, "T-Scan");
    preset->SetSampleRate(1000);
    preset->SetSampleLength(20000);
    preset->SetDisplayType('S');
    preset->SetPrompt("Bite on the sensor");
    preset->SetMusclesA(true);
    preset->SetWrap(false);
    for (int slot = 0; slot < 4; ++slot) {
        preset->SetChannel(slot, ChannelRecord(4 + slot, 0, 1, "EMG"));
    }
    preset->SetEnabled(true);
    App->TScanPreset = std::move(preset);
    App->TScanProgramPath = CALYRA_TEST_PARTNER;
    App->TScanInstalled = true;
    App->TScanLogging = true;
    App->TScanLogPath = (folder / "no-such-folder" / "link.log").string();

    Command(201); // the link: the partner program starts
    EXPECT_EQ(App->TScanLinkKind, 1);
    QElapsedTimer waited;
    waited.start();
    while (ReadFile(partnerLog).find("note done") == std::string::npos && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // What the partner's last messages started.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const std::string received = ReadFile(partnerLog);
    ASSERT_NE(received.find("note done"), std::string::npos) << received;

    // Stored with the partner's comment, marked as T-Scan data.
    ASSERT_EQ(QueryInt("select count(*) from TRACE"), 1);
    EXPECT_EQ(QueryText("select TRACECOMMENT from TRACE"), kComment);
    EXPECT_EQ(QueryInt("select DATATSCAN from TRACE"), 1);
    ASSERT_EQ(DataDocuments().size(), 1u);
    TDataDocument* doc = DataDocuments().front();
    EXPECT_FALSE(doc->IsDirty());
    const unsigned traceNumber = doc->GetTraceNumber();
    ASSERT_NE(traceNumber, 0u);

    // Trimmed to the partner's mark + 300 ms, and stored again so.
    std::unique_ptr<RawDataFile> stored(App->Database->OpenTrace(std::to_string(traceNumber).c_str()));
    ASSERT_NE(stored, nullptr);
    const std::uint64_t start = calyra::RecordingStartTime(*stored);
    EXPECT_EQ(start, calyra::RecordingStartTime(*doc->GetData()));
    EXPECT_EQ(stored->SampleCount(), doc->GetData()->SampleCount());
    // About a second of samples before the trim (the partner's stamps),
    // of which about 300 ms went.
    EXPECT_GT(stored->SampleCount(), 500u);
    EXPECT_LT(stored->SampleCount(), 2500u);
    const std::string log = App->TScanLogBuffer;
    EXPECT_NE(log.find("Received Trim Message: " + TimeIdentifier(start)), std::string::npos) << log;
    EXPECT_NE(log.find("Recording saved: "), std::string::npos);
    EXPECT_NE(log.find(kComment), std::string::npos);
    // The time stamps reached the program; the recording's own messages
    // reached the partner.
    EXPECT_GE(Count(log, "Received Sync Message: "), 50u);
    EXPECT_NE(received.find("recv post OptionReply 0 1"), std::string::npos) << received;
    EXPECT_NE(received.find("recv post TrimRecording"), std::string::npos) << received;
    EXPECT_NE(received.find("reply SaveRecording 1"), std::string::npos) << received;
    EXPECT_NE(received.find("reply Record 1"), std::string::npos) << received;
}

} // namespace
