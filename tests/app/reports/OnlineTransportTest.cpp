// The HTTPS transport's downloads, the streaming request body and the
// servers' addresses from the settings.

#include "app/reports/Base64FileBody.h"
#include "app/reports/OnlineEndpoints.h"
#include "app/reports/ReportServer.h"
#include "tests/app/reports/OnlineTestSupport.h"

#include <QBuffer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using online::CallError;
using online::CallOutcome;
using testsupport::Misbehaviour;
using testsupport::ServerService;

class HttpsDownload : public onlinetest::OnlineTest {
protected:
    QUrl FileUrl(const QString& path) { return QUrl(Server().BaseUrl() + path); }

    // Asks for a file the server has where the download must fail: nothing
    // arrives; what went wrong.
    CallError RefusedDownload() {
        Server().AddFile("/f", "x");
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        CallError error;
        EXPECT_FALSE(online::HttpsGet(FileUrl("/f"), sink, {}, nullptr, 100, error));
        EXPECT_TRUE(sink.data().isEmpty());
        return error;
    }

    // Sends the file at `path` as a report request to a server that
    // behaves as `behaviour` with it: the upload ends as one the server did
    // not answer in time. What the call said.
    CallError UploadThatTimesOut(const std::string& path, Misbehaviour behaviour) {
        const std::string session = ReportLogin("10001", "secret").SessionID;
        Server().SetBehaviour(ServerService::Report, "UploadFile", {behaviour});
        CallError error;
        EXPECT_EQ(ReportUploadFile(session, path, "T7.TRC", "", "", "6F9619FF-8B86-D011-B42D-00C04FC964FF", true,
                                   true, "95.00", &error),
                  reportserver::iError);
        EXPECT_EQ(error.outcome, CallOutcome::TimedOut) << error.text;
        EXPECT_EQ(error.text, "The server localhost did not answer in time.");
        return error;
    }
};

TEST_F(HttpsDownload, FetchesAFileWithProgress) {
    const QByteArray package(300000, 'p');
    Server().AddFile("/updates/package.deb", package);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    std::int64_t lastReceived = 0, lastTotal = 0;
    CallError error;
    ASSERT_TRUE(online::HttpsGet(FileUrl("/updates/package.deb"), sink,
                                 [&](std::int64_t received, std::int64_t total) {
                                     EXPECT_GE(received, lastReceived);
                                     lastReceived = received;
                                     lastTotal = total;
                                 },
                                 nullptr, 1 << 20, error))
        << error.text;
    EXPECT_EQ(sink.data(), package);
    EXPECT_EQ(lastReceived, package.size());
    EXPECT_EQ(lastTotal, package.size());
}

TEST_F(HttpsDownload, RefusesWhatItShouldNotTake) {
    Server().AddFile("/big", QByteArray(5000, 'b'));
    Server().AddFile("/slow", "x");
    Server().SetBehaviour(ServerService::Files, "GET /slow", {Misbehaviour::Timeout});
    std::atomic<bool> cancelled{true};
    struct Case {
        const char* name;
        QUrl url;
        std::int64_t max;
        const std::atomic<bool>* cancel;
        CallOutcome outcome;
    };
    const Case cases[] = {
        {"missing file", FileUrl("/none"), 1 << 20, nullptr, CallOutcome::HttpError},
        {"too large", FileUrl("/big"), 1000, nullptr, CallOutcome::TooLarge},
        {"silent server", FileUrl("/slow"), 1000, nullptr, CallOutcome::TimedOut},
        {"cancelled", FileUrl("/big"), 1 << 20, &cancelled, CallOutcome::Cancelled},
        {"plain http", QUrl("http://localhost:" + QString::number(Server().Port()) + "/big"), 1 << 20, nullptr,
         CallOutcome::BadAddress},
        {"no address", QUrl(), 1 << 20, nullptr, CallOutcome::NotConfigured},
    };
    for (const Case& c : cases) {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        CallError error;
        EXPECT_FALSE(online::HttpsGet(c.url, sink, {}, c.cancel, c.max, error)) << c.name;
        EXPECT_EQ(error.outcome, c.outcome) << c.name << ": " << error.text;
        EXPECT_FALSE(error.text.empty()) << c.name;
    }
}

TEST_F(HttpsDownload, ChecksTheCertificateOfEveryServer) {
    for (const auto certificate : {testsupport::ServerCertificate::OtherHost, testsupport::ServerCertificate::UntrustedCa}) {
        Restart(certificate);
        const CallError error = RefusedDownload();
        EXPECT_EQ(error.outcome, CallOutcome::TlsError) << error.text;
    }
}

TEST_F(HttpsDownload, TheTestAuthorityIsTrustedOnlyWhenAdded) {
    online::ClearTrustedCaCertificates();
    EXPECT_EQ(RefusedDownload().outcome, CallOutcome::TlsError);
}

