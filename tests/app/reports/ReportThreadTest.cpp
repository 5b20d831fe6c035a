// The report poll thread against the local test server, with a stand-in for
// the program: a ready report is stored under the request it answers and
// acknowledged only after that, its downloaded file removed; every way a
// pass can fail stores and acknowledges nothing (a table); notices and the
// unread count reach the program on the GUI thread only; a stop ends the
// five-minute wait at once.

#include "app/reports/OnlineTransport.h"
#include "app/reports/ReportThread.h"
#include "tests/app/reports/ReportRoadSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/ScratchFolder.h"

#include <QApplication>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace calyra::reports;
using testsupport::Misbehaviour;
using testsupport::ServerService;

// The program as the thread sees it.
class FakeHost : public TReportThreadHost {
public:
    // Guards the members that the report thread reaches through the calls below. The notice and
    // count members are used without it, because those calls are expected on the GUI thread, where
    // the tests also read them.
    std::mutex lock;
    std::vector<std::string> outstanding;
    // Set to false, it makes StoreReceivedReport fail before it records anything, as a database
    // that refuses the report would.
    bool storeSucceeds = true;
    int unread = 0;
    struct Stored {
        std::string bytes, description, requestId;
    };
    std::vector<Stored> stored;
    std::vector<std::string> storedPaths;
    std::vector<std::string> notices;
    std::vector<int> noticeCommands;
    std::vector<int> counts;
    // Sticky: the calls below only ever OR into it, so a single call on a wrong thread stays
    // visible to a check at the end of the test.
    bool offGuiThread = false;

    TReportAccount ReportAccountCopy() override { return {onlinetest::kAccount, onlinetest::kPassword}; }
    void OutstandingReportIDs(std::vector<std::string>& ids) override {
        std::lock_guard<std::mutex> guard(lock);
        ids = outstanding;
    }
    bool StoreReceivedReport(const std::string& path, const std::string& description,
                             const std::string& requestId) override {
        std::lock_guard<std::mutex> guard(lock);
        if (!storeSucceeds) {
            return false;
        }
        // The file is read during the call because the thread removes the download afterwards.
        // Only the path is kept, so that a test can check that the file has gone.
        std::ifstream in(path, std::ios::binary);
        stored.push_back({std::string(std::istreambuf_iterator<char>(in), {}), description, requestId});
        storedPaths.push_back(path);
        // Makes the count shown later follow the store: with `unread` at 0, one stored report
        // gives a count of 1.
        ++unread;
        return true;
    }
    int UnreadReportCount() override {
        std::lock_guard<std::mutex> guard(lock);
        return unread;
    }
    void ReportNotice(const std::string& text, int command) override {
        offGuiThread |= QThread::currentThread() != QApplication::instance()->thread();
        notices.push_back(text);
        noticeCommands.push_back(command);
    }
    void ShowUnreadReportCount(int count) override {
        offGuiThread |= QThread::currentThread() != QApplication::instance()->thread();
        counts.push_back(count);
    }
};

// The host holds a mutex and cannot be copied, so a thread works on this very object. Each test
// therefore keeps its thread in a local variable, which ends before the fixture's members do.
class ReportThreadTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }

    // Runs passes until `passes` were made and their notices delivered.
    void RunPasses(TReportThread& thread, int passes) {
        ASSERT_TRUE(onlinetest::WaitFor([&] { return thread.Passes() >= passes; }));
        // A pass can be counted before its queued ShowUnreadReportCount call has run here. The
        // second wait ends when another count arrives or when there are already as many counts as
        // passes: for one pass, a count delivered during the first wait is enough.
        const size_t counts = host.counts.size();
        ASSERT_TRUE(onlinetest::WaitFor([&] { return host.counts.size() > counts || host.counts.size() >= size_t(passes); }));
    }

    onlinetest::ReportServerWorld world;
    FakeHost host;
};

