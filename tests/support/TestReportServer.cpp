/*
 * Runs an HTTPS server on a thread of its own that plays the report and usage servers for tests,
 * on a free local port. A listener gives each incoming socket a connection object, which gathers
 * one request, dispatches it by path and operation, works on shared state and closes after the
 * answer. The test's thread fills and reads that same state through the public methods, so both
 * sides take its mutex. Behaviours set per operation bend the answers: some replace them, some
 * alter a status or a file, some change how the bytes go out. Start must have returned true before
 * the URLs are of use, and the destructor takes the objects down on the thread they live on.
 */
#include "tests/support/TestReportServer.h"

#include "app/reports/OnlineCrc.h"
#include "app/reports/OnlineEndpoints.h"
#include "app/reports/SoapEnvelope.h"

#include <QFile>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <zlib.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <unistd.h>

namespace testsupport {
namespace {

using soap::Value;

// 512 MiB. ParseHead refuses a larger Content-Length before the body is gathered, and Handle gives
// the envelope reader the same limit, so a request that passes the first check is not refused for
// its size by the second.
constexpr qint64 kMaxRequestBytes = qint64{512} << 20;

QString PkiFile(const char* name) {
    return QStringLiteral(CALYRA_TEST_PKI_DIR "/") + QLatin1String(name);
}

// Window bits of 31 are 15, the largest window, plus 16, which makes zlib write a gzip header and
// trailer instead of its own. The buffer is sized from deflateBound, so one deflate call with
// Z_FINISH can complete the stream; total_out then cuts the buffer to the bytes written.
QByteArray Gzip(const QByteArray& bytes) {
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))) + 32,
                   Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// The readers from here on take a null record as one without members, so the operations below can
// read a missing request part without testing for it; the result is then empty text, zero or no
// bytes.
std::string MemberText(const Value* record, const char* name) {
    QString text;
    if (record != nullptr) {
        soap::ReadText(record->Member(QLatin1String(name)), text);
    }
    return Utf8(text);
}

int MemberInt(const Value* record, const char* name) {
    std::int32_t value = 0;
    if (record != nullptr) {
        soap::ReadInt(record->Member(QLatin1String(name)), value);
    }
    return value;
}

std::uint32_t MemberUnsigned(const Value* record, const char* name) {
    std::uint32_t value = 0;
    if (record != nullptr) {
        soap::ReadUnsignedInt(record->Member(QLatin1String(name)), value);
    }
    return value;
}

QByteArray MemberBytes(const Value* record, const char* name) {
    QByteArray bytes;
    if (record != nullptr) {
        soap::ReadBytes(record->Member(QLatin1String(name)), bytes);
    }
    return bytes;
}

// Indexed by the status numbers the operations use. The two lists part at index 3: a CRC error is
// 4 for the report server but 3 for the usage server, and 4 means iUnknown there.
const char* const kReportStatus[] = {"iOK", "iTimeout", "iError", "iNotFound", "iCRCError", "iUnknown"};
const char* const kUsageStatus[] = {"iOK", "iTimeout", "iError", "iCRCError", "iUnknown"};

// A report waiting for an account. AddReport fills it by position, so the order of the fields
// matters. Once acknowledged it stays in the list, but QueryReports no longer counts it and
// Download no longer finds it.
struct StoredReport {
    std::string account;
    std::string fileId;
    std::string description;
    QByteArray pdf;
    bool compress = false;
    int number = 0;
    bool acknowledged = false;
};

// What Reply is to send. The whole body is body, then fillerBytes of generated text, then
// afterFiller; an ordinary answer has only the first. The constructor sets everything but
// announceLength, which a caller changes afterwards.
struct HttpResponse {
    HttpResponse(bool answer_, int status_, QByteArray contentType_, QByteArray body_, qint64 fillerBytes_ = 0,
                 QByteArray afterFiller_ = {})
        : answer(answer_), status(status_), contentType(std::move(contentType_)), body(std::move(body_)),
          fillerBytes(fillerBytes_), afterFiller(std::move(afterFiller_)) {}

    bool answer = true; // false: never answer
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
    // A long run of base64 text made while it is sent, then the rest of
    // the body (the huge report, without holding it in memory).
    qint64 fillerBytes = 0;
    QByteArray afterFiller;
    bool announceLength = true; // send Content-Length
};

} // namespace

// The server's state, shared by the server thread and the test's thread.
struct State {
    // Guards every other member. It is not recursive, so a method that locks it must not call
    // another one that does, such as BehaviourOf, Record or SessionAccount.
    mutable std::mutex mutex;
    std::map<std::string, std::string> accounts;
    std::map<std::string, std::string> sessions; // id -> account
    std::set<std::string> closedSessions;
    std::string errorPrice = "0.00", basePrice = "0.00", clinicianPrice = "0.00";
    std::vector<StoredReport> reports;
    // Starts at 1, so a file number of 0, which MemberInt gives for a missing record, matches no
    // report.
    int nextFileNumber = 1;
    int nextSession = 1;
    std::vector<ReceivedUpload> uploads;
    std::vector<std::string> billed; // request ids, each once
    std::vector<int> served;         // file numbers of reports handed out
    std::vector<int> acknowledged;
    bool usageAccountSet = false;
    std::string usageName, usagePassword;
    std::vector<ReceivedMessage> messages;
    std::vector<ReceivedUsageUpload> usageUploads;
    std::map<QString, QByteArray> files;
    // Keyed by service and operation, because both services have an UploadFile that a test may
    // want to disturb separately.
    std::map<std::pair<int, QString>, Behaviour> behaviours;
    // This map and the next two share their keys: the bare operation for the report server,
    // "usage:" and the operation for the usage server, "GET " and the path for files.
    std::map<QString, int> counts;
    std::map<QString, QByteArray> lastRequests;
    std::map<QString, QByteArray> lastAnswers;
    // Connections whose request stalled: their descriptors, which nobody
    // reads, until the server ends.
    std::vector<int> stalled;

