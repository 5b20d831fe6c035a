// Finding a window by its class name, in this process and from another
// process of the same user (the helper program), and working it from there.

#include "TestSupport.h"

#include "platform/owl/Frame.h"
#include "platform/owl/WindowFinder.h"
#include "platform/win/RuntimeFolder.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/ScratchFolder.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace OWL;

namespace {

// A top-level frame with a class name of its own.
class NamedFrame : public TFrameWindow {
public:
    NamedFrame(const char* className, const char* title) : TFrameWindow(nullptr, title), ClassName(className) {}
    const char* GetClassName() override { return ClassName.c_str(); }

private:
    std::string ClassName;
};

// A frame whose message runs a local loop (as a message box does) in which
// the process that sent it goes away.
class WaitingFrame : public NamedFrame {
public:
    static constexpr UINT kWaitMessage = kFirstPrivateMessage + 0x45;
    using NamedFrame::NamedFrame;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != kWaitMessage || !Sender) {
            return NamedFrame::WindowProc(msg, wParam, lParam);
        }
        Sender->kill();
        Sender->waitForFinished(5000);
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        ++Served;
        return 7;
    }
    QProcess* Sender = nullptr;
    int Served = 0;
};

// A private runtime folder of the test's own for both processes.
class FinderTest : public ::testing::Test {
protected:
    void TearDown() override { owltest::Drain(); }

    // Runs the helper while this process keeps answering; its output lines.
    QStringList RunHelper(const QStringList& args) {
        QProcess helper;
        QEventLoop loop;
        QObject::connect(&helper, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        helper.start(CALYRA_FINDER_HELPER, args);
        loop.exec();
        EXPECT_EQ(helper.state(), QProcess::NotRunning);
        EXPECT_EQ(helper.exitCode(), 0);
        return QString::fromLocal8Bit(helper.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    calytest::ScratchFolder folder_;
    calytest::EnvironmentScope runtime_{"XDG_RUNTIME_DIR", folder_.Path().string()};
};

TEST_F(FinderTest, FindsThisProcesssWindowsByClassAndCaption) {
    NamedFrame frame("CALYRA_TEST_LOCAL", "Calyra - Patient Mode");
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(FindWindowEx(nullptr, nullptr, "CALYRA_TEST_LOCAL", nullptr), frame.GetHandle());
    EXPECT_EQ(FindWindowEx(nullptr, nullptr, "CALYRA_TEST_LOCAL", "Calyra - Patient Mode"), frame.GetHandle());
    EXPECT_EQ(FindWindowEx(nullptr, nullptr, "CALYRA_TEST_LOCAL", "Other"), nullptr);
    EXPECT_EQ(FindWindowEx(nullptr, frame.GetHandle(), "CALYRA_TEST_LOCAL", nullptr), nullptr);
    EXPECT_EQ(FindWindowEx(nullptr, nullptr, "NO_SUCH_CLASS", nullptr), nullptr);

    // Children are found under their parent.
    TMDIFrame mdi("mdi", 0);
    ASSERT_TRUE(mdi.Create());
    EXPECT_EQ(FindWindowEx(mdi.GetHandle(), nullptr, "MDICLIENT", nullptr), mdi.GetClientWindow()->GetHandle());
    EXPECT_EQ(FindWindowEx(nullptr, nullptr, "MDICLIENT", nullptr), nullptr); // not a top-level window
}

TEST_F(FinderTest, AnotherProcessFindsRestoresAndRaisesTheWindow) {
    NamedFrame frame("CALYRA_TEST_WINDOW", "Calyra - Patient Mode");
    ASSERT_TRUE(frame.Create());
    frame.ShowWindow(SW_SHOWMINIMIZED);
    ASSERT_TRUE(frame.IsIconic());
    // The socket sits in the private runtime folder.
    EXPECT_TRUE(std::filesystem::exists(win::RuntimeObjectPath("window", "CALYRA_TEST_WINDOW")));

    const QStringList lines = RunHelper({"CALYRA_TEST_WINDOW"});
    EXPECT_EQ(lines, (QStringList{"found Calyra - Patient Mode", "iconic 1", "top 1", "iconic 0", "window 1"}));
    EXPECT_FALSE(frame.IsIconic());

    EXPECT_EQ(RunHelper({"CALYRA_TEST_WINDOW", "Another caption"}), QStringList{"none"});
    EXPECT_EQ(RunHelper({"CALYRA_OTHER_WINDOW"}), QStringList{"none"});
}

TEST_F(FinderTest, GoneWindowIsNotFound) {
    {
        NamedFrame frame("CALYRA_TEST_GONE", "gone");
        ASSERT_TRUE(frame.Create());
        frame.Destroy();
        EXPECT_EQ(RunHelper({"CALYRA_TEST_GONE"}), QStringList{"none"});
    }
    // A socket file left behind (a process that ended) is taken over.
    NamedFrame first("CALYRA_TEST_STALE", "stale");
    ASSERT_TRUE(first.Create());
    const std::string path = win::RuntimeObjectPath("window", "CALYRA_TEST_STALE");
    first.Destroy();
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        std::FILE* leftover = std::fopen(path.c_str(), "w");
        ASSERT_NE(leftover, nullptr);
        std::fclose(leftover);
    }
    NamedFrame second("CALYRA_TEST_STALE", "second");
    ASSERT_TRUE(second.Create());
    EXPECT_EQ(RunHelper({"CALYRA_TEST_STALE"}).value(0), "found second");
}

TEST_F(FinderTest, AnAnswerWhoseAskerWentAwayMeanwhileIsDropped) {
    WaitingFrame frame("CALYRA_TEST_WAITING", "waiting");
    ASSERT_TRUE(frame.Create());
    QProcess sender;
    frame.Sender = &sender;
    sender.start(CALYRA_FINDER_HELPER, {"CALYRA_TEST_WAITING", "--send", QString::number(WaitingFrame::kWaitMessage)});
    for (int i = 0; i < 400 && frame.Served == 0; ++i) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_EQ(frame.Served, 1);
    owltest::Drain();
    // The window goes on answering other processes.
    EXPECT_EQ(RunHelper({"CALYRA_TEST_WAITING"}).value(0), "found waiting");
}

} // namespace
