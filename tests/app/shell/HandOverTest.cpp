// The hand-over between instances: the real program started a second time
// hands its command line to the running instance (this test process), which
// opens the recording it names; a line too long for the 512-byte block is
// not handed over, and malformed hand-overs are dropped.

#include "app/shell/CALYRAApp.h"

#include "app/shell/ClyDocManager.h"
#include "app/shell/ShellForm.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs the real program with `args` while this process keeps answering
// (its event loop runs); the program's exit status, -1 when it did not end
// within a minute.
int RunSecondStart(const std::vector<std::string>& args) {
    std::vector<std::string> all{CALYRA_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& arg : all) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + 60s;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return status;
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::size_t OpenDocuments(CALYRAApp& app) {
    return app.GetDocManager() ? app.GetDocManager()->GetDocList().size() : 0;
}

// The running instance takes the line up after it has answered: runs its
// event loop until `count` documents are open, at most ten seconds.
bool WaitForDocuments(CALYRAApp& app, std::size_t count) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (OpenDocuments(app) < count && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    return OpenDocuments(app) >= count;
}

// A second start of the real program with `args`, not waited for.
class SecondStart {
public:
    explicit SecondStart(std::vector<std::string> args) {
        args.insert(args.begin(), CALYRA_PROGRAM);
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~SecondStart() {
        if (!Ended()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
    }
    SecondStart(const SecondStart&) = delete;
    SecondStart& operator=(const SecondStart&) = delete;

    bool Ended() {
        ended_ = ended_ || waitpid(pid_, &status_, WNOHANG) == pid_;
        return ended_;
    }
    // Runs this process's event loop until the start has ended, at most `limit`.
    bool WaitForEnd(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!Ended() && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
        return Ended();
    }
    int Status() const { return status_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

} // namespace

TEST(HandOverTest, ASecondStartHandsItsTraceToTheRunningInstance) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("hand-over");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    win::MessageBoxRecorder boxes;
    // A path with blanks, as the shell passes it split in several arguments.
    const fs::path folder = environment.Folder() / "my traces";
    fs::create_directories(folder);
    const fs::path trace = folder / "trace one.TRC";
    fs::copy_file(docviewtest::WriteTestTrace("hand-over"), trace);

    CALYRAApp first(shelltest::Arguments());
    first.InitInstance();
    ASSERT_FALSE(first.IsSecondStart());
    ASSERT_EQ(OpenDocuments(first), 0u);
    // A key press closes the splash, which connects the database: the
    // running instance is then not busy for seconds while a second start
    // waits for its answer.
    MSG key{};
    key.message = WM_KEYDOWN;
    first.ProcessAppMsg(key);
    ASSERT_NE(first.Database, nullptr);

    // Too long for the block (and 10,000 arguments of unknown switches and
    // stray words): the second start ends, nothing is handed over.
    std::vector<std::string> many;
    for (int i = 0; i < 10000; ++i) {
        many.push_back(i % 2 ? "word" : "-Q");
    }
    many.push_back(trace.string());
    int status = RunSecondStart(many);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(OpenDocuments(first), 0u);
    EXPECT_TRUE(fs::exists(environment.Folder() / "runtime" / "calyra" / "window-CALYRA_WINDOW"));

    // A line that fits: the running instance opens the recording. The
    // patient it names is not in the database; the new-patient form that
    // offers to enter him is cancelled.
    int patientForms = 0;
    const TShellFormDriver previous = SetShellFormDriver([&](TShellForm&) { ++patientForms; });
    std::vector<std::string> line{"-L", "Smith"};
    std::string word;
    for (const char c : trace.string() + " ") {
        if (c == ' ') {
            line.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    status = RunSecondStart(line);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(WaitForDocuments(first, 1));
    SetShellFormDriver(previous);
    EXPECT_EQ(first.CommandLinePatient.LastName, "SMITH");
    EXPECT_EQ(patientForms, 1);
    ASSERT_EQ(OpenDocuments(first), 1u);
    EXPECT_STREQ(first.GetDocManager()->GetDocList().front()->GetDocPath(), trace.c_str());
    for (const auto& box : boxes.Boxes()) {
        ADD_FAILURE() << "unexpected box: " << box.caption << ": " << box.text;
    }
    // The handed-over recording is in no database: ending asks about it.
    boxes.Clear();
    boxes.QueueAnswer(IDNO);
    EXPECT_TRUE(first.CanClose());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "This file has not been saved.\n\nDo you want to save it?");
}

// A file that the running instance cannot open: the box that says so comes
// after the hand-over has returned, so that the second start ends at once
// and not when the user has answered the box.
TEST(HandOverTest, ASecondStartEndsBeforeTheBoxThatItsFileCannotBeOpened) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("hand-over-unreadable");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path notARecording = environment.Folder() / "unreadable.TRC";
    std::ofstream(notARecording) << "This is not a recording.\n";

    CALYRAApp first(shelltest::Arguments());
    first.InitInstance();
    MSG key{};
    key.message = WM_KEYDOWN;
    first.ProcessAppMsg(key);
    ASSERT_NE(first.Database, nullptr);

    SecondStart second({notARecording.string()});
    std::vector<std::string> shown;
    bool endedWhileShown = false;
    // The box stays open, its event loop running, until the second start
    // has ended (or for twenty seconds).
    const win::MessageBoxHandler previous =
        win::SetMessageBoxHandler([&](HWND, const std::string& text, const std::string&, UINT) {
            shown.push_back(text);
            endedWhileShown = second.WaitForEnd(20s);
            return IDOK;
        });
    const bool ended = second.WaitForEnd(60s);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (shown.empty() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    win::SetMessageBoxHandler(previous);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(second.Status()));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(notARecording.string()), std::string::npos) << shown[0];
    EXPECT_TRUE(endedWhileShown) << "the second start waited for the box to be answered";
    EXPECT_EQ(OpenDocuments(first), 0u);
    EXPECT_TRUE(first.CanClose());
}

TEST(HandOverTest, MalformedHandOversAreDropped) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("hand-over-malformed");
    win::MessageBoxRecorder boxes;
    CALYRAApp first(shelltest::Arguments());
    first.InitInstance();
    const std::string socketPath = (environment.Folder() / "runtime" / "calyra" / "window-CALYRA_WINDOW").string();
    ASSERT_TRUE(fs::exists(socketPath)) << socketPath;

    // The wire form: operation 7 with the WPARAM, then the message and the
    // length of the bytes, then the bytes.
    auto send = [&](std::uint32_t message, std::uint32_t length, const std::string& bytes) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketPath));
        while (socket.state() == QLocalSocket::ConnectingState) {
            QCoreApplication::processEvents();
        }
        const std::uint32_t head[4] = {7, 2, message, length};
        socket.write(reinterpret_cast<const char*>(head), sizeof head);
        socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket.flush();
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() == 0 &&
               std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            socket.waitForReadyRead(10);
        }
        return std::make_pair(socket.state() == QLocalSocket::ConnectedState, socket.readAll());
    };
    const std::string trace = docviewtest::WriteTestTrace("malformed").string();
    const std::string line = std::string("Calyra\0", 7) + trace + std::string("\0\0", 2);

    // Longer than the block: the connection is dropped unanswered.
    const auto [longKept, longAnswer] = send(0x800C, 513, std::string(513, 'x'));
    EXPECT_FALSE(longKept);
    EXPECT_TRUE(longAnswer.isEmpty());
    // Not a private message (WM_CLOSE): dropped.
    const auto [closeKept, closeAnswer] = send(0x0010, static_cast<std::uint32_t>(line.size()), line);
    EXPECT_FALSE(closeKept);
    EXPECT_TRUE(first.GetMainWindow()->IsWindow());
    EXPECT_EQ(OpenDocuments(first), 0u);
    EXPECT_TRUE(first.CanClose());
}
