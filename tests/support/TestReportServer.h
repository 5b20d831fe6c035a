#pragma once

// A report and usage server of the tests' own: HTTPS on 127.0.0.1 with a
// port chosen by the system, speaking both services' SOAP envelopes from an
// in-memory state, and serving static files for the update tests.
//
// Certificates come from the test authority made at build time
// (TestCaFile); a test trusts it with online::AddTrustedCaFile, the test
// copy of the program (calyra-online-testing) through the environment
// variable CALYRA_TEST_TRUSTED_CA_FILE. The
// server runs on a thread of its own, so synchronous client calls may be
// made from the test's thread. Every accessor is thread-safe.
//
// Operations are named as on the wire: "Login", "Logout", "UploadFile",
// "DownloadFile", "QueryReports", "AcknowledgeFile", "QueryPrices" of the
// report server, "SendMessageA" and "UploadFile" of the usage server, and
// "GET <path>" for a static file.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Which certificate the server shows.
enum class ServerCertificate {
    Localhost,   // "localhost" and 127.0.0.1, from the test authority
    OtherHost,   // "other.invalid" only, from the test authority
    UntrustedCa, // "localhost" and 127.0.0.1, from an authority nobody trusts
};

enum class ServerService { Report, Usage, Files };

// How the server treats one operation.
enum class Misbehaviour {
    None,        // answer from the state
    Timeout,     // read the request and never answer
    HttpError,   // HTTP 500 with a plain-text body
    Fault,       // HTTP 500 with a SOAP fault
    Malformed,   // HTTP 200 with XML that is cut short
    Status,      // answer the given status (report or usage iStatus value)
    BadCrc,      // DownloadFile: the report with a wrong CRC
    BadGzip,     // DownloadFile: marked compressed, not gzip data
    HugeReport,  // DownloadFile: a report larger than the client accepts
    // DownloadFile: the same, its length not announced (the answer ends
    // when the connection closes), so the client finds out as it reads.
    HugeReportUnannounced,
    // The usual answer, its length announced, one byte every 50 ms.
    Trickle,
    // The same, but the head (with the announced length) at once and only
    // the body a byte every 50 ms.
    TrickleBody,
    // Report server: read the head of the request (its SOAPAction names
    // the operation, which is counted then) and stop reading, so that a
    // large request stalls on its way; never answer.
    StallUpload,
};

struct Behaviour {
    Misbehaviour what = Misbehaviour::None;
    int status = 0; // for Status
    // For Trickle: blanks after the answer's envelope (announced with it),
    // so that a short answer trickles for as long as a test needs.
    int trailingBlanks = 0;
};

// A report request the server received.
struct ReceivedUpload {
    std::string sessionAccount; // account of the session that sent it
    std::string Filename, FileDescription, Name, FileID, ReportCost;
    int Compressed = 0;
    int ReportType = 0;
    std::uint32_t CRC = 0;
    QByteArray File;
    bool crcMatched = false;
};

struct ReceivedMessage {
    std::string Name, Password, Message, UserName; // UTF-8
};

struct ReceivedUsageUpload {
    std::string Name, Password, Username, Filename, Text, Attn; // UTF-8
    int Compressed = 0;
    std::uint32_t CRC = 0;
    QByteArray File;
    bool crcMatched = false;
};

class TestReportServer {
public:
    explicit TestReportServer(ServerCertificate certificate = ServerCertificate::Localhost);
    ~TestReportServer(); // stops the server
    TestReportServer(const TestReportServer&) = delete;
    TestReportServer& operator=(const TestReportServer&) = delete;

    // Starts listening on 127.0.0.1, port 0; false when it cannot.
    bool Start();
    std::uint16_t Port() const;
    // "https://localhost:<port>" (the host name the certificates name).
    QString BaseUrl() const;
    QString ReportServerUrl() const; // BaseUrl + the report server's path
    QString UsageServerUrl() const;  // BaseUrl + the usage server's path

    // The PEM file of the test authority that clients trust.
    static QString TestCaFile();

    // State of the report server.
    void AddAccount(const std::string& number, const std::string& password);
    void SetPrices(const std::string& errorPrice, const std::string& basePrice,
                   const std::string& clinicianPrice);
    // A report ready for `account`, answering request `fileId`; `compress`
    // sends it gzip-compressed. Returns its file number.
    int AddReport(const std::string& account, const std::string& fileId, const QByteArray& pdf,
                  const std::string& description, bool compress);
    // Every upload taken (a request sent again under its id included).
    std::vector<ReceivedUpload> Uploads() const;
    // The request ids billed, in order: an upload of an id already taken
    // is answered iOK and billed no more.
    std::vector<std::string> Billed() const;
    // The file numbers of the reports handed out by DownloadFile, once per
    // download.
    std::vector<int> Served() const;
    std::vector<int> Acknowledged() const;
    // Whether the session `sessionId` is open (logged in, not logged out).
    bool SessionOpen(const std::string& sessionId) const;

    // State of the usage server: the account it accepts.
    void SetUsageAccount(const std::string& name, const std::string& password);
    std::vector<ReceivedMessage> Messages() const;
    std::vector<ReceivedUsageUpload> UsageUploads() const;

    // A static file served at `path` ("/updates/manifest.json").
    void AddFile(const QString& path, const QByteArray& bytes);

    void SetBehaviour(ServerService service, const QString& operation, Behaviour behaviour);
    void ClearBehaviours();

    // Requests received per operation ("Login", "GET /x", usage operations
    // as "usage:SendMessageA"), and the last raw request body of one.
    int RequestCount(const QString& operation) const;
    QByteArray LastRequest(const QString& operation) const;
    // The last answer body the server sent to that operation.
    QByteArray LastAnswer(const QString& operation) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace testsupport