    State() = default;
    // Not copyable, since the destructor closes the stalled descriptors and a copy would close
    // them a second time.
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        for (const int descriptor : stalled) {
            ::close(descriptor);
        }
    }
};

namespace {

// One connection: reads one HTTP request and answers it.
class Connection : public QObject {
public:
    // The socket becomes a child, so deleting the connection deletes it too. The connection
    // removes itself when the socket disconnects, and also on an error that leaves it unconnected;
    // an error on a socket still connected changes nothing here.
    Connection(QSslSocket* socket, State& state) : socket_(socket), state_(state) {
        socket_->setParent(this);
        QObject::connect(socket_, &QSslSocket::readyRead, this, [this] { OnData(); });
        QObject::connect(socket_, &QSslSocket::disconnected, this, [this] { deleteLater(); });
        QObject::connect(socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (socket_->state() != QAbstractSocket::ConnectedState) {
                deleteLater();
            }
        });
    }

private:
    // Called whenever bytes arrive, in pieces of any size. It collects them until the blank line
    // that ends the head, parses the head once, then waits for contentLength_ bytes of body. A
    // request without Content-Length, such as a GET, counts as complete as soon as its head is.
    void OnData() {
        if (stalled_) {
            return; // the bytes stay unread
        }
        // The request has been answered or refused. Later bytes are read and dropped, so they do
        // not pile up in the socket.
        if (done_) {
            socket_->readAll();
            return;
        }
        buffer_ += socket_->readAll();
        if (bodyStart_ < 0) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0) {
                // The limit concerns a head whose end has not come yet; a large body is not
                // measured here. Reply sets done_, so a refused request is not looked at again.
                if (buffer_.size() > 65536) {
                    Reply({true, 400, "text/plain", "bad request"});
                }
                return;
            }
            if (!ParseHead(buffer_.left(end))) {
                Reply({true, 400, "text/plain", "bad request"});
                return;
            }
            // Skips the four bytes of the blank line: a head that ends at 120 puts the body at
            // 124. A value of 0 or more also marks the head as parsed.
            bodyStart_ = end + 4;
            // Has to be decided before the body is awaited, because a stalled upload must stop
            // while the client is still sending.
            if (StallsRequest()) {
                return;
            }
        }
        if (buffer_.size() - bodyStart_ < contentLength_) {
            return;
        }
        // Handle gets exactly the announced length; whatever follows it is dropped with the
        // buffer, since a connection serves one request.
        done_ = true;
        Reply(Handle(buffer_.mid(bodyStart_, contentLength_)));
        buffer_.clear();
    }

    // Takes the head without its closing blank line. Lines are split at the line feed and trimmed,
    // which also removes the carriage return. The request line must have three words, of which the
    // third, the HTTP version, is not looked at. Returns false for a malformed request line or
    // length, which OnData answers with 400.
    bool ParseHead(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        if (request.size() != 3) {
            return false;
        }
        method_ = request[0];
        path_ = QString::fromUtf8(request[1]);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines with no colon, or with nothing before it, are passed over rather than refused.
            if (colon <= 0) {
                continue;
            }
            // Header names are compared in lower case, as HTTP gives their case no meaning. If a
            // header is repeated, the last one counts.
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                contentLength_ = value.toLongLong(&ok);
                if (!ok || contentLength_ < 0 || contentLength_ > kMaxRequestBytes) {
                    return false;
                }
            } else if (name == "soapaction") {
                // Kept with its quotation marks, because StallsRequest and Handle compare it with
                // a quoted text.
                soapAction_ = value;
            }
        }
        return true;
    }

    // A report server request whose operation (from its SOAPAction) is to
    // stall: it is counted, and nothing more is read from the connection
    // nor answered. The connection is kept open under a copy of its
    // descriptor that nobody reads, so that the client's bytes fill the
    // system's buffers and its sending stops.
    bool StallsRequest() {
        // The body has not been read at this point, so the path and the SOAPAction header are all
        // there is to tell the operation by.
        if (path_ != QLatin1String(online::kReportServerPath)) {
            return false;
        }
        const QByteArray prefix = '"' + soap::ReportServerService().SoapAction(QString());
        if (!soapAction_.startsWith(prefix) || !soapAction_.endsWith('"')) {
            return false;
        }
        // The text between the prefix and the closing quotation mark; the 1 taken off is that
        // mark.
        const QString operation =
            QString::fromUtf8(soapAction_.mid(prefix.size(), soapAction_.size() - prefix.size() - 1));
        if (BehaviourOf(ServerService::Report, operation).what != Misbehaviour::StallUpload) {
            return false;
        }
        // Counted with an empty body. Reply is not called for this request, so LastAnswer keeps
        // whatever it held for the operation.
        Record(operation, {});
        done_ = true;
        stalled_ = true;
        // The copy has to be made before abort() closes the socket's own descriptor; with it the
        // connection outlives both the socket and this object. State's destructor closes it.
        const int descriptor = ::dup(static_cast<int>(socket_->socketDescriptor()));
        if (descriptor >= 0) {
            std::lock_guard<std::mutex> lock(state_.mutex);
            state_.stalled.push_back(descriptor);
        }
        socket_->abort();
        return true;
    }

    // Returns a copy, so the caller can go on without the lock while a test changes the
    // behaviours. An operation nobody has set gets a default Behaviour. The mutex must be free
    // when this is called.
    Behaviour BehaviourOf(ServerService service, const QString& operation) {
        std::lock_guard<std::mutex> lock(state_.mutex);
        const auto it = state_.behaviours.find({static_cast<int>(service), operation});
        return it == state_.behaviours.end() ? Behaviour{} : it->second;
    }

    // Counts the request, keeps its body as the latest one and remembers the key, under which
    // Reply then files the answer. The mutex must be free when this is called.
    void Record(const QString& key, const QByteArray& body) {
        std::lock_guard<std::mutex> lock(state_.mutex);
        ++state_.counts[key];
        state_.lastRequests[key] = body;
        key_ = key;
    }

    // Turns one complete request into a response. The request is recorded first, then the
    // behaviour set for it is looked up; one that replaces the answer returns before the stored
    // state is used or changed. So a request meant to time out is counted, yet stores no upload
    // and opens no session.
    HttpResponse Handle(const QByteArray& body) {
        if (method_ == "GET") {
            const QString key = QStringLiteral("GET ") + path_;
            Record(key, {});
            // For files the behaviour is looked up under the whole key, "GET " and the path, not
            // under the path alone.
            const Behaviour behaviour = BehaviourOf(ServerService::Files, key);
            // Kept for Reply, which has only the response to go by and must know whether to send
            // it slowly.
            trickle_ = behaviour.what;
            trailingBlanks_ = behaviour.trailingBlanks;
            if (auto special = Misbehave(behaviour)) {
                return *special;
            }
            std::lock_guard<std::mutex> lock(state_.mutex);
            const auto it = state_.files.find(path_);
            if (it == state_.files.end()) {
                return {true, 404, "text/plain", "not found"};
            }
            return {true, 200, "application/octet-stream", it->second};
        }
        if (method_ != "POST") {
            return {true, 405, "text/plain", "method not allowed"};
        }
        const bool report = path_ == QLatin1String(online::kReportServerPath);
        const bool usage = path_ == QLatin1String(online::kUsageServerPath);
        if (!report && !usage) {
            return {true, 404, "text/plain", "not found"};
        }
        const soap::Service service = report ? soap::ReportServerService() : soap::UsageServerService();
        soap::Envelope request;
        std::string problem;
        soap::ReadLimits limits;
        limits.maxBytes = kMaxRequestBytes;
        // A request that cannot be read has no operation to record it under, so it appears neither
        // in the counts nor among the latest requests and answers.
        if (!soap::ReadEnvelope(body, limits, request, problem) || request.isFault) {
            return Fault(QStringLiteral("soap:Client"), QString::fromStdString("Unreadable request: " + problem));
        }
        const QString key = (usage ? QStringLiteral("usage:") : QString()) + request.operation;
        // Recorded before the namespace and SOAPAction are checked, so a request refused for
        // either can still be counted and read by the test.
        Record(key, body);
        if (request.operationNamespace != service.operationNamespace) {
            return Fault(QStringLiteral("soap:Client"), QStringLiteral("Unknown namespace"));
        }
        // The header must be the service's action for the very operation found in the body, in
        // quotation marks; a correct body under another action gets a fault.
        if (soapAction_ != '"' + service.SoapAction(request.operation) + '"') {
            return Fault(QStringLiteral("soap:Client"), QStringLiteral("Wrong SOAPAction"));
        }
        const ServerService which = usage ? ServerService::Usage : ServerService::Report;
        const Behaviour behaviour = BehaviourOf(which, request.operation);
        trickle_ = behaviour.what;
        trailingBlanks_ = behaviour.trailingBlanks;
        if (auto special = Misbehave(behaviour)) {
            return *special;
        }
        soap::Message answer;
        answer.operation = request.operation + QLatin1String("Response");
        Value result;
        // Both handlers return false only for an operation they do not know. Refusals such as a
        // wrong password are ordinary results with a status, sent with HTTP 200.
        const bool known = usage ? Usage(request, behaviour, result) : Report(request, behaviour, result);
        if (!known) {
            return Fault(QStringLiteral("soap:Client"), QStringLiteral("Unknown operation ") + request.operation);
        }
        answer.parts.emplace_back(QStringLiteral("return"), std::move(result));
        QByteArray head;
        QByteArray tail;
        // Takes this way when the result has a streamed value, as Download makes for the huge
        // report. Head and tail are the envelope's text before and after it, and WriteMore
        // produces the middle: 96 MiB of base64, four characters for three bytes, gives 72 MiB.
        if (soap::WriteEnvelopeParts(service, answer, head, tail)) {
            // The huge report: 72 MiB of '%' characters in base64.
            HttpResponse response(true, 200, "text/xml; charset=utf-8", head, qint64{96} << 20, tail);
            // Without a Content-Length the client cannot refuse the answer by its announced size;
            // it has to count the bytes as they come, and the end is marked by the connection
            // closing.
            response.announceLength = behaviour.what != Misbehaviour::HugeReportUnannounced;
            return response;
        }
        return {true, 200, "text/xml; charset=utf-8", soap::WriteEnvelope(service, answer)};
    }

    static HttpResponse Fault(const QString& code, const QString& text) {
        return {true, 500, "text/xml; charset=utf-8", soap::WriteFault(code, text)};
    }

    // The answers that do not come from the state.
    static std::optional<HttpResponse> Misbehave(const Behaviour& behaviour) {
        // Behaviours that fall to the default are dealt with elsewhere: a forced status and
        // damaged files by the operations, slow sending by Reply, stalling before the body is
        // read.
        switch (behaviour.what) {
        case Misbehaviour::Timeout: return HttpResponse{false, 0, {}, {}};
        case Misbehaviour::HttpError: return HttpResponse{true, 500, "text/plain", "internal error"};
        case Misbehaviour::Fault:
            return Fault(QStringLiteral("soap:Server"), QStringLiteral("The server could not process the request"));
        // Well-formed up to the point where it breaks off inside a start tag, and sent with status
        // 200 and a matching length, so only the XML parser can notice.
        case Misbehaviour::Malformed:
            return HttpResponse{true, 200, "text/xml; charset=utf-8",
                                "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/"
                                "soap/envelope/\"><soap:Body><op:LoginResponse"};
        default: return std::nullopt;
        }
    }

    // A number outside the list becomes 2, iError: a test that forces status 9 gets iError rather
    // than a read past the array.
    static Value ReportStatus(int status) {
        const int index = status >= 0 && status <= 5 ? status : 2;
        return Value::Enum(QStringLiteral("iStatus"), QLatin1String(kReportStatus[index]));
    }

    static Value UsageStatus(int status) {
        const int index = status >= 0 && status <= 4 ? status : 2;
        return Value::Enum(QStringLiteral("iStatus"), QLatin1String(kUsageStatus[index]));
    }

    // Starts a report server result with its Status member; the caller adds the other members
    // behind it.
    static Value StatusRecord(const char* type, int status) {
        Value record = Value::Record(QLatin1String(type));
        record.Add(QStringLiteral("Status"), ReportStatus(status));
        return record;
    }

    // The account of the request's session, or empty when it is not open.
    std::string SessionAccount(const soap::Envelope& request) {
        if (!request.hasHeader) {
            return {};
        }
        // A missing header, a missing id and an id that was never given out or has been logged out
        // all lead to an empty account, which the operations take as "not open". It locks the
        // mutex itself, so it is called before an operation takes the lock.
        const std::string id = MemberText(&request.header, "SessionID");
        std::lock_guard<std::mutex> lock(state_.mutex);
        const auto it = state_.sessions.find(id);
        return it == state_.sessions.end() ? std::string() : it->second;
    }

    // Carries out a report server operation and puts its answer in result. A forced status
    // replaces the computed one; Login, Logout and AcknowledgeFile then leave the state alone,
    // while an upload forced to 0 is stored like an accepted one.
    bool Report(const soap::Envelope& request, const Behaviour& behaviour, Value& result) {
        const QString& op = request.operation;
        const bool forced = behaviour.what == Misbehaviour::Status;
        if (op == QLatin1String("Login")) {
            const Value* login = request.Part(QStringLiteral("pLoginInfo"));
            const std::string name = MemberText(login, "Name");
            const std::string password = MemberText(login, "Password");
            std::lock_guard<std::mutex> lock(state_.mutex);
            // Looking up the account, taking the number and adding the session happen under one
            // lock.
            const auto it = state_.accounts.find(name);
            const bool ok = it != state_.accounts.end() && it->second == password;
            std::string id;
            if (ok && !forced) {
                // The running number keeps ids apart even when one account logs in twice: account
                // 1001 gets S1-1001, then S2-1001, and both stay open until each is logged out.
                id = "S" + std::to_string(state_.nextSession++) + "-" + name;
                state_.sessions[id] = name;
            }
            // An unknown account and a wrong password give the same status, 5, and an empty
            // SessionID.
            result = StatusRecord("TSessionStruct", forced ? behaviour.status : ok ? 0 : 5);
            result.Add(QStringLiteral("SessionID"), Value::String(FromUtf8(id)));
            return true;
        }
        const std::string account = SessionAccount(request);
        const bool open = !account.empty();
        if (op == QLatin1String("Logout")) {
            if (open && !forced) {
                std::lock_guard<std::mutex> lock(state_.mutex);
                const std::string id = MemberText(&request.header, "SessionID");
                state_.sessions.erase(id);
                // Erasing the id ends the session for later requests, which then get 2 as if it
                // had never been open.
                state_.closedSessions.insert(id);
            }
            result = ReportStatus(forced ? behaviour.status : open ? 0 : 2);
            return true;
        }
        if (op == QLatin1String("UploadFile")) {
            const Value* upload = request.Part(QStringLiteral("pFileUploadStruct"));
            ReceivedUpload received;
            received.sessionAccount = account;
            received.Filename = MemberText(upload, "Filename");
            received.FileDescription = MemberText(upload, "FileDescription");
            received.Name = MemberText(upload, "Name");
            received.FileID = MemberText(upload, "FileID");
            received.ReportCost = MemberText(upload, "ReportCost");
            received.Compressed = MemberInt(upload, "Compressed");
            received.ReportType = MemberInt(upload, "ReportType");
            received.CRC = MemberUnsigned(upload, "CRC");
            received.File = MemberBytes(upload, "File");
            // The checksum is taken over the bytes as they were sent, so for a compressed upload
            // it covers the compressed form.
            received.crcMatched = online::Crc32(received.File) == received.CRC;
            // A missing session is reported ahead of a bad checksum: without a session the status
            // is 2 even if the CRC is wrong too.
            int status = !open ? 2 : received.crcMatched ? 0 : 4;
            if (forced) {
                status = behaviour.status;
            }
            if (status == 0) {
                // A request sent again under its id is the same request:
                // taken again, billed once.
                std::lock_guard<std::mutex> lock(state_.mutex);
                // Has to come before the move below, which takes FileID out of received. Sent
                // twice under one id, a request leaves two entries in uploads and one in billed.
                if (std::find(state_.billed.begin(), state_.billed.end(), received.FileID) == state_.billed.end()) {
                    state_.billed.push_back(received.FileID);
                }
                state_.uploads.push_back(std::move(received));
            }
            result = ReportStatus(status);
            return true;
        }
        if (op == QLatin1String("DownloadFile")) {
            std::string id;
            QString idText;
            // ID is a plain text part of the request, not a record, so it is read without the
            // Member helpers.
            if (soap::ReadText(request.Part(QStringLiteral("ID")), idText)) {
                id = Utf8(idText);
            }
            return Download(account, id, behaviour, result);
        }
        if (op == QLatin1String("QueryReports")) {
            int number = 0;
            {
                std::lock_guard<std::mutex> lock(state_.mutex);
                for (const StoredReport& r : state_.reports) {
                    // Counts what this account could still download; an acknowledged report drops
                    // out.
                    number += (r.account == account && !r.acknowledged) ? 1 : 0;
                }
            }
            result = StatusRecord("TReportQueryStruct", forced ? behaviour.status : open ? 0 : 2);
            // A forced status does not touch the number, so a client can be given an error status
            // along with a true count.
            result.Add(QStringLiteral("Number"), Value::Int(open ? number : 0));
            return true;
        }
        if (op == QLatin1String("AcknowledgeFile")) {
            const int number = MemberInt(request.Part(QStringLiteral("pFileRcvdStruct")), "Filenumber");
            // With a session the answer is 3, iNotFound, until a report matches. Both number and
            // account must match, so one account cannot acknowledge another's report.
            int status = open ? 3 : 2;
            if (open && !forced) {
                std::lock_guard<std::mutex> lock(state_.mutex);
                for (StoredReport& r : state_.reports) {
                    if (r.number == number && r.account == account) {
                        r.acknowledged = true;
                        state_.acknowledged.push_back(number);
                        status = 0;
                    }
                }
            }
            result = ReportStatus(forced ? behaviour.status : status);
            return true;
        }
        if (op == QLatin1String("QueryPrices")) {
            std::lock_guard<std::mutex> lock(state_.mutex);
            // The prices are added whatever the status is, so a client has to look at the status
            // to know whether they count.
            result = StatusRecord("TPriceStruct", forced ? behaviour.status : open ? 0 : 2);
            result.Add(QStringLiteral("ErrorPrice"), Value::String(FromUtf8(state_.errorPrice)));
            result.Add(QStringLiteral("BasePrice"), Value::String(FromUtf8(state_.basePrice)));
            result.Add(QStringLiteral("ClinicianPrice"), Value::String(FromUtf8(state_.clinicianPrice)));
            return true;
        }
        return false;
    }

    // Looks for the first report of the account with this id that is not yet acknowledged, then
    // applies the behaviours that damage a file. It returns true even when nothing is found,
    // because the operation itself is known; the status tells the rest.
    bool Download(const std::string& account, const std::string& id, const Behaviour& behaviour, Value& result) {
        StoredReport found;
        bool exists = false;
        {
            std::lock_guard<std::mutex> lock(state_.mutex);
            for (const StoredReport& r : state_.reports) {
                if (!account.empty() && r.account == account && r.fileId == id && !r.acknowledged) {
                    // A copy, so that compressing and checksumming run without the lock.
                    found = r;
                    exists = true;
                    break;
                }
            }
        }
        // 2 without a session, 0 when found, 3 when the session is open but no report matches. A
        // report already acknowledged gives 3 as well.
        int status = account.empty() ? 2 : exists ? 0 : 3;
        if (behaviour.what == Misbehaviour::Status) {
            status = behaviour.status;
        }
        QByteArray file = found.compress ? Gzip(found.pdf) : found.pdf;
        int compressed = found.compress ? 1 : 0;
        // Computed over the bytes as sent, after any compression, as UploadFile checks them.
        std::uint32_t crc = online::Crc32(file);
        switch (behaviour.what) {
        // Turning one bit over is enough to make the checksum differ from the file's, whatever the
        // file is.
        case Misbehaviour::BadCrc: crc ^= 0x00000001u; break;
        case Misbehaviour::BadGzip:
            file = QByteArray("this is not gzip data at all");
            compressed = 1;
            // Computed anew for the replaced bytes: the client's CRC check passes and the failure
            // shows only when it unpacks the file.
            crc = online::Crc32(file);
            break;
        case Misbehaviour::HugeReport:
        case Misbehaviour::HugeReportUnannounced:
            // More than any client accepts; its text is put in when the
            // answer is written (see Handle), and its CRC is never reached.
            compressed = 0;
            // Set even if no report was found or no session is open, so a test can ask for the
            // huge answer without storing a report.
            status = 0;
            break;
        default: break;
        }
        // Served lists reports whose answer says success. A huge answer made without a stored
        // report has no number to list and is left out.
        if (status == 0 && exists) {
            std::lock_guard<std::mutex> lock(state_.mutex);
            state_.served.push_back(found.number);
        }
        result = StatusRecord("TFileDownloadStruct", status);
        result.Add(QStringLiteral("Filename"), Value::String(FromUtf8(found.fileId + ".pdf")));
        result.Add(QStringLiteral("FileDescription"), Value::String(FromUtf8(found.description)));
        result.Add(QStringLiteral("FileID"), Value::String(FromUtf8(found.fileId)));
        const bool huge = behaviour.what == Misbehaviour::HugeReport ||
                          behaviour.what == Misbehaviour::HugeReportUnannounced;
        // The streamed value is what makes WriteEnvelopeParts split the envelope in Handle.
        // Otherwise the file goes along only with status 0; any other status carries an empty one.
        result.Add(QStringLiteral("File"), huge ? Value::StreamedBase64()
                                               : Value::Base64(status == 0 ? file : QByteArray()));
        result.Add(QStringLiteral("Compressed"), Value::Int(compressed));
        result.Add(QStringLiteral("Filenumber"), Value::Int(found.number));
        result.Add(QStringLiteral("CRC"), Value::UnsignedInt(crc));
        return true;
    }

    // The usage server's counterpart of Report. It has no sessions: each request brings its own
    // name and password. A forced status keeps a message from being stored, while an upload is
    // stored whenever its final status is 0.
    bool Usage(const soap::Envelope& request, const Behaviour& behaviour, Value& result) {
        const bool forced = behaviour.what == Misbehaviour::Status;
        // Any name and password will do until SetUsageAccount is called. The lambda locks the
        // mutex itself, so it is called before the blocks below take it.
        auto accepted = [&](const std::string& name, const std::string& password) {
            std::lock_guard<std::mutex> lock(state_.mutex);
            return !state_.usageAccountSet || (name == state_.usageName && password == state_.usagePassword);
        };
        if (request.operation == QLatin1String("SendMessageA")) {
            const Value* m = request.Part(QStringLiteral("pMessageStruct"));
            ReceivedMessage message{MemberText(m, "Name"), MemberText(m, "Password"), MemberText(m, "Message"),
                                    MemberText(m, "UserName")};
            const bool ok = accepted(message.Name, message.Password);
            if (ok && !forced) {
                std::lock_guard<std::mutex> lock(state_.mutex);
                state_.messages.push_back(std::move(message));
            }
            // 4 is iUnknown in the usage server's list, the answer to a wrong name or password.
            result = UsageStatus(forced ? behaviour.status : ok ? 0 : 4);
            return true;
        }
        if (request.operation == QLatin1String("UploadFile")) {
            const Value* u = request.Part(QStringLiteral("pTFileUploadStruct"));
            ReceivedUsageUpload upload;
            upload.Name = MemberText(u, "Name");
            upload.Password = MemberText(u, "Password");
            upload.Username = MemberText(u, "Username");
            upload.Filename = MemberText(u, "Filename");
            upload.Text = MemberText(u, "Text");
            upload.Attn = MemberText(u, "Attn");
            upload.Compressed = MemberInt(u, "Compressed");
            upload.CRC = MemberUnsigned(u, "CRC");
            upload.File = MemberBytes(u, "File");
            upload.crcMatched = online::Crc32(upload.File) == upload.CRC;
            // The account is checked before the checksum, and a bad checksum is 3 here, where the
            // report server uses 4.
            int status = !accepted(upload.Name, upload.Password) ? 4 : upload.crcMatched ? 0 : 3;
            if (forced) {
                status = behaviour.status;
            }
            if (status == 0) {
                std::lock_guard<std::mutex> lock(state_.mutex);
                state_.usageUploads.push_back(std::move(upload));
            }
            result = UsageStatus(status);
            return true;
        }
        return false;
    }

    // Sends the response in one of three ways: all of it byte by byte, the head at once and the
    // body byte by byte, or in large pieces as the socket drains. Each closes the connection at
    // the end.
    void Reply(HttpResponse response) {
        done_ = true;
        // The key is empty when the request was refused before it was recorded. What is kept is
        // the body before any blanks are added, and for the huge report only the part ahead of the
        // filler.
        if (!key_.isEmpty()) {
            std::lock_guard<std::mutex> lock(state_.mutex);
            state_.lastAnswers[key_] = response.body;
        }
        if (!response.answer) {
            return; // keep the connection open and silent
        }
        const char* reason = response.status == 200   ? "OK"
                             : response.status == 400 ? "Bad Request"
                             : response.status == 404 ? "Not Found"
                             : response.status == 405 ? "Method Not Allowed"
                                                      : "Internal Server Error";
        if (trickle_ == Misbehaviour::Trickle) {
            // Added before the length is computed, so Content-Length covers them. Blanks after the
            // document's end leave the XML valid but prolong the sending: 100 of them add five
            // seconds.
            response.body += QByteArray(trailingBlanks_, ' ');
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason + "\r\n";
        head += "Content-Type: " + response.contentType + "\r\n";
        if (response.announceLength) {
            // The filler is counted although it does not exist yet; WriteMore sends exactly that
            // many bytes.
            head += "Content-Length: " +
                    QByteArray::number(response.body.size() + response.fillerBytes + response.afterFiller.size()) +
                    "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        if (trickle_ == Misbehaviour::Trickle) {
            Trickle(head + response.body);
            return;
        }
        if (trickle_ == Misbehaviour::TrickleBody) {
            socket_->write(head);
            Trickle(response.body);
            return;
        }
        // The body goes out in pieces as the socket drains, so a huge
        // answer stops soon after the client gives up on it.
        pending_ = response.body;
        filler_ = response.fillerBytes;
        afterFiller_ = response.afterFiller;
        sent_ = 0;
        // The signal is connected before the first WriteMore, and each piece that drains then asks
        // for the next one, until the connection closes.
        socket_->write(head);
        QObject::connect(socket_, &QSslSocket::bytesWritten, this, [this] { WriteMore(); });
        WriteMore();
    }

    // Sends `bytes` one at a time, a byte every 50 ms, then closes.
    void Trickle(const QByteArray& bytes) {
        pending_ = bytes;
        sent_ = 0;
        // A child of the connection, so the timer ends with it if the client hangs up halfway.
        auto* timer = new QTimer(this);
        QObject::connect(timer, &QTimer::timeout, this, [this, timer] {
            if (sent_ < pending_.size()) {
                socket_->write(pending_.constData() + sent_, 1);
                ++sent_;
            } else {
                // Closing takes one more tick after the last byte, so 200 bytes need 201 ticks,
                // about ten seconds.
                timer->stop();
                socket_->disconnectFromHost();
            }
        });
        timer->start(50);
    }

    // Sends at most one piece per call, in the order pending_, filler, text after the filler, and
    // closes once all of it has left the socket.
    void WriteMore() {
        constexpr qsizetype kPiece = 256 * 1024;
        // A new piece is added only while no more than 256 KiB wait, so at most about 512 KiB are
        // queued however large the answer is.
        if (socket_->bytesToWrite() > kPiece) {
            return;
        }
        if (sent_ < pending_.size()) {
            const qsizetype n = std::min(kPiece, pending_.size() - sent_);
            socket_->write(pending_.constData() + sent_, n);
            sent_ += n;
        } else if (filler_ > 0) {
            // Made once and used for every piece. Its length is a multiple of four, so no base64
            // group is broken: the 96 MiB of filler are exactly 384 pieces.
            static const QByteArray piece = QByteArray("JSUl").repeated(kPiece / 4);
            const qsizetype n = static_cast<qsizetype>(std::min<qint64>(piece.size(), filler_));
            socket_->write(piece.constData(), n);
            filler_ -= n;
        } else if (!afterFiller_.isEmpty()) {
            // The tail takes the place of the finished body, with sent_ back at 0, and goes out
            // through the first branch. As afterFiller_ is now empty, the call nests only once.
            pending_ = afterFiller_;
            afterFiller_.clear();
            sent_ = 0;
            WriteMore();
        } else if (socket_->bytesToWrite() == 0 && !closing_) {
            closing_ = true;
            pending_.clear();
            socket_->disconnectFromHost();
        }
    }

    QSslSocket* socket_;
    State& state_;
    QByteArray buffer_;
    // Negative until the end of the head has been found; then the offset of the body in buffer_.
    qsizetype bodyStart_ = -1;
    qint64 contentLength_ = 0;
    QByteArray method_;
    QString path_;
    QByteArray soapAction_;
    // Set by Record, read by Reply; empty for a request that was never recorded.
    QString key_;
    bool done_ = false;
    QByteArray pending_;
    qint64 filler_ = 0;
    QByteArray afterFiller_;
    // How much of pending_ has been handed to the socket.
    qsizetype sent_ = 0;
    bool closing_ = false;
    bool stalled_ = false;
    Misbehaviour trickle_ = Misbehaviour::None; // how the answer goes out
    int trailingBlanks_ = 0;
};

