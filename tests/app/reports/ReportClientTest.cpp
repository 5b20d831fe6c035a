// The report server's client calls against the tests' own HTTPS server:
// the whole road of a request, each way a call can fail, and the report
// files they leave.

#include "app/reports/OnlineCrc.h"
#include "app/reports/ReportServer.h"
#include "tests/app/reports/OnlineTestSupport.h"

#include <QFile>

#include <filesystem>
#include <sys/stat.h>
#include <zlib.h>

namespace {

using namespace reportserver;
using online::CallError;
using online::CallOutcome;
using testsupport::Behaviour;
using testsupport::Misbehaviour;
using testsupport::ServerCertificate;
using testsupport::ServerService;

const QByteArray kPdf = QByteArray("%PDF-1.4\n% a small report\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
const std::string kRequestId = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// Adds to the shared online fixture a login and the care of the download folder. The tests reach
// the server through Server() and call the client functions as the program would.
class ReportClient : public onlinetest::OnlineTest {
protected:
    // A refused login is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value; the test then goes on with whatever SessionID came back.
    std::string Login() {
        const TSessionStruct session = ReportLogin("10001", "secret");
        EXPECT_EQ(session.Status, iOK);
        return session.SessionID;
    }

    // The report files now in the private download folder.
    static std::vector<std::filesystem::path> DownloadedFiles() {
        std::vector<std::filesystem::path> files;
        const std::string folder = ReportDownloadFolder();
        // A directory iterator on an empty path would throw, so a missing folder counts as one
        // without files.
        if (!folder.empty()) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    // Downloaded reports outlive the call that made them. They are removed here, before the base
    // fixture is taken down, so that a later test that expects an empty folder does not find them.
    void TearDown() override {
        for (const auto& file : DownloadedFiles()) {
            std::filesystem::remove(file);
        }
        OnlineTest::TearDown();
    }
};

// A file that cannot be opened reads as empty, so a comparison with the expected non-empty
// contents fails instead of the test stopping here.
QByteArray ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ReportCrc, IsTheCrcOfZipAndGzip) {
    // The well-known CRC-32 of "abc", the one zlib computes; empty input gives 0.
    EXPECT_EQ(online::Crc32("abc"), 0x352441C2u);
    EXPECT_EQ(online::Crc32(QByteArray()), 0u);
}

TEST_F(ReportClient, LoginOpensASessionAndLogoutClosesIt) {
    CallError error;
    const TSessionStruct session = ReportLogin("10001", "secret", &error);
    ASSERT_EQ(session.Status, iOK);
    // The outcome is filled in on success too, so Answered means that the server replied, not that
    // something went wrong.
    EXPECT_EQ(error.outcome, CallOutcome::Answered);
    EXPECT_TRUE(Server().SessionOpen(session.SessionID));
    EXPECT_EQ(ReportLogout(session.SessionID), iOK);
    EXPECT_FALSE(Server().SessionOpen(session.SessionID));
}

TEST_F(ReportClient, AWrongPasswordIsRefusedAsUnknown) {
    const TSessionStruct session = ReportLogin("10001", "wrong");
    // A refusal is an answer with its own status, distinct from the iError of a call that failed;
    // no session identifier comes with it.
    EXPECT_EQ(session.Status, iUnknown);
    EXPECT_TRUE(session.SessionID.empty());
}

TEST_F(ReportClient, PricesComeBackOnlyWithOk) {
    const std::string session = Login();
    // Filled beforehand, so the checks below prove that the call overwrote them.
    std::string errorPrice = "x", basePrice = "x", clinicianPrice = "x";
    EXPECT_EQ(ReportQueryPrices(session, errorPrice, basePrice, clinicianPrice), iOK);
    EXPECT_EQ(errorPrice, "25.00");
    EXPECT_EQ(basePrice, "40.00");
    EXPECT_EQ(clinicianPrice, "95.00");

    // The server now answers with a status other than iOK, and the caller's strings must keep
    // their old contents.
    Server().SetBehaviour(ServerService::Report, "QueryPrices", {Misbehaviour::Status, iTimeout});
    errorPrice = basePrice = clinicianPrice = "kept";
    EXPECT_EQ(ReportQueryPrices(session, errorPrice, basePrice, clinicianPrice), iTimeout);
    EXPECT_EQ(errorPrice, "kept");
    EXPECT_EQ(clinicianPrice, "kept");
}

TEST_F(ReportClient, UploadSendsTheFileWholeWithItsCrc) {
    const std::string session = Login();
    // Sizes around the 32768-byte pieces the file is read in, and one that
    // leaves each base64 remainder.
    for (const int size : {1, 2, 3, 32767, 32768, 32769, 3 * 16384 + 1, 200000}) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) {
            // The pattern depends on the size, so an upload left over from the previous size could
            // not pass for this one. As 7 is odd, 256 bytes in a row run through all byte values,
            // zero and line ends included.
            bytes[i] = static_cast<char>((i * 7 + size) & 0xFF);
        }
        const std::string path = WriteFile("trace.gz", bytes);
        // \xE9 is a single byte that must arrive as the two UTF-8 bytes C3 A9. The & and < would
        // break the XML unless escaped, and an XML parser turns a bare carriage return with its
        // line feed into a line feed alone unless it is written as a character reference.
        const std::string description = "Patient r\xE9sum\xE9 & <notes>\r\nsecond line";
        // An ASSERT, because after a failed upload the newest record on the server would belong to
        // an earlier size and the checks below would mislead.
        ASSERT_EQ(ReportUploadFile(session, path, "T0042.TRC", description, "", kRequestId, true, true, "95.00"), iOK)
            << size;
        const auto uploads = Server().Uploads();
        ASSERT_FALSE(uploads.empty());
        // The server keeps the uploads of the earlier sizes too; the last one is this turn's.
        const auto& received = uploads.back();
        EXPECT_EQ(received.File, bytes) << size;
        // The server's own comparison of the received bytes with the CRC sent along; the next
        // check compares that CRC with one computed here.
        EXPECT_TRUE(received.crcMatched) << size;
        EXPECT_EQ(received.CRC, online::Crc32(bytes));
        EXPECT_EQ(received.Filename, "T0042.TRC");
        EXPECT_EQ(received.FileID, kRequestId);
        EXPECT_EQ(received.ReportCost, "95.00");
        EXPECT_EQ(received.Compressed, 1);
        EXPECT_EQ(received.ReportType, 1);
        // The call passes only the session identifier, so this shows that the server tied it to
        // the account that logged in.
        EXPECT_EQ(received.sessionAccount, "10001");
        // The description crossed as UTF-8 and keeps its carriage return.
        EXPECT_EQ(received.FileDescription, "Patient r\xC3\xA9sum\xC3\xA9 & <notes>\r\nsecond line");
    }
}

