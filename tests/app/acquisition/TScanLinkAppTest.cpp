// The link inside the application: the partner program started and spoken
// to end to end, a stranger refused, the throttle, the send operations'
// texts, the link log and the partner's start failures.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/TScanLinkChannel.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MultimediaTimer.h"
#include "tests/app/acquisition/TScanLinkTestSupport.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/EnvironmentScope.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace tscan = calyra::tscan;
using linktest::WaitFor;

namespace {

// What a link message's handler saw.
struct HandledMessage {
    tscan::TScanMessage message;
    WPARAM wParam;
    LPARAM lParam;
    std::string text;
};

// The application with handlers for a few link messages in its response
// table, as linked recording and patient exchange add theirs.
class ProbeApp : public CALYRAApp {
public:
    using CALYRAApp::CALYRAApp;
    static const OWL::TResponseTable<ProbeApp> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The stored window follows the message's wParam, so a message with wParam 0 clears
    // TScanWindow again. The end-to-end test relies on this to see that the partner has gone.
    LRESULT OnWindowHandle(WPARAM window, LPARAM sender) {
        // The text is copied while the handler runs, because the link offers it only during the
        // handling of the frame that carried it.
        Handled.push_back({tscan::tmWindowHandle, window, sender, TScanMappingText()});
        TScanWindow = reinterpret_cast<HWND>(window);
        return 1;
    }
    // The returned 1 travels back as the answer to the partner's Send; the partner's own log shows
    // it as "reply SaveRecording 1".
    LRESULT OnSaveRecording(WPARAM saved, LPARAM lParam) {
        Handled.push_back({tscan::tmSaveRecording, saved, lParam, TScanMappingText()});
        return 1;
    }

    // In order of arrival. Tests wait for a size before they look at an entry by its index.
    std::vector<HandledMessage> Handled;
};

// Naming the base table keeps the application's own responses reachable; the two entries add to
// them. Each link message has to be turned into its window message number first.
const OWL::TResponseTable<ProbeApp> ProbeApp::ResponseTable{
    {&CALYRAApp::ResponseTable},
    {
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(tscan::tmWindowHandle), &ProbeApp::OnWindowHandle),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(tscan::tmSaveRecording), &ProbeApp::OnSaveRecording),
    }};

// An initialised application in an environment of its own, with its message boxes recorded.
// Members are built in the order of their declaration, so the environment and the recorder are in
// place before the application is constructed, and both outlive it.
struct LinkApp {
    explicit LinkApp(const char* name) : environment(name), app(shelltest::Arguments()) {
        docviewtest::EnsureQtApp();
        app.InitInstance();
    }
    // Gives an empty string when the application has no channel, so a test can assert on it before
    // it goes on to use the channel.
    std::string Path() const { return app.TScanChannel ? app.TScanChannel->Path() : std::string(); }
    // A partner inside the test process, on the test's thread.
    int ConnectHere() {
        // The expected process has to be set before connecting, since the channel refuses anyone
        // it does not expect. Both ends are in this process, so its own id is the right one. The
        // caller closes the returned descriptor.
        app.TScanChannel->SetExpectedPeer(getpid());
        const int fd = linktest::Connect(Path());
        EXPECT_TRUE(WaitFor([this] { return app.TScanChannel->IsConnected(); }));
        return fd;
    }
    std::filesystem::path File(const std::string& name) const { return environment.Folder() / name; }

    shelltest::ProgramEnvironment environment;
    win::MessageBoxRecorder boxes;
    ProbeApp app;
};

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// for its text.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// text is in the file when the function returns.
void WriteText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// The values are picked to show mistakes in the start arguments: a space and an apostrophe in the
// names, and month and day numbers that differ. 1970, 6, 5 must come out as -y1970, -d5 and -j6,
// and the sex "F" as -g1.
PatientRecord TestPatient() {
    PatientRecord patient;
    patient.FirstName = "Mary Ann";
    patient.Initial = "J";
    patient.LastName = "O'Neill";
    patient.Sex = "F";
    patient.PatientId = "PRACTICE-2026-000123456789"; // longer than 15 characters
    patient.SetBirthDate(1970, 6, 5);
    return patient;
}