// Accepts connections and puts TLS on them. It lives on the server thread, and so do the
// connections it creates. The state is held by reference and must outlive it.
class SslListener : public QTcpServer {
public:
    SslListener(const QSslConfiguration& configuration, State& state)
        : configuration_(configuration), state_(state) {}

protected:
    // Replaces the default handling, which would make plain TCP sockets. If the descriptor cannot
    // be taken over, the socket is dropped and the listener carries on.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket;
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(configuration_);
        // The listener owns its connections, so they end with it.
        auto* connection = new Connection(socket, state_);
        connection->setParent(this);
        // Comes last: the certificate and key must be set before the handshake, and the connection
        // must already listen to the socket's signals.
        socket->startServerEncryption();
    }

private:
    QSslConfiguration configuration_;
    State& state_;
};

} // namespace

// What the public methods work on. The state lies here rather than in the listener, so a test can
// fill it before Start.
class TestReportServer::Impl {
public:
    explicit Impl(ServerCertificate certificate) : certificate_(certificate) {}

    ServerCertificate certificate_;
    State state;
    QThread thread;
    // Stays null until Start has launched the thread, which is how the destructor knows whether
    // there is anything to take down there. Calls invoked on it run on that thread.
    QObject* context = nullptr; // lives in `thread`
    SslListener* listener = nullptr;
    std::uint16_t port = 0;
};