TEST_F(ReportClient, UploadOfAMissingFileMakesNoCall) {
    const std::string session = Login();
    CallError error;
    // The file is read before the server is called: the failure is a LocalError and the server
    // counts no UploadFile. The login before it did reach the server, which is why only that one
    // method is counted.
    EXPECT_EQ(ReportUploadFile(session, (Scratch() / "absent.gz").string(), "T1.TRC", "", "", kRequestId, true,
                               true, "1", &error),
              iError);
    EXPECT_EQ(error.outcome, CallOutcome::LocalError);
    EXPECT_EQ(Server().RequestCount("UploadFile"), 0);
}

TEST_F(ReportClient, AServerCrcErrorIsPassedOn) {
    const std::string session = Login();
    // The upload itself is sound; the status is forced, to show that the client returns the
    // server's verdict as it stands.
    Server().SetBehaviour(ServerService::Report, "UploadFile", {Misbehaviour::Status, iCRCError});
    EXPECT_EQ(ReportUploadFile(session, WriteFile("t.gz", "abc"), "T.TRC", "", "", kRequestId, true, true, "1"),
              iCRCError);
}

TEST_F(ReportClient, ReportsAreCountedDownloadedAndAcknowledged) {
    const std::string session = Login();
    // Two reports belong to the account that logs in, one stored compressed and one plain. The
    // third belongs to another account and must not be counted, hence the 2 below.
    const int compressedNumber = Server().AddReport("10001", kRequestId, kPdf, "Findings: normal", true);
    const int plainNumber = Server().AddReport("10001", "PLAIN-ID", kPdf + "plain", "Plain", false);
    Server().AddReport("20002", "OTHER", kPdf, "another practice", false);
    EXPECT_EQ(ReportQueryReports(session), 2);

    const ReportStruct report = ReportDownloadFile(session, kRequestId);
    ASSERT_EQ(report.Status, iOK);
    EXPECT_EQ(report.Filenumber, compressedNumber);
    EXPECT_EQ(report.FileID, kRequestId);
    EXPECT_EQ(report.FileDescription, "Findings: normal");
    EXPECT_EQ(ReadAll(report.Filename), kPdf); // decompressed in place

    // The file is private to the user, in a private folder, with a name of
    // the system's making.
    struct stat info{};
    ASSERT_EQ(stat(report.Filename.c_str(), &info), 0);
    // Only the permission bits are compared: the owner may read and write the file, and nobody
    // else has access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string folder = ReportDownloadFolder();
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // rfind with position 0 matches only at the very start, which makes it a test for a prefix.
    // The folder already ends in a separator, so the name's beginning can follow directly.
    EXPECT_EQ(report.Filename.rfind(folder + "RPT", 0), 0u);

    const ReportStruct plain = ReportDownloadFile(session, "PLAIN-ID");
    ASSERT_EQ(plain.Status, iOK);
    EXPECT_EQ(ReadAll(plain.Filename), kPdf + "plain");
    // Each download gets a file of its own, so a second report does not overwrite the first.
    EXPECT_NE(plain.Filename, report.Filename);

    // Reports are fetched by their request identifier but acknowledged by their number. An
    // acknowledged report is no longer counted, so 2 becomes 1.
    EXPECT_EQ(ReportAcknowledgeFile(session, compressedNumber), iOK);
    EXPECT_EQ(Server().Acknowledged(), std::vector<int>{compressedNumber});
    EXPECT_EQ(ReportQueryReports(session), 1);
    // A number that neither report has is answered with iNotFound.
    EXPECT_EQ(ReportAcknowledgeFile(session, plainNumber + 100), iNotFound);
}