TEST(TScanLinkAppTest, ThePartnerGetsThePatientOverTheSocketAndItsMessagesReachTheHandlers) {
    LinkApp link("link-end-to-end");
    ASSERT_FALSE(link.Path().empty());
    const auto script = link.File("partner.txt");
    const auto partnerLog = link.File("partner.log");
    const auto calyraLog = link.File("link.log");
    // The partner's part of the conversation. Its wait for UpdatePatientId keeps it running until
    // the test has looked at the first two messages and sent the id.
    WriteText(script, "expect-start\n"
                      "save 01D2ABCD89ABCDEF \"Left bite\"\n"
                      "expect UpdatePatientId 5000\n"
                      "quit\n");
    // The log file has to exist beforehand, because flushing the link log does not create it.
    WriteText(calyraLog, "");
    // Both variables must be set before StartTScanProgram, as the new process takes its
    // environment from this one when it starts.
    calytest::EnvironmentScope scriptEnv("CALYRA_TEST_PARTNER_SCRIPT", script.string());
    calytest::EnvironmentScope logEnv("CALYRA_TEST_PARTNER_LOG", partnerLog.string());
    link.app.TScanLogging = true;
    link.app.TScanLogPath = calyraLog.string();
    link.app.TScanProgramPath = CALYRA_TEST_PARTNER;
    link.app.TScanInstalled = true;
    // Kind 1 makes the start use TScanProgramPath; kind 2 would use MatScanProgramPath.
    link.app.TScanLinkKind = 1;
    link.app.CurrentPatient = TestPatient();
    link.app.PatientSelected = true;

    link.app.StartTScanProgram();
    // A failed start is reported in a message box, so a count of zero means the program was
    // launched.
    EXPECT_EQ(link.boxes.Count(), 0u);
    // The partner announces its window (its process id), then asks for a save.
    ASSERT_TRUE(WaitFor([&] { return link.app.Handled.size() >= 2; }, 10000));
    EXPECT_EQ(link.app.Handled[0].message, tscan::tmWindowHandle);
    EXPECT_EQ(link.app.Handled[0].lParam, 0); // T-Scan
    // Read while the partner is still connected; it quits soon after the Patient Id has been sent.
    const pid_t partnerPid = link.app.TScanChannel->ConnectedPeer();
    EXPECT_EQ(static_cast<pid_t>(link.app.Handled[0].wParam), partnerPid);
    EXPECT_EQ(link.app.Handled[1].message, tscan::tmSaveRecording);
    EXPECT_EQ(link.app.Handled[1].wParam, 1u);
    // The explicit length is needed because the text contains NUL characters: 16 for the
    // identifier, 1 NUL, 9 for the description and 1 NUL make 27. Without it the comparison string
    // would end after the identifier.
    EXPECT_EQ(link.app.Handled[1].text, std::string("01D2ABCD89ABCDEF\0Left bite\0", 27));

    // The whole Patient Id reaches the partner.
    EXPECT_EQ(link.app.SendTScanPatientId(), 1);
    // The partner quits: its window goes as if it had said goodbye.
    ASSERT_TRUE(WaitFor([&] { return link.app.Handled.size() >= 3; }, 10000));
    EXPECT_EQ(link.app.Handled[2].message, tscan::tmWindowHandle);
    // The script has no goodbye of its own, so this zero comes from the lost connection.
    // OnWindowHandle stores it, which is why TScanWindow is null on the next line.
    EXPECT_EQ(link.app.Handled[2].wParam, 0u);
    EXPECT_EQ(link.app.TScanWindow, nullptr);

    const std::string received = ReadAll(partnerLog);
    const std::string calyraPid = std::to_string(getpid());
    // The -h argument carries the process id of the program that started the partner, here the
    // test process.
    EXPECT_NE(received.find("argv -h" + calyraPid + "\n"), std::string::npos) << received;
    EXPECT_NE(received.find("start -fMary Ann|-mJ|-lO'Neill|-y1970|-d5|-j6|-iPRACTICE-2026-000123456789|-g1|\n"),
              std::string::npos)
        << received;
    EXPECT_NE(received.find("reply SaveRecording 1"), std::string::npos) << received;
    EXPECT_NE(received.find("recv send UpdatePatientId 0 0 PRACTICE-2026-000123456789|"), std::string::npos)
        << received;

    // The log names the program and its -h, and no patient field.
    link.app.FlushTScanLog();
    const std::string logged = ReadAll(calyraLog);
    EXPECT_NE(logged.find(std::string("Sent command line: ") + CALYRA_TEST_PARTNER + " -h" + calyraPid + "\n"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("Sent Patient Id: PRACTICE-2026-000123456789"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Mary"), std::string::npos) << logged;
}

// The same partner program as in the end-to-end test, but launched directly by the test.
// StartTScanProgram is not involved, so the channel has not been told to expect this process.
TEST(TScanLinkAppTest, AProcessTheProgramDidNotStartIsRefused) {
    LinkApp link("link-stranger");
    const auto partnerLog = link.File("stranger.log");
    QProcess stranger;
    stranger.start(CALYRA_TEST_PARTNER, {QString::fromStdString("--socket=" + link.Path()),
                                         QString::fromStdString("--log=" + partnerLog.string())});
    ASSERT_TRUE(stranger.waitForStarted());
    // The refusal is counted while the stranger may still be running, so its exit is waited for
    // separately.
    ASSERT_TRUE(WaitFor([&] { return link.app.TScanChannel->RefusedConnections() == 1; }, 10000));
    ASSERT_TRUE(WaitFor([&] { return stranger.state() == QProcess::NotRunning; }, 10000));
    // With nothing handled and no window stored, the connection was turned away before any frame
    // of it reached the application.
    EXPECT_TRUE(link.app.Handled.empty());
    EXPECT_EQ(link.app.TScanWindow, nullptr);
    EXPECT_FALSE(link.app.TScanChannel->IsConnected());
}

TEST(TScanLinkAppTest, StartedByThePartnerTheProgramExpectsItsParentAndTellsItsWindow) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("link-started-by-partner");
    win::MessageBoxRecorder boxes;
    // LinkApp passes no arguments, so this test builds the same parts by hand, again with the
    // environment and the recorder ahead of the application. The -H argument supplies the
    // partner's window, 4711, and selects link kind 1.
    ProbeApp app(shelltest::Arguments({"-H4711"}));
    app.InitInstance();
    EXPECT_EQ(app.TScanLinkKind, 1);
    EXPECT_EQ(app.TScanWindow, reinterpret_cast<HWND>(std::intptr_t{4711}));
    ASSERT_TRUE(app.TScanChannel);
    // Here the partner started the program, so the process allowed to connect is the parent.
    EXPECT_EQ(app.TScanChannel->GetExpectedPeer(), getppid());

    // The test stands in for the parent.
    app.TScanChannel->SetExpectedPeer(getpid());
    const int partner = linktest::Connect(app.TScanChannel->Path());
    ASSERT_TRUE(WaitFor([&] { return app.TScanChannel->IsConnected(); }));
    // The first frame comes from the program unasked, as soon as the partner is connected. It
    // carries the program's process id as its window.
    const auto hello = linktest::ReadFrame(partner);
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->Message, tscan::tmWindowHandle);
    EXPECT_EQ(hello->WParam, getpid());
    ::close(partner);
    app.TScanChannel->Close();
}

TEST(TScanLinkAppTest, ASecondSynchWithinTheBusyTimeIsDroppedWithoutALogLine) {
    // The busy time runs on this clock, which moves only on Advance, so a slow test run cannot end
    // it early. It is declared before the application so that it is in place when the application
    // is set up.
    win::ManualTimerEvents clock;
    LinkApp link("link-throttle");
    const int partner = link.ConnectHere();
    link.app.TScanWindow = reinterpret_cast<HWND>(std::intptr_t{4711});
    link.app.TScanLogging = true;
    // This file is not created, so the lines stay in TScanLogBuffer, where the test can read them.
    link.app.TScanLogPath = link.File("missing.log").string();

    EXPECT_EQ(link.app.SendTScanSynch(2, 1), 1);
    EXPECT_TRUE(link.app.IsTScanBusy());
    // A dropped message also returns 1, so the result does not tell the two apart. The missing
    // frame and the missing log line below do.
    EXPECT_EQ(link.app.SendTScanSynch(3, 1), 1); // dropped
    const auto first = linktest::ReadFrame(partner, 1000);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Message, tscan::tmSynchRecording);
    EXPECT_EQ(first->WParam, 2);
    EXPECT_EQ(first->LParam, 1);
    EXPECT_FALSE(linktest::ReadFrame(partner, 100).has_value());
    const std::string& log = link.app.TScanLogBuffer;
    // The log shows lParam before wParam, each as eight hexadecimal digits: SendTScanSynch(2, 1)
    // gives 00000001 followed by 00000002.
    EXPECT_NE(log.find("Sent Sync Message: 0000000100000002\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("0000000100000003"), std::string::npos) << log;

    // After 250 ms on the manual clock the link is free again, and the message with 4 goes out as
    // the next frame the partner reads.
    clock.Advance(250);
    EXPECT_FALSE(link.app.IsTScanBusy());
    EXPECT_EQ(link.app.SendTScanSynch(4, 1), 1);
    const auto third = linktest::ReadFrame(partner, 1000);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->WParam, 4);
    ::close(partner);
}

TEST(TScanLinkAppTest, SaveCloseAndUpdateCarryTheIdentifierAndDescription) {
    LinkApp link("link-texts");
    link.app.TScanChannel->SetExpectedPeer(getpid());
    std::mutex mutex;
    std::vector<tscan::TFrame> got;
    // The partner needs its own thread: a Send holds the test's thread until the reply comes, so
    // nothing on that thread could answer it. The loop ends when the connection closes or no frame
    // arrives for five seconds.
    linktest::ThreadPartner partner(link.Path(), [&](int fd) {
        while (const auto frame = linktest::ReadFrame(fd, 5000)) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                got.push_back(*frame);
            }
            if (frame->Kind == tscan::TFrameKind::Send) {
                // The reply repeats the serial of the frame it answers, and its 1 is the result
                // that the send operation returns.
                linktest::WriteFrame(fd, {tscan::TFrameKind::Reply, frame->Message, frame->Serial, 1, 0, {}});
            }
        }
    });
    ASSERT_TRUE(WaitFor([&] { return link.app.TScanChannel->IsConnected(); }));

    auto recording = docviewtest::MakeRecording();
    recording->EnableTScanData();
    // FILETIME has its low half first. The identifier is written high half first, so these values
    // become 01D2ABCD89ABCDEF.
    FILETIME start{0x89ABCDEF, 0x01D2ABCD};
    recording->SetTime(start);
    recording->Description("Left bite");
    TDataDocument document;
    document.AttachData(recording.release());

    // Without a partner window nothing is sent.
    EXPECT_EQ(link.app.SendTScanSaveRecording(&document, true), 1);
    link.app.TScanWindow = reinterpret_cast<HWND>(std::intptr_t{4711});
    EXPECT_EQ(link.app.SendTScanSaveRecording(&document, true), 1);
    // With false the frame has wParam 0 and an empty description, though the identifier is still
    // sent.
    EXPECT_EQ(link.app.SendTScanSaveRecording(&document, false), 1);
    EXPECT_EQ(link.app.SendTScanCloseRecording(&document), 1);
    EXPECT_FALSE(link.app.TScanClosingDocument);
    EXPECT_EQ(link.app.SendTScanUpdateRecording(&document), 1);
    // Through the private message, as the document manager sends it.
    EXPECT_EQ(link.app.GetMainWindow()->SendMessage(0x8012, 1, reinterpret_cast<LPARAM>(
                                                                   static_cast<OWL::TDocument*>(&document))),
              1);
    // While the program itself closes a recording, a save is not echoed.
    link.app.TScanClosingDocument = true;
    // The save reports 1 without sending, while the discard on the next line reports 0. Neither
    // adds a frame to those expected below.
    EXPECT_EQ(link.app.SendTScanSaveRecording(&document, true), 1);
    EXPECT_EQ(link.app.SendTScanDiscardRecording(start.dwLowDateTime, start.dwHighDateTime), 0);
    link.app.TScanClosingDocument = false;
    // A recording whose time has no high half never takes part.
    FILETIME noHigh{0x1234, 0};
    // From here on the results are 0, unlike the silent 1 of a save without a window: such a
    // recording has no identifier to send.
    document.GetData()->SetTime(noHigh);
    EXPECT_EQ(link.app.SendTScanSaveRecording(&document, true), 0);
    EXPECT_EQ(link.app.SendTScanCloseRecording(&document), 0);
    EXPECT_EQ(link.app.SendTScanUpdateRecording(&document), 0);
    EXPECT_EQ(link.app.SendTScanDiscardRecording(0x1234, 0), 0);
    EXPECT_EQ(link.app.SendTScanSaveRecording(nullptr, true), 0);
    // Closing ends the partner's read loop, so it has to come before Join, which would otherwise
    // wait for the read to time out. After Join the frames can be read without the mutex.
    link.app.TScanChannel->Close();
    partner.Join();

    const std::string id = "01D2ABCD89ABCDEF";
    struct Expected {
        tscan::TScanMessage message;
        std::int64_t wParam;
        std::string text;
    };
    // One entry for each frame that should have left, in the order of the calls: save, save with
    // false, close, update, and the save through the window message.
    const Expected expected[] = {
        {tscan::tmSaveRecording, 1, id + '\0' + "Left bite" + '\0'},
        {tscan::tmSaveRecording, 0, id + '\0' + '\0'},
        {tscan::tmCloseMovie, 0, id + '\0' + '\0'},
        {tscan::tmUpdateMovie, 1, id + '\0' + "Left bite" + '\0'},
        {tscan::tmSaveRecording, 1, id + '\0' + "Left bite" + '\0'},
    };
    // Stops the test on a different count, since the loop uses the same index for both lists.
    ASSERT_EQ(got.size(), std::size(expected));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Kind, tscan::TFrameKind::Send) << i;
        EXPECT_EQ(got[i].Message, expected[i].message) << i;
        EXPECT_EQ(got[i].WParam, expected[i].wParam) << i;
        EXPECT_EQ(got[i].Text, expected[i].text) << i;
    }
}