TEST_F(ReportThreadTest, AReadyReportIsStoredUnderItsRequestThenAcknowledged) {
    const QByteArray pdf = onlinetest::SmallPdf();
    // Three requests are open and the report answers the middle one, so a thread that simply took
    // the first or last id would fail the check on `requestId`.
    host.outstanding = {"11111111-0000-0000-0000-000000000001", "22222222-0000-0000-0000-000000000002",
                        "33333333-0000-0000-0000-000000000003"};
    const int number = world.Server().AddReport(onlinetest::kAccount, host.outstanding[1], pdf, "Findings", true);
    {
        // The long interval keeps a second pass from starting during the test; tests that want
        // several passes use 50.
        TReportThread thread(host, 600000);
        RunPasses(thread, 1);
        thread.Stop();
    }
    ASSERT_EQ(host.stored.size(), 1u);
    EXPECT_EQ(host.stored[0].requestId, host.outstanding[1]);
    EXPECT_EQ(host.stored[0].description, "Findings");
    // Comparing with the original PDF shows that the host is handed the plain document, whatever
    // form it had on the way.
    EXPECT_EQ(host.stored[0].bytes, pdf.toStdString()) << "stored uncompressed";
    EXPECT_EQ(world.Server().Acknowledged(), std::vector<int>{number});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(host.storedPaths[0]))) << "the download is removed";
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0], "1 new Calyra report(s) ready for review.");
    EXPECT_EQ(host.noticeCommands, std::vector<int>{230});
    EXPECT_EQ(host.counts.back(), 1);
    EXPECT_FALSE(host.offGuiThread);
    // Compared with each other rather than with a fixed number: what matters is that every session
    // opened is also closed.
    EXPECT_EQ(world.Server().RequestCount("Logout"), world.Server().RequestCount("Login"));
}

TEST_F(ReportThreadTest, AFailingPassStoresAndAcknowledgesNothing) {
    const std::string id = "44444444-0000-0000-0000-000000000004";
    // `arrange` gets both the world and the host, so a case can put its fault in the address, in a
    // server reply or in the host's store. Cases in which the server stays silent rely on the
    // world's short time-outs to finish inside the minute that WaitFor allows.
    struct Case {
        const char* name;
        std::function<void(onlinetest::ReportServerWorld&, FakeHost&)> arrange;
    } cases[] = {
        {"server down", [](auto& w, auto&) { w.SetServerUrl(onlinetest::ClosedServerUrl()); }},
        {"login refused", [](auto& w, auto&) { w.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Status, 5}); }},
        {"login never answered", [](auto& w, auto&) { w.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Timeout}); }},
        {"query fails", [](auto& w, auto&) { w.Server().SetBehaviour(ServerService::Report, "QueryReports", {Misbehaviour::HttpError}); }},
        {"download HTTP error", [](auto& w, auto&) { w.Server().SetBehaviour(ServerService::Report, "DownloadFile", {Misbehaviour::HttpError}); }},
        {"download malformed", [](auto& w, auto&) { w.Server().SetBehaviour(ServerService::Report, "DownloadFile", {Misbehaviour::Malformed}); }},
        {"download never answered", [](auto& w, auto&) { w.Server().SetBehaviour(ServerService::Report, "DownloadFile", {Misbehaviour::Timeout}); }},
        {"report with a wrong CRC", [](auto& w, auto&) { w.Server().SetBehaviour(ServerService::Report, "DownloadFile", {Misbehaviour::BadCrc}); }},
        {"report that is no gzip data", [](auto& w, auto&) { w.Server().SetBehaviour(ServerService::Report, "DownloadFile", {Misbehaviour::BadGzip}); }},
        {"the database does not store it", [](auto&, auto& h) { h.storeSucceeds = false; }},
    };
    // Added once for the whole table. As no case may acknowledge it, the same report is still
    // waiting when the next case starts.
    const int number = world.Server().AddReport(onlinetest::kAccount, id, onlinetest::SmallPdf(), "Findings", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults outlast their case, so all of them are undone before the next is arranged.
        // Without this, the closed port of the first case would make every later one fail at the
        // connection and never reach its own fault.
        world.Server().ClearBehaviours();
        world.SetServerUrl(world.Server().BaseUrl().toStdString());
        host.storeSucceeds = true;
        host.notices.clear();
        host.outstanding = {id};
        c.arrange(world, host);
        {
            // The host is read right after this scope without its lock, so the checks depend on
            // the thread's destructor having ended its work.
            TReportThread thread(host, 600000);
            RunPasses(thread, 1);
        }
        // `stored` is not cleared between cases, so this also covers the cases before; the trace
        // names the first one that broke the rule.
        EXPECT_TRUE(host.stored.empty());
        EXPECT_TRUE(world.Server().Acknowledged().empty());
        // These failures stay silent towards the user, unlike a download folder that cannot be
        // made, which has a notice of its own.
        EXPECT_TRUE(host.notices.empty());
        EXPECT_FALSE(host.offGuiThread);
    }
    // Once the fault is gone the report comes on the next pass.
    world.Server().ClearBehaviours();
    world.SetServerUrl(world.Server().BaseUrl().toStdString());
    // The last case left this false, so the recovery pass needs it set again.
    host.storeSucceeds = true;
    {
        TReportThread thread(host, 600000);
        RunPasses(thread, 1);
    }
    // The request counts in the message show how far the pass came: login, query or download.
    ASSERT_EQ(host.stored.size(), 1u) << "logins " << world.Server().RequestCount("Login") << " queries "
                                      << world.Server().RequestCount("QueryReports") << " downloads "
                                      << world.Server().RequestCount("DownloadFile");
    // Exactly one entry: the report was acknowledged once, and by none of the failed passes.
    EXPECT_EQ(world.Server().Acknowledged(), std::vector<int>{number});
}

