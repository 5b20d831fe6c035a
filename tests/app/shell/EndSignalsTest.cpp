// The end-session signals and the database: with the program's handlers in
// place, SIGTERM, SIGINT and SIGHUP leave the database connection alone
// (the end-session road detaches it later). Each case runs in a process of
// its own, since the handlers are the process's.

#include "app/shell/EndSession.h"
#include "platform/ibpp/ibpp.h"
#include "platform/owl/ProgramEnd.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/ScratchFolder.h"

#include <ibase.h>

#include <gtest/gtest.h>

#include <QMenu>
#include <QPoint>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::atomic<bool> AskedToShutDown{false};
std::atomic<bool> ShutDown{false};

// Watches the client library's shutdown: asked, and (if not refused) done.
int WatchShutdown(const int, const int mask, void*) {
    if (mask == fb_shut_confirmation) {
        AskedToShutDown = true;
    } else {
        ShutDown = true;
    }
    return 0;
}

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

bool Answers(IBPP::Database db) {
    try {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr, "select count(*) from RDB$RELATIONS");
        st->Execute();
        const bool row = st->Fetch();
        tr->Commit();
        return row;
    } catch (const IBPP::Exception&) {
        return false;
    }
}

// Exit code 0 when the connection still answers after `signal`.
[[noreturn]] void SignalWhileConnected(int signal) {
    calyra::InstallEndSessionSignals();
    calytest::ScratchFolder folder;
    const std::string path = (folder.Path() / "signals.fdb").string();
    IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "WIN1252", "");
    db->Create(3);
    db->Connect();
    ISC_STATUS_ARRAY status{};
    fb_shutdown_callback(status, &WatchShutdown,
                         fb_shut_confirmation | fb_shut_postproviders | fb_shut_finish, nullptr);
    raise(signal);
    // The client library acts on SIGTERM and SIGINT only: for those, its
    // question comes first, and a shutdown that goes ahead follows at once.
    if (signal != SIGHUP) {
        WaitFor([] { return AskedToShutDown.load(); }, 20s);
        WaitFor([] { return ShutDown.load(); }, 2s);
    }
    const bool alive = !ShutDown && Answers(db);
    if (alive) {
        db->Disconnect();
    }
    std::_Exit(alive ? 0 : 1);
}

class EndSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(EndSignalsTest, TheDatabaseConnectionOutlivesTheSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SignalWhileConnected(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(EndSignals, EndSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGTERM ? "TERM" : param.param == SIGINT ? "INT" : "HUP");
                         });

// The libraries hear of the end as soon as it is asked for, so that work
// they wait for in local loops stops before the road is taken.
[[noreturn]] void RequestWhileListening() {
    int heard = 0;
    const OWL::TProgramEndListener listener([&heard] { ++heard; });
    calyra::RequestEndSession();
    std::_Exit(heard == 1 && OWL::IsProgramEnding() ? 0 : 1);
}

TEST(EndSessionAnnouncementTest, TheLibrariesHearTheEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RequestWhileListening(), ::testing::ExitedWithCode(0), "");
}

// A pop-up menu runs a local loop of its own and is not modal: the end of
// the session closes it, so that the road is not held up behind it. Exit
// code 0 when the menu's loop returned with the menu closed, 2 when it was
// still open after ten seconds.
[[noreturn]] void EndWithPopupOpen() {
    docviewtest::EnsureQtApp();
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    QTimer::singleShot(100, [] { calyra::RequestEndSession(); });
    QTimer::singleShot(10000, [] { std::_Exit(2); });
    menu.exec(QPoint(20, 20));
    std::_Exit(menu.isVisible() ? 1 : 0);
}

TEST(EndSessionPopupTest, AnOpenPopUpMenuLetsTheEndThrough) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndWithPopupOpen(), ::testing::ExitedWithCode(0), "");
}

} // namespace