TEST(TScanLinkAppTest, LogLinesWaitInABoundedBufferUntilTheFileExists) {
    LinkApp link("link-log");
    const auto path = link.File("later.log");
    link.app.TScanLogging = true;
    link.app.TScanLogPath = path.string();

    // The line break inside the last part must become a space, so that one entry stays one line.
    // Trimming the buffer by whole lines depends on that.
    link.app.LogTScan("Received Save Recording: ", "01D2ABCD89ABCDEF", "two\nlines");
    const std::regex line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3} Received Save Recording: 01D2ABCD89ABCDEF two lines\n)");
    EXPECT_TRUE(std::regex_match(link.app.TScanLogBuffer, line)) << link.app.TScanLogBuffer;
    link.app.FlushTScanLog();
    EXPECT_FALSE(std::filesystem::exists(path)); // never created here
    EXPECT_FALSE(link.app.TScanLogBuffer.empty());

    // Far more than the bound: the oldest whole lines went.
    for (int i = 0; i < 20000; ++i) {
        link.app.LogTScan("Sent Sync Message: ", std::to_string(i));
    }
    // This is a reference to the live buffer, which a flush empties; the text to compare with
    // later is therefore copied first.
    const std::string& buffer = link.app.TScanLogBuffer;
    EXPECT_LE(buffer.size(), CALYRAApp::kMaxTScanLogBuffer);
    // The lower limit shows that trimming drops only old lines and does not empty the buffer.
    EXPECT_GT(buffer.size(), CALYRAApp::kMaxTScanLogBuffer / 2);
    // A buffer that starts with a date was cut between two lines and not in the middle of one.
    EXPECT_TRUE(std::regex_search(buffer.substr(0, 30), std::regex(R"(^\d{4}-\d{2}-\d{2} )"))) << buffer.substr(0, 60);
    EXPECT_NE(buffer.find("Sent Sync Message: 19999\n"), std::string::npos);
    EXPECT_EQ(buffer.find("Received Save Recording"), std::string::npos);

    // Once the file exists the next flush writes everything that waited.
    const std::string waiting = buffer;
    WriteText(path, "header\n");
    link.app.FlushTScanLog();
    EXPECT_TRUE(link.app.TScanLogBuffer.empty());
    // The flush appends, so the header already in the file stays in front.
    EXPECT_EQ(ReadAll(path), "header\n" + waiting);
    // And the idle flush follows a new line by itself.
    link.app.LogTScan("Sent Prepare to Record");
    ASSERT_TRUE(WaitFor([&] { return link.app.TScanLogBuffer.empty(); }));
    EXPECT_NE(ReadAll(path).find("Sent Prepare to Record\n"), std::string::npos);
}