// Another local user made the program's usual temporary folder first: the
// thread still receives the report, through a private folder of its own.
TEST_F(ReportThreadTest, AFolderAnotherUserTookFirstDoesNotKeepReportsAway) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "a second user needs root and setpriv to start a process as \"nobody\"";
    }
    calytest::ScratchFolder shared("/tmp", "calyra-shared-tmp-");
    // World-writable so that the other user can create a folder here; the sticky bit keeps
    // ordinary users from renaming or removing each other's entries.
    chmod(shared.Path().c_str(), 01777); // as /tmp is
    const calytest::EnvironmentScope tmpdir("TMPDIR", shared.Path().string());
    // Has to match the name the program itself builds from TMPDIR and the user id. The test runs
    // as root only, so this is "calyra-0" inside the shared folder.
    const std::filesystem::path usual = shared.Path() / ("calyra-" + std::to_string(geteuid()));
    // Mode 0777 leaves the folder open to everybody, so whether it can be written to is not what
    // tells the thread to keep out of it.
    calytest::ChildProcess other("/usr/bin/setpriv",
                                 {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "/bin/mkdir", "-m", "0777",
                                  usual.string()},
                                 {"HOME=/tmp"});
    ASSERT_EQ(other.Wait(), 0);
    struct stat taken {};
    // lstat looks at the entry itself and would not follow a symbolic link to some other owner.
    ASSERT_EQ(lstat(usual.c_str(), &taken), 0);
    ASSERT_NE(taken.st_uid, geteuid()) << "the folder is the other user's";

    const QByteArray pdf = onlinetest::SmallPdf();
    host.outstanding = {"88888888-0000-0000-0000-000000000008"};
    world.Server().AddReport(onlinetest::kAccount, host.outstanding[0], pdf, "Findings", true);
    {
        TReportThread thread(host, 600000);
        RunPasses(thread, 1);
    }
    ASSERT_EQ(host.stored.size(), 1u);
    EXPECT_EQ(host.stored[0].bytes, pdf.toStdString());
    // rfind with position 0 can only match at the start, so this tests for a prefix: the path must
    // begin with ".../calyra-0-", a sibling of the taken folder and not something inside it.
    EXPECT_EQ(host.storedPaths[0].rfind(usual.string() + "-", 0), 0u) << host.storedPaths[0];
    EXPECT_TRUE(std::filesystem::is_empty(usual)) << "nothing was written to the other user's folder";
    EXPECT_EQ(world.Server().Acknowledged().size(), 1u);
}

// When no private folder can be made at all, the user is told once (not at
// every pass) that a finished report could not be received; the report
// stays on the server and comes once the folder can be made again.
TEST_F(ReportThreadTest, AReportThatCannotBeWrittenHereIsToldToTheUserOnce) {
    calytest::ScratchFolder scratch;
    const std::filesystem::path plain = scratch.Path() / "plain";
    // TMPDIR will name a regular file. Creating a folder beneath it fails even for root, which
    // missing permissions would not ensure.
    std::ofstream(plain) << "not a folder";
    const QByteArray pdf = onlinetest::SmallPdf();
    host.outstanding = {"99999999-0000-0000-0000-000000000009"};
    const int number = world.Server().AddReport(onlinetest::kAccount, host.outstanding[0], pdf, "Findings", true);
    {
        // Declared before the thread and so destroyed after it: the thread sees the unusable path
        // for its whole life, and the second half of the test runs without it.
        const calytest::EnvironmentScope tmpdir("TMPDIR", plain.string());
        TReportThread thread(host, 50);
        RunPasses(thread, 3);
        // Stopping first means no further pass can add a notice; the wait then lets the calls
        // already queued arrive before the notices are counted.
        thread.Stop();
        onlinetest::WaitFor([&] { return host.counts.size() >= 3; });
    }
    EXPECT_TRUE(host.stored.empty());
    EXPECT_TRUE(world.Server().Acknowledged().empty());
    // One notice for at least three passes, each of which met the same unwritable folder.
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0], "A finished Calyra report could not be received. The report could not be written "
                               "to the private download folder.");
    // This notice carries command 0, while those about new or unread reports carry 230.
    EXPECT_EQ(host.noticeCommands, std::vector<int>{0});
    EXPECT_FALSE(host.offGuiThread);

    {
        // A new thread with a usable folder fetches the report that the failed passes left
        // unacknowledged on the server.
        TReportThread thread(host, 600000);
        RunPasses(thread, 1);
    }
    ASSERT_EQ(host.stored.size(), 1u);
    EXPECT_EQ(world.Server().Acknowledged(), std::vector<int>{number});
}

