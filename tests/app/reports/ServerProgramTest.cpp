// The tests' server as a program of its own (for tests that start the
// whole program).

#include "app/reports/ReportServer.h"
#include "tests/app/reports/OnlineTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace {

// The sequence matters: the test certificate authority is trusted first, the program's port is
// read from its output, and only then do the client's calls go out. Terminating the program in
// mid-test proves that the answers came from it.
TEST(TestServerProgram, ServesUntilTerminated) {
    onlinetest::EnsureApplication();
    calytest::ScratchFolder scratch;
    calytest::RegistryScope registry(scratch.Path() / "registry");
    online::ClearTrustedCaCertificates();
    ASSERT_TRUE(online::AddTrustedCaFile(testsupport::TestReportServer::TestCaFile()));

    calytest::ChildProcess server(CALYRA_TEST_REPORT_SERVER, {"--account", "10001:secret", "--prices", "1,2,3"});
    const std::string line = server.ReadLine();
    ASSERT_EQ(line.rfind("PORT ", 0), 0u) << line;
    const std::string url = "https://localhost:" + line.substr(5);
    onlinetest::SetServerUrls(url, url);

    const auto session = ReportLogin("10001", "secret");
    ASSERT_EQ(session.Status, reportserver::iOK);
    std::string e, b, c;
    // The list given to --prices comes back in order through e, b and c, so c is "3".
    EXPECT_EQ(ReportQueryPrices(session.SessionID, e, b, c), reportserver::iOK);
    EXPECT_EQ(c, "3");
    server.Terminate();

    online::CallError error;
    EXPECT_EQ(ReportLogin("10001", "secret", &error).Status, reportserver::iError);
    // NoConnection tells a server that is gone from one that answers and refuses the login.
    EXPECT_EQ(error.outcome, online::CallOutcome::NoConnection);
    online::ClearTrustedCaCertificates();
}

} // namespace