TEST(TScanLinkAppTest, AStartThatFailsSaysWhyInTheBoxCaption) {
    LinkApp link("link-start-failures");
    const auto plain = link.File("not-a-program.txt");
    WriteText(plain, "text");
    // Without execute permission the file is found but cannot be run, which is the last case
    // below.
    std::filesystem::permissions(plain, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    link.app.TScanInstalled = true;
    link.app.MatScanInstalled = true;
    struct Case {
        int kind;
        std::string program;
        const char* text;
        const char* caption;
    };
    // The caption depends on what is missing: an empty path or a missing file in an existing
    // folder gives "File not found", a missing folder "Path not found", and a file that exists but
    // cannot be run "Unknown error".
    const Case cases[] = {
        {1, "", "Unable to start the T-Scan program\n", "File not found"},
        {2, link.File("missing-folder/clinres").string(), "Unable to start the MatScan program\n", "Path not found"},
        {1, link.File("Tscan").string(), "Unable to start the T-Scan program\n", "File not found"},
        {1, plain.string(), "Unable to start the T-Scan program\n", "Unknown error"},
    };
    for (const Case& c : cases) {
        // The recorder keeps earlier boxes, so it is cleared to make the count of 1 belong to this
        // case alone.
        link.boxes.Clear();
        link.app.TScanLinkKind = c.kind;
        (c.kind == 1 ? link.app.TScanProgramPath : link.app.MatScanProgramPath) = c.program;
        link.app.StartTScanProgram();
        ASSERT_EQ(link.boxes.Count(), 1u) << c.caption;
        EXPECT_EQ(link.boxes.Boxes()[0].text, c.text);
        EXPECT_EQ(link.boxes.Boxes()[0].caption, c.caption);
    }
}

TEST(TScanLinkAppTest, ShowingARecordingTimeNeedsTheProgramOfTheLinksOwnKind) {
    LinkApp link("link-at-time");
    // Both paths lead into a folder that does not exist, so an attempt to start either program
    // shows up as a message box and nothing is really launched.
    link.app.MatScanProgramPath = link.File("missing-folder/clinres").string();
    link.app.TScanProgramPath = link.File("missing-folder/Tscan").string();

    // A MatScan link with MatScan installed starts MatScan even without T-Scan.
    link.app.TScanLinkKind = 2;
    link.app.MatScanInstalled = true;
    link.app.TScanInstalled = false;
    // The result is 0 here and also when no start is tried, so the message box is the evidence
    // that MatScan was attempted.
    EXPECT_EQ(link.app.StartTScanProgramAtTime(2, 1), 0);
    ASSERT_EQ(link.boxes.Count(), 1u);
    EXPECT_EQ(link.boxes.Boxes()[0].text, "Unable to start the MatScan program\n");

    // A T-Scan link without T-Scan installed does nothing.
    link.boxes.Clear();
    link.app.TScanLinkKind = 1;
    // MatScan stays installed to show that the other kind's program does not count for a T-Scan
    // link.
    link.app.MatScanInstalled = true;
    EXPECT_EQ(link.app.StartTScanProgramAtTime(2, 1), 0);
    EXPECT_EQ(link.boxes.Count(), 0u);
}

} // namespace