// A program that is told through its environment to trust an authority
// does not: only the program itself adds authorities.
TEST_F(HttpsDownload, TheEnvironmentAddsNoAuthority) {
    calytest::EnvironmentScope trust("CALYRA_TRUSTED_CA_FILE",
                                     testsupport::TestReportServer::TestCaFile().toStdString());
    online::ClearTrustedCaCertificates();
    const CallError error = RefusedDownload();
    EXPECT_EQ(error.outcome, CallOutcome::TlsError) << error.text;
    CallError soapError;
    EXPECT_EQ(ReportLogin("10001", "secret", &soapError).Status, reportserver::iError);
    EXPECT_EQ(soapError.outcome, CallOutcome::TlsError) << soapError.text;
}

// A server that sends a byte every 50 ms is never silent for long, so only
// the whole-call deadline ends the call: a download and a SOAP call.
TEST_F(HttpsDownload, ATricklingServerMeetsTheWholeCallDeadline) {
    online::TransportTimeouts timeouts;
    timeouts.connectMs = 2000;
    timeouts.sendMs = 2000;
    timeouts.receiveMs = 800;
    timeouts.callMs = 1000;
    online::SetTimeouts(timeouts);
    // 2,000 bytes at 20 a second would take 100 s.
    Server().AddFile("/trickle", QByteArray(2000, 't'));
    Server().SetBehaviour(ServerService::Files, "GET /trickle", {Misbehaviour::Trickle});
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    CallError error;
    EXPECT_FALSE(online::HttpsGet(FileUrl("/trickle"), sink, {}, nullptr, 1 << 20, error));
    EXPECT_EQ(error.outcome, CallOutcome::TimedOut) << error.text;

    Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Trickle});
    CallError soapError;
    EXPECT_EQ(ReportLogin("10001", "secret", &soapError).Status, reportserver::iError);
    EXPECT_EQ(soapError.outcome, CallOutcome::TimedOut) << soapError.text;
    EXPECT_EQ(Server().RequestCount("Login"), 1);
}

// A server that announces a long answer at once and then trickles it gains
// no time by the announcement: the deadline grows only with the bytes that
// arrive. (Should the call still run when 400 bytes have come, some 20 s of
// trickling, the test gives up on it by cancelling.)
TEST_F(HttpsDownload, ATricklingServerGainsNoTimeByTheLengthItAnnounces) {
    online::TransportTimeouts timeouts;
    timeouts.connectMs = 2000;
    timeouts.sendMs = 2000;
    timeouts.receiveMs = 800;
    timeouts.callMs = 1000;
    online::SetTimeouts(timeouts);
    Server().AddFile("/announced", QByteArray(1 << 20, 'a'));
    Server().SetBehaviour(ServerService::Files, "GET /announced", {Misbehaviour::TrickleBody});
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    std::atomic<bool> giveUp{false};
    std::int64_t announced = 0;
    CallError error;
    EXPECT_FALSE(online::HttpsGet(FileUrl("/announced"), sink,
                                  [&](std::int64_t received, std::int64_t total) {
                                      announced = total;
                                      giveUp = giveUp || received >= 400;
                                  },
                                  &giveUp, 2 << 20, error));
    EXPECT_EQ(error.outcome, CallOutcome::TimedOut) << error.text;
    EXPECT_LT(sink.data().size(), 400);
    EXPECT_EQ(announced, 1 << 20) << "the length was announced and the body had begun";
}

