// Every operation of both services on the wire, byte for byte: the request
// as the client writes it and the answer as the tests' server writes it.

#include "app/reports/ReportServer.h"
#include "app/reports/UsageServer.h"
#include "tests/app/reports/OnlineTestSupport.h"

namespace {

using testsupport::ServerService;

class SoapGolden : public onlinetest::OnlineTest {
protected:
    // The operation names the golden files and the key names the server's record. They differ for
    // the usage server, whose UploadFile is kept as UsageUploadFile so that it does not share
    // files with the report server's. Only the last exchange under a key is compared, so the check
    // follows its call directly.
    void Check(const char* operation, const char* key) {
        onlinetest::ExpectGolden(std::string(operation) + ".request.xml", Server().LastRequest(key));
        onlinetest::ExpectGolden(std::string(operation) + ".answer.xml", Server().LastAnswer(key));
    }
};

TEST_F(SoapGolden, ReportServerOperations) {
    Server().AddReport("10001", "6F9619FF-8B86-D011-B42D-00C04FC964FF", "%PDF-1.4\n%%EOF\n", "Findings", false);
    const auto session = ReportLogin("10001", "secret");
    // The session number is predictable and is handed to the calls below; a random one would
    // change their bytes on each run.
    ASSERT_EQ(session.SessionID, "S1-10001");
    Check("Login", "Login");

    std::string e, b, c;
    ReportQueryPrices(session.SessionID, e, b, c);
    Check("QueryPrices", "QueryPrices");

    // The text holds angle brackets, an ampersand and quotes, so the golden file also fixes how
    // they are escaped.
    ReportUploadFile(session.SessionID, WriteFile("T0042.gz", "abc"), "T0042.TRC", "Request <1> & \"more\"", "",
                     "6F9619FF-8B86-D011-B42D-00C04FC964FF", true, true, "95.00");
    Check("UploadFile", "UploadFile");

    ReportQueryReports(session.SessionID);
    Check("QueryReports", "QueryReports");

    const ReportStruct report = ReportDownloadFile(session.SessionID, "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    // The download leaves a file on disk, which is removed here; only the file number is needed
    // afterwards.
    std::remove(report.Filename.c_str());
    Check("DownloadFile", "DownloadFile");

    ReportAcknowledgeFile(session.SessionID, report.Filenumber);
    Check("AcknowledgeFile", "AcknowledgeFile");

    ReportLogout(session.SessionID);
    Check("Logout", "Logout");
}

TEST_F(SoapGolden, UsageServerOperations) {
    auto server = usageserver::GetIUsageServer();
    ASSERT_NE(server, nullptr);
    usageserver::iStatus status = usageserver::iError;
    online::CallError error;
    server->SendMessageA({"practice-7", "typed-in", "Calyra usage\nJAN 2026\t1 recordings on 1 patients\n", "Dr. Smith"},
                         status, error);
    Check("SendMessageA", "usage:SendMessageA");

    usageserver::TFileUploadStruct upload;
    upload.Name = "practice-7";
    upload.Password = "typed-in";
    upload.Username = "Dr. Smith";
    upload.Filename = "T0042.TRC";
    upload.FilePath = WriteFile("T0042.TRC", "abc");
    upload.Compressed = 0;
    upload.CRC = 0x352441C2u;
    // The line break at the start puts a carriage return on the wire, so its written form is
    // compared too.
    upload.Text = "\r\nSender's e-mail address: a@b.example";
    upload.Attn = "Support";
    server->UploadFile(upload, status, error);
    Check("UsageUploadFile", "usage:UploadFile");
}

} // namespace