TestReportServer::TestReportServer(ServerCertificate certificate) : impl_(std::make_unique<Impl>(certificate)) {}

// The listener and its connections have sockets and timers that belong to the server thread, so
// they are deleted there while this thread waits. Only then is the thread ended. The state goes
// last, with Impl, when no connection refers to it any more. It must not run on the server thread
// itself, where the blocking call would wait for itself.
TestReportServer::~TestReportServer() {
    if (impl_->context != nullptr) {
        QMetaObject::invokeMethod(
            impl_->context,
            [this] {
                delete impl_->listener; // and its connections with it
                impl_->listener = nullptr;
                delete impl_->context;
                impl_->context = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }
    impl_->thread.quit();
    impl_->thread.wait();
}

// Loads the certificate and key for the chosen kind of server, starts the thread and listens from
// there. Returns false if a key or certificate cannot be loaded, in which case no thread is
// started, or if listening fails.
bool TestReportServer::Start() {
    const char* name = impl_->certificate_ == ServerCertificate::Localhost   ? "localhost"
                       : impl_->certificate_ == ServerCertificate::OtherHost ? "otherhost"
                                                                             : "rogue-localhost";
    const char* authority = impl_->certificate_ == ServerCertificate::UntrustedCa ? "rogue-ca.pem" : "ca.pem";
    QFile keyFile(PkiFile(name) + QLatin1String(".key"));
    if (!keyFile.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QSslKey key(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    // The server's own certificate has to come first and its authority after it, the order in
    // which TLS presents a chain.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(PkiFile(name) + QLatin1String(".pem")) +
                                         QSslCertificate::fromPath(PkiFile(authority));
    // A file that is missing or unreadable adds nothing to the chain, so fewer than two entries
    // means that at least one of them failed.
    if (key.isNull() || chain.size() < 2) {
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    // Clients are not asked for a certificate; they identify themselves by the name and password
    // in their requests.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);

    impl_->thread.setObjectName(QStringLiteral("TestReportServer"));
    impl_->thread.start();
    impl_->context = new QObject;
    impl_->context->moveToThread(&impl_->thread);
    bool listening = false;
    // The listener must be created on the thread that runs its events. The lambda may refer to
    // local variables because the call blocks until it has finished, and for the same reason port
    // can be read afterwards without the mutex.
    QMetaObject::invokeMethod(
        impl_->context,
        [&] {
            impl_->listener = new SslListener(configuration, impl_->state);
            // Port 0 lets the system choose a free one, so several test programs can run side by
            // side.
            listening = impl_->listener->listen(QHostAddress::LocalHost, 0);
            impl_->port = impl_->listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

std::uint16_t TestReportServer::Port() const {
    return impl_->port;
}

// Uses the host name, not the address, because the client compares it with the name in the
// certificate. The port is 0 before Start.
QString TestReportServer::BaseUrl() const {
    return QStringLiteral("https://localhost:%1").arg(impl_->port);
}

QString TestReportServer::ReportServerUrl() const {
    return BaseUrl() + QLatin1String(online::kReportServerPath);
}

QString TestReportServer::UsageServerUrl() const {
    return BaseUrl() + QLatin1String(online::kUsageServerPath);
}

QString TestReportServer::TestCaFile() {
    return PkiFile("ca.pem");
}

// Adding a number again replaces its password; sessions already open stay open.
void TestReportServer::AddAccount(const std::string& number, const std::string& password) {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    impl_->state.accounts[number] = password;
}

void TestReportServer::SetPrices(const std::string& errorPrice, const std::string& basePrice,
                                 const std::string& clinicianPrice) {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    impl_->state.errorPrice = errorPrice;
    impl_->state.basePrice = basePrice;
    impl_->state.clinicianPrice = clinicianPrice;
}

// Returns the file number the client will see and acknowledge, counted from 1 over all accounts.
// The same file id may be added more than once; Download then gives the first one not yet
// acknowledged.
int TestReportServer::AddReport(const std::string& account, const std::string& fileId, const QByteArray& pdf,
                                const std::string& description, bool compress) {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    StoredReport report{account, fileId, description, pdf, compress, impl_->state.nextFileNumber++, false};
    impl_->state.reports.push_back(report);
    return report.number;
}

// This and the other queries return copies made under the lock, so a test can examine them while
// the server goes on taking requests.
std::vector<ReceivedUpload> TestReportServer::Uploads() const {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    return impl_->state.uploads;
}

std::vector<std::string> TestReportServer::Billed() const {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    return impl_->state.billed;
}

std::vector<int> TestReportServer::Served() const {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    return impl_->state.served;
}

std::vector<int> TestReportServer::Acknowledged() const {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    return impl_->state.acknowledged;
}

// True between a Login that gave out the id and the Logout that erased it.
bool TestReportServer::SessionOpen(const std::string& sessionId) const {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    return impl_->state.sessions.count(sessionId) != 0;
}

// From here on both usage operations refuse any other name or password.
void TestReportServer::SetUsageAccount(const std::string& name, const std::string& password) {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    impl_->state.usageAccountSet = true;
    impl_->state.usageName = name;
    impl_->state.usagePassword = password;
}

std::vector<ReceivedMessage> TestReportServer::Messages() const {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    return impl_->state.messages;
}

std::vector<ReceivedUsageUpload> TestReportServer::UsageUploads() const {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    return impl_->state.usageUploads;
}

// The path must equal the request's, with its leading slash and any query, as it is compared
// whole.
void TestReportServer::AddFile(const QString& path, const QByteArray& bytes) {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    impl_->state.files[path] = bytes;
}

// Holds for every later request of the operation until it is set again or cleared. The operation
// is the bare name even for the usage server, unlike in RequestCount; for files it is "GET " and
// the path.
void TestReportServer::SetBehaviour(ServerService service, const QString& operation, Behaviour behaviour) {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    impl_->state.behaviours[{static_cast<int>(service), operation}] = behaviour;
}

void TestReportServer::ClearBehaviours() {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    impl_->state.behaviours.clear();
}

// Takes the recorded key, so "UploadFile" counts the report server's uploads and
// "usage:UploadFile" the usage server's. Requests answered with a fault or never answered count
// too, if they were recorded.
int TestReportServer::RequestCount(const QString& operation) const {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    const auto it = impl_->state.counts.find(operation);
    return it == impl_->state.counts.end() ? 0 : it->second;
}

// The raw envelope as received. It is empty for a GET and for a stalled request, which are
// recorded without a body, and for a key never seen.
QByteArray TestReportServer::LastRequest(const QString& operation) const {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    const auto it = impl_->state.lastRequests.find(operation);
    return it == impl_->state.lastRequests.end() ? QByteArray() : it->second;
}

} // namespace testsupport

namespace testsupport {

// The answer is stored before its first byte is sent, so it is there by the time the client has
// received it. A request left unanswered on purpose stores an empty one.
QByteArray TestReportServer::LastAnswer(const QString& operation) const {
    std::lock_guard<std::mutex> lock(impl_->state.mutex);
    const auto it = impl_->state.lastAnswers.find(operation);
    return it == impl_->state.lastAnswers.end() ? QByteArray() : it->second;
}

} // namespace testsupport