TEST_F(ReportClient, AReportNotReadyIsNotFound) {
    const std::string session = Login();
    const ReportStruct report = ReportDownloadFile(session, "NO-SUCH-ID");
    EXPECT_EQ(report.Status, iNotFound);
    // Without a report there is no path, so callers have to look at Status before they use
    // Filename.
    EXPECT_TRUE(report.Filename.empty());
}

TEST_F(ReportClient, ARefusedSessionCountsNoReports) {
    Server().AddReport("10001", kRequestId, kPdf, "", false);
    // ReportQueryReports returns a count and no status: a refused session gives 0, the same as an
    // account without reports. The report added above makes sure that the 0 stems from the
    // refusal.
    EXPECT_EQ(ReportQueryReports("not-a-session"), 0);
    Login();
    Server().SetBehaviour(ServerService::Report, "QueryReports", {Misbehaviour::Status, iError});
    EXPECT_EQ(ReportQueryReports("S1-10001"), 0);
}

// Downloads the server spoils: a status, no file, and nothing left behind.
TEST_F(ReportClient, DamagedReportsLeaveNoFile) {
    struct Case {
        const char* name;
        Misbehaviour what;
        QByteArray pdf;
        int status;
        CallOutcome outcome;
    };
    // In the first three cases the answer arrives in good order and the damage is found only when
    // the file is checked or unpacked, so the outcome is Answered although the status is an error.
    // The oversized answer is refused as TooLarge instead. An empty file counts as an error even
    // from a server that behaves.
    const Case cases[] = {
        {"CRC mismatch", Misbehaviour::BadCrc, kPdf, iCRCError, CallOutcome::Answered},
        {"not gzip data", Misbehaviour::BadGzip, kPdf, iError, CallOutcome::Answered},
        {"empty file", Misbehaviour::None, QByteArray(), iError, CallOutcome::Answered},
        {"huge report", Misbehaviour::HugeReport, kPdf, iError, CallOutcome::TooLarge},
    };
    online::SetTimeouts({2000, 2000, 20000}); // the huge answer takes a while to make
    const std::string session = Login();
    for (const Case& c : cases) {
        Server().ClearBehaviours();
        // Each case gets its own identifier, because the reports of the earlier cases are still on
        // the server.
        const std::string id = std::string("ID-") + c.name;
        Server().AddReport("10001", id, c.pdf, "", false);
        Server().SetBehaviour(ServerService::Report, "DownloadFile", {c.what, 0});
        CallError error;
        const ReportStruct report = ReportDownloadFile(session, id, &error);
        EXPECT_EQ(report.Status, c.status) << c.name;
        EXPECT_EQ(error.outcome, c.outcome) << c.name;
        // The reason is filled in even when the outcome is Answered, so the text can be shown
        // whichever way the download failed.
        EXPECT_FALSE(error.text.empty()) << c.name;
        EXPECT_TRUE(report.Filename.empty()) << c.name;
        EXPECT_TRUE(DownloadedFiles().empty()) << c.name;
    }
}