TEST_F(ReportThreadTest, AHugeReportIsRefusedAndNothingIsStored) {
    const std::string id = "77777777-0000-0000-0000-000000000007";
    world.Server().AddReport(onlinetest::kAccount, id, onlinetest::SmallPdf(), "Findings", true);
    world.Server().SetBehaviour(ServerService::Report, "DownloadFile", {Misbehaviour::HugeReport});
    host.outstanding = {id};
    {
        TReportThread thread(host, 600000);
        RunPasses(thread, 1);
    }
    EXPECT_TRUE(host.stored.empty());
    EXPECT_TRUE(world.Server().Acknowledged().empty());
    // The refused download is not tried again within the same pass.
    EXPECT_EQ(world.Server().RequestCount("DownloadFile"), 1);
}

TEST_F(ReportThreadTest, AReportForARequestThatIsNotOutstandingIsNotFetched) {
    world.Server().AddReport(onlinetest::kAccount, "55555555-0000-0000-0000-000000000005", onlinetest::SmallPdf(),
                             "Someone else's", false);
    // The server's report belongs to the same account but its id ends in 5, while the open request
    // ends in 6. The request id has to decide, not the account.
    host.outstanding = {"66666666-0000-0000-0000-000000000006"};
    {
        TReportThread thread(host, 600000);
        RunPasses(thread, 1);
    }
    EXPECT_TRUE(host.stored.empty());
    EXPECT_TRUE(world.Server().Acknowledged().empty());
}

TEST_F(ReportThreadTest, UnreadReportsAreToldOnceAndTheCountFollowsEachPass) {
    // Unread reports exist before the thread starts and no request is open, so the notice cannot
    // come from a newly received report.
    host.unread = 2;
    TReportThread thread(host, 50);
    RunPasses(thread, 3);
    thread.Stop();
    onlinetest::WaitFor([&] { return host.counts.size() >= 3; });
    // The notice comes once over three or more passes, whereas the count is shown again on each of
    // them.
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0], "There are unread Calyra reports.");
    EXPECT_EQ(host.noticeCommands, std::vector<int>{230});
    EXPECT_EQ(host.counts.front(), 2);
    EXPECT_EQ(world.Server().RequestCount("Login"), 0) << "nothing outstanding, nothing asked";
    EXPECT_FALSE(host.offGuiThread);
}

TEST_F(ReportThreadTest, StoppingEndsTheLongWaitAtOnce) {
    TReportThread thread(host); // five minutes between passes
    RunPasses(thread, 1);
    thread.Stop(); // returns without waiting the five minutes out
    // Being woken by the stop must not be taken for the end of the interval, which would start a
    // second pass.
    EXPECT_EQ(thread.Passes(), 1);
}

// A stop while a download hangs (a silent server, or one that sends a byte
// every 50 ms and would take minutes) cancels the download: Stop returns
// though every time-out is a minute long, nothing is stored and no logout
// keeps the program waiting.
TEST_F(ReportThreadTest, StoppingCancelsTheServerCallUnderWay) {
    online::TransportTimeouts timeouts;
    timeouts.receiveMs = 60000;
    timeouts.callMs = 60000;
    // Replaces the world's short time-outs. With those, the hanging download would soon give up by
    // itself and the test could not tell that from a cancellation.
    online::SetTimeouts(timeouts);
    host.outstanding = {"11111111-0000-0000-0000-000000000001"};
    world.Server().AddReport(onlinetest::kAccount, host.outstanding[0], onlinetest::SmallPdf(), "Findings", false);
    for (const Misbehaviour hang : {Misbehaviour::Timeout, Misbehaviour::Trickle}) {
        world.Server().SetBehaviour(ServerService::Report, "DownloadFile", {hang});
        // Request counts carry over from one round to the next, so each round compares with the
        // value taken before its own thread starts.
        const int downloads = world.Server().RequestCount("DownloadFile");
        const int logouts = world.Server().RequestCount("Logout");
        TReportThread thread(host, 600000);
        // RunPasses would not do here: the pass cannot finish while the download hangs. Waiting
        // for the request to reach the server makes sure that Stop meets a call under way.
        ASSERT_TRUE(onlinetest::WaitFor([&] { return world.Server().RequestCount("DownloadFile") > downloads; }));
        thread.Stop();
        // A cancelled pass still counts as made.
        EXPECT_EQ(thread.Passes(), 1);
        EXPECT_TRUE(host.stored.empty());
        // The pass had logged in to get as far as the download, yet a stop skips the logout that a
        // completed pass sends.
        EXPECT_EQ(world.Server().RequestCount("Logout"), logouts);
    }
    EXPECT_TRUE(world.Server().Acknowledged().empty());
}

} // namespace