// While the request goes out, each 4 KiB sent buys a second to send more;
// once it is out, the bytes sent count only for the time their sending
// took, and the answer's wait grows with the answer's own bytes alone.
TEST(TransportDeadline, GrowsWithTheBytesToMove) {
    const online::TransportTimeouts timeouts;
    const std::int64_t tenMiB = std::int64_t{10} << 20;
    struct Case {
        const char* name;
        std::int64_t sent, received, sendEndMs, deadline;
    };
    const Case cases[] = {
        {"nothing moved yet", 0, 0, -1, 45000},
        {"sending", 4096, 0, -1, 46000},
        {"10 MiB going out", tenMiB, 0, -1, 45000 + 2560000},
        {"a small request out, its answer arriving", 4096, 8192, 20000, 48000},
        {"10 MiB sent in 2 s, answer awaited", tenMiB, 0, 2000, 47000},
        {"10 MiB sent in 2 s, 4 KiB of answer in", tenMiB, 4096, 2000, 48000},
        {"the answer began at once", tenMiB, 0, 0, 45000},
        {"a GET (nothing sent)", 0, std::int64_t{64} << 20, 10, 45000 + 16384000},
        {"counts below zero count as none", -1, -1, -1, 45000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(online::CallDeadlineMs(timeouts, c.sent, c.received, c.sendEndMs), c.deadline) << c.name;
    }
}

// A large upload that went out fast buys no time to wait for the answer: a
// server that takes 3 MiB (some 13 minutes of earned time at 4 KiB a
// second) and then trickles its short answer (half a minute at 20 bytes a
// second) meets the one-second deadline of the answer, and the user is
// told the server did not answer, with the request known to have arrived.
TEST_F(HttpsDownload, AnUploadBuysNoTimeToWaitForTheAnswer) {
    online::TransportTimeouts timeouts = online::CurrentTimeouts();
    timeouts.callMs = 1000;
    timeouts.receiveMs = 20000; // a byte every 50 ms never lets it pass
    online::SetTimeouts(timeouts);
    QByteArray recording(3 << 20, '\0');
    for (qsizetype i = 0; i < recording.size(); ++i) {
        recording[i] = static_cast<char>((i * 131) ^ (i >> 9));
    }
    EXPECT_TRUE(UploadThatTimesOut(WriteFile("large.gz", recording), Misbehaviour::Trickle).requestSent);
    ASSERT_EQ(Server().Uploads().size(), 1u);
    EXPECT_EQ(Server().Uploads()[0].File, recording);
}

// A server that stops reading in the middle of an upload ends the call
// too: the pause while sending passes.
TEST_F(HttpsDownload, AStalledUploadEnds) {
    const std::string path = WriteFile("stalled.gz", QByteArray(32 << 20, 's'));
    EXPECT_FALSE(UploadThatTimesOut(path, Misbehaviour::StallUpload).requestSent) << "only its head went out";
    EXPECT_EQ(Server().RequestCount("UploadFile"), 1);
    EXPECT_TRUE(Server().Uploads().empty());
}

// A call made under a cancel scope ends when the scope's flag is set from
// another thread, though the call itself was given no flag; outside the
// scope the flag counts no more.
TEST_F(HttpsDownload, ACancelScopeEndsTheCallUnderWay) {
    online::TransportTimeouts timeouts;
    timeouts.receiveMs = 60000;
    online::SetTimeouts(timeouts);
    Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Timeout});
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        while (Server().RequestCount("Login") == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        cancel = true;
    });
    CallError error;
    {
        const online::CancelScope scope(&cancel);
        EXPECT_EQ(online::CancelScope::Current(), &cancel);
        EXPECT_EQ(ReportLogin("10001", "secret", &error).Status, reportserver::iError);
    }
    canceller.join();
    EXPECT_EQ(error.outcome, CallOutcome::Cancelled) << error.text;
    EXPECT_EQ(online::CancelScope::Current(), nullptr);
    Server().ClearBehaviours();
    EXPECT_EQ(ReportLogin("10001", "secret", &error).Status, reportserver::iOK) << error.text;
}

// The body yields head, the base64 of the file and tail, whatever the
// file's size and however it is read.
TEST(Base64FileBody, StreamsTheFileAsBase64) {
    onlinetest::EnsureApplication();
    calytest::ScratchFolder scratch;
    for (const int size : {0, 1, 2, 3, 4, 49151, 49152, 49153, 200001}) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>((i * 31) >> 3);
        }
        const QString path = QString::fromStdString((scratch.Path() / "f").string());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        online::Base64FileBody body("<head>", path, "</tail>");
        ASSERT_TRUE(body.open(QIODevice::ReadOnly));
        const QByteArray expected = "<head>" + bytes.toBase64() + "</tail>";
        EXPECT_EQ(body.size(), expected.size()) << size;
        QByteArray read;
        char piece[1000];
        qint64 n = 0;
        while ((n = body.read(piece, 1 + (read.size() % 997))) > 0) {
            read.append(piece, n);
        }
        EXPECT_EQ(read, expected) << size;
        // Reading again after a seek (a resent request) gives the same bytes.
        ASSERT_TRUE(body.seek(0));
        EXPECT_EQ(body.readAll(), expected) << size;
    }
    online::Base64FileBody missing("a", "/nonexistent/file", "b");
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
}

TEST(OnlineEndpoints, OnlyHttpsAddressesAreUsed) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"   ", ""},
        {"http://reports.example", ""},
        {"ftp://reports.example", ""},
        {"reports.example", ""},
        {"https://", ""},
        {"https://user:pw@reports.example", ""},
        {"https://reports.example", "https://reports.example/reports/calyrareportserver.dll/soap/Ireportserver"},
        {"https://reports.example:8443/", "https://reports.example:8443/reports/calyrareportserver.dll/soap/Ireportserver"},
        {"https://reports.example/custom/soap", "https://reports.example/custom/soap"},
    };
    for (const auto& [setting, expected] : cases) {
        const QUrl url = online::EndpointFromSetting(setting, online::kReportServerPath);
        EXPECT_EQ(url.toString().toStdString(), expected) << setting;
    }
}

} // namespace
