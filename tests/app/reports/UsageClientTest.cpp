// The usage server's client: a text message and a streamed file upload,
// with the account the caller gives.

#include "app/reports/OnlineCrc.h"
#include "app/reports/UsageServer.h"
#include "tests/app/reports/OnlineTestSupport.h"

namespace {

using namespace usageserver;
using online::CallError;
using online::CallOutcome;
using testsupport::Misbehaviour;
using testsupport::ServerService;

class UsageClient : public onlinetest::OnlineTest {};

TEST_F(UsageClient, SendsAMessageWithTheCallersAccount) {
    Server().SetUsageAccount("practice-7", "typed-in");
    auto server = GetIUsageServer();
    ASSERT_NE(server, nullptr);
    iStatus status = iError;
    CallError error;
    // The u-umlaut goes in as the single byte FC and must reach the server as the UTF-8 bytes C3
    // BC. The line feed and the tab have to survive the XML unchanged.
    ASSERT_TRUE(server->SendMessageA({"practice-7", "typed-in", "Calyra usage by Dr. M\xFCller\nJAN 2026\t3", "Dr. M\xFCller"},
                                     status, error))
        << error.text;
    EXPECT_EQ(status, iOK);
    const auto messages = Server().Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Message, "Calyra usage by Dr. M\xC3\xBCller\nJAN 2026\t3");
    EXPECT_EQ(messages[0].UserName, "Dr. M\xC3\xBCller");
    // The operation keeps its trailing A, and the message record spells
    // its member "UserName".
    const QByteArray request = Server().LastRequest("usage:SendMessageA");
    EXPECT_TRUE(request.contains("<op:SendMessageA xmlns:op=\"urn:UsageServer-IUsageServer\">"));
    EXPECT_TRUE(request.contains("<UserName xsi:type=\"xsd:string\">"));

    // A wrong password does not make the call fail: it returns true because the server answered,
    // and the refusal is found only in the status.
    ASSERT_TRUE(server->SendMessageA({"practice-7", "wrong", "x", "y"}, status, error));
    EXPECT_EQ(status, iUnknown);
}

TEST_F(UsageClient, UploadsAFileStreamedWithItsCrc) {
    QByteArray bytes(100000, 'x');
    for (int i = 0; i < bytes.size(); ++i) {
        // The pattern repeats every 251 bytes, which fits no power-of-two block size, so a block
        // that is lost, doubled or swapped during streaming changes the content compared below.
        bytes[i] = static_cast<char>(i % 251);
    }
    TFileUploadStruct upload;
    upload.Name = "practice-7";
    upload.Password = "typed-in";
    upload.Username = "Dr. Smith";
    upload.Filename = "T0042.TRC";
    upload.FilePath = WriteFile("T0042.TRC", bytes);
    upload.Compressed = 1;
    std::int64_t size = 0;
    // The CRC is taken from the file on disk, the same file UploadFile is given by path, and the
    // call reports the size it read as well.
    ASSERT_TRUE(online::FileCrc32(upload.FilePath, upload.CRC, size));
    EXPECT_EQ(size, bytes.size());
    upload.Text = "\r\nSender's e-mail address: a@b.example";
    upload.Attn = "Support";
    auto server = GetIUsageServer();
    ASSERT_NE(server, nullptr);
    iStatus status = iError;
    CallError error;
    ASSERT_TRUE(server->UploadFile(upload, status, error)) << error.text;
    EXPECT_EQ(status, iOK);
    const auto uploads = Server().UsageUploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].File, bytes);
    EXPECT_TRUE(uploads[0].crcMatched);
    EXPECT_EQ(uploads[0].Username, "Dr. Smith");
    // An XML parser turns a plain CR LF into a single LF, so the leading carriage return arrives
    // only if the client escapes it.
    EXPECT_EQ(uploads[0].Text, "\r\nSender's e-mail address: a@b.example");
    EXPECT_EQ(uploads[0].Attn, "Support");
    // The upload record spells its member "Username".
    EXPECT_TRUE(Server().LastRequest("usage:UploadFile").contains("<Username xsi:type=\"xsd:string\">Dr. Smith</Username>"));

    // Flipping one bit makes the CRC wrong whatever its value was. The upload itself still
    // completes, so the call returns true and the mismatch comes back as the status.
    upload.CRC ^= 1;
    ASSERT_TRUE(server->UploadFile(upload, status, error));
    EXPECT_EQ(status, iCRCError);
}

TEST_F(UsageClient, AMissingFileMakesNoRequest) {
    TFileUploadStruct upload;
    upload.FilePath = (Scratch() / "absent").string();
    auto server = GetIUsageServer();
    ASSERT_NE(server, nullptr);
    iStatus status = iOK;
    CallError error;
    // The missing file is a local error, found before anything is sent: the server's request count
    // stays at 0.
    EXPECT_FALSE(server->UploadFile(upload, status, error));
    EXPECT_EQ(error.outcome, CallOutcome::LocalError);
    EXPECT_EQ(Server().RequestCount("usage:UploadFile"), 0);
}

TEST_F(UsageClient, FailuresComeBackAsErrors) {
    auto server = GetIUsageServer();
    ASSERT_NE(server, nullptr);
    const std::pair<Misbehaviour, CallOutcome> cases[] = {
        {Misbehaviour::Timeout, CallOutcome::TimedOut},
        {Misbehaviour::Fault, CallOutcome::Fault},
        {Misbehaviour::HttpError, CallOutcome::HttpError},
        {Misbehaviour::Malformed, CallOutcome::Malformed},
    };
    for (const auto& [what, outcome] : cases) {
        // The misbehaviour is set anew for each case, just before the call it is meant for. In
        // contrast to a refused account, these cases make the call return false, with the outcome
        // telling them apart.
        Server().SetBehaviour(ServerService::Usage, "SendMessageA", {what});
        iStatus status = iOK;
        CallError error;
        EXPECT_FALSE(server->SendMessageA({"a", "b", "c", "d"}, status, error));
        EXPECT_EQ(error.outcome, outcome) << error.text;
    }
}

TEST_F(UsageClient, NotConfiguredTouchesNoNetwork) {
    onlinetest::SetServerUrls("", "");
    CallError error;
    // The failure already shows when the client is asked for, not at the first call, so a caller
    // has to test the pointer before using it.
    EXPECT_EQ(GetIUsageServer({}, &error), nullptr);
    EXPECT_EQ(error.outcome, CallOutcome::NotConfigured);
    EXPECT_FALSE(error.text.empty());
}

} // namespace