// Every way a call can fail without an answer: iError, a reason, and for
// the address checks not a single request.
TEST_F(ReportClient, FailuresBecomeErrorsWithAReason) {
    struct Case {
        const char* name;
        std::function<void(ReportClient&)> arrange;
        CallOutcome outcome;
        // Whether the server counts a QueryPrices request; false where the call fails on the
        // address, the connection or the certificate.
        bool reachesServer;
    };
    const Case cases[] = {
        {"server down",
         [](ReportClient& t) {
             // Taken before the restart, after which BaseUrl() would name the new server.
             const QString url = t.Server().BaseUrl();
             t.Restart(ServerCertificate::Localhost); // a new port; the old one is closed
             onlinetest::SetServerUrls(url.toStdString(), url.toStdString());
         },
         CallOutcome::NoConnection, false},
        {"time-out",
         [](ReportClient& t) { t.Server().SetBehaviour(ServerService::Report, "QueryPrices", {Misbehaviour::Timeout}); },
         CallOutcome::TimedOut, true},
        {"HTTP error",
         [](ReportClient& t) { t.Server().SetBehaviour(ServerService::Report, "QueryPrices", {Misbehaviour::HttpError}); },
         CallOutcome::HttpError, true},
        {"malformed XML",
         [](ReportClient& t) { t.Server().SetBehaviour(ServerService::Report, "QueryPrices", {Misbehaviour::Malformed}); },
         CallOutcome::Malformed, true},
        {"SOAP fault",
         [](ReportClient& t) { t.Server().SetBehaviour(ServerService::Report, "QueryPrices", {Misbehaviour::Fault}); },
         CallOutcome::Fault, true},
        {"certificate for another host", [](ReportClient& t) { t.Restart(ServerCertificate::OtherHost); },
         CallOutcome::TlsError, false},
        {"untrusted authority", [](ReportClient& t) { t.Restart(ServerCertificate::UntrustedCa); },
         CallOutcome::TlsError, false},
        {"plain http address",
         [](ReportClient& t) {
             // The port is that of the running server and only the scheme differs, so the refusal
             // comes from the address check and not from a port where nobody listens.
             const std::string url = "http://localhost:" + std::to_string(t.Server().Port());
             onlinetest::SetServerUrls(url, url);
         },
         CallOutcome::NotConfigured, false},
        {"not configured", [](ReportClient&) { onlinetest::SetServerUrls("", ""); }, CallOutcome::NotConfigured,
         false},
    };
    for (const Case& c : cases) {
        // Each case changes the server, its certificate or the configured address. The restart
        // undoes the previous case's changes and gives a server without earlier requests.
        Restart(ServerCertificate::Localhost);
        c.arrange(*this);
        CallError error;
        std::string errorPrice = "kept", basePrice = "kept", clinicianPrice = "kept";
        // No login is needed for the made-up session: in these cases the call fails before the
        // server's verdict on a session could matter.
        EXPECT_EQ(ReportQueryPrices("S1-10001", errorPrice, basePrice, clinicianPrice, &error), iError) << c.name;
        EXPECT_EQ(error.outcome, c.outcome) << c.name << ": " << error.text;
        EXPECT_FALSE(error.text.empty()) << c.name;
        EXPECT_EQ(errorPrice, "kept") << c.name;
        // Server() is the one running after arrange. For "server down" that is the new server,
        // which must not have seen the call meant for the old address.
        EXPECT_EQ(Server().RequestCount("QueryPrices") > 0, c.reachesServer) << c.name;

        // These failures concern the address or the connection, so a login must meet the same one.
        // In the other cases only QueryPrices is spoilt and a login would still succeed.
        if (!c.reachesServer) {
            CallError loginError;
            const TSessionStruct session = ReportLogin("10001", "secret", &loginError);
            EXPECT_EQ(session.Status, iError) << c.name;
            EXPECT_EQ(loginError.outcome, c.outcome) << c.name;
        }
    }
}

TEST_F(ReportClient, AnExplicitHttpAddressIsRefused) {
    CallError error;
    // An http address passed in directly gives BadAddress, whereas the same kind of address in the
    // settings gives NotConfigured. No connection is tried, so the port does not matter.
    EXPECT_EQ(reportserver::GetIreportserver("http://localhost:1", &error), nullptr);
    EXPECT_EQ(error.outcome, CallOutcome::BadAddress);
    EXPECT_NE(reportserver::GetIreportserver(Server().BaseUrl().toStdString(), &error), nullptr);
}

TEST_F(ReportClient, ABareAddressGetsTheStandardPath) {
    // The base address has no path of its own; the client appends the one the report service is
    // expected under.
    auto server = reportserver::GetIreportserver(Server().BaseUrl().toStdString());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->Endpoint().path().toStdString(), "/reports/calyrareportserver.dll/soap/Ireportserver");
}

} // namespace
