#pragma once

// HTTPS requests of the online services: SOAP posts to the report and usage
// servers and plain downloads (update manifests and packages).
//
// Every call is synchronous and may run on any thread: it makes its own
// network manager and runs its own event loop in the calling thread until
// the answer is complete, a time-out passes or the caller cancels. Calls
// never throw; every failure comes back as a CallError with a text for the
// user.
//
// Only https: addresses are accepted, and the server's certificate and host
// name are always checked against the system's certificate authorities and
// any authority the program added with AddTrustedCaCertificates. Nothing in
// the environment adds one. Nothing ever falls back to plain HTTP.
//
// Besides the waits for silence, every call has a whole-call deadline that
// grows only with the bytes that actually moved, so a server that trickles
// its answer (whatever length it announces) cannot hold a call open for
// long: time earned by sending a large request is for sending it, not for
// waiting for the answer; and a call made under a CancelScope ends soon
// after the scope's flag is set.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class QIODevice;

namespace online {

// The three waits of a request, in milliseconds: establishing the
// connection (TCP and TLS), a pause while sending the request, and a pause
// while waiting for or receiving the answer.
// The whole call must end within callMs plus one second for every
// `minBytesPerSecond` bytes sent or received so far: after its first
// callMs a call must keep moving at least that many bytes a second on
// average. A length the server announces buys no time, and once the
// request has gone out (or the answer has begun) the bytes sent count only
// for the time their sending really took, so the wait for the answer is
// never longer than callMs plus what the answer's own bytes earn.
struct TransportTimeouts {
    int connectMs = 5000;
    int sendMs = 15000;
    int receiveMs = 25000;
    int callMs = 45000;
    int minBytesPerSecond = 4096;
};

// The whole-call deadline in milliseconds since the call began, for a call
// that has sent `sent` bytes and received `received` so far. `sendEndMs` is
// when the request had gone out or the answer began, whichever came first
// (milliseconds since the call began), or negative while the request is
// still going out.
std::int64_t CallDeadlineMs(const TransportTimeouts& timeouts, std::int64_t sent, std::int64_t received,
                            std::int64_t sendEndMs);

// The time-outs every request uses (the defaults above unless changed).
TransportTimeouts CurrentTimeouts();
// Changes the time-outs of every later request of the process (tests
// shorten them).
void SetTimeouts(const TransportTimeouts& timeouts);

// While a CancelScope lives, every call made on its thread without a cancel
// flag of its own also ends (Cancelled) once `flag` is set. Scopes nest;
// the innermost one counts.
class CancelScope {
public:
    explicit CancelScope(const std::atomic<bool>* flag);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

    // The flag of the thread's innermost scope, or null.
    static const std::atomic<bool>* Current();

private:
    const std::atomic<bool>* previous_;
};

// How a call ended.
enum class CallOutcome {
    Answered,      // the server answered; its status is the call's result
    NotConfigured, // no server address is set
    BadAddress,    // the address is not an https: URL
    NoConnection,  // the server could not be reached
    TimedOut,      // one of the waits or the whole-call deadline passed
    TlsError,      // the certificate or host name did not check out
    HttpError,     // the server answered with an HTTP error status
    Malformed,     // the answer was not a well-formed answer of the service
    Fault,         // the server answered with a SOAP fault
    TooLarge,      // the answer passed the size the call accepts
    Cancelled,     // the caller cancelled
    LocalError,    // a local file could not be read or written
};

struct CallError {
    CallOutcome outcome = CallOutcome::Answered;
    int httpStatus = 0;
    std::string text; // for the user, code page 1252; empty when Answered
    // The whole request went out before the call failed: the server may
    // have acted on it though no answer came back.
    bool requestSent = false;
};

// Adds certificate authorities that server certificates may chain to,
// besides the system's, for every later request of the process.
void AddTrustedCaCertificates(const QList<QSslCertificate>& certificates);
// Reads PEM certificates from `path` and adds them; false when none could
// be read.
bool AddTrustedCaFile(const QString& path);
// Forgets the authorities added above.
void ClearTrustedCaCertificates();

// True when `url` is an absolute https: URL with a host.
bool IsHttpsUrl(const QUrl& url);

// Posts one SOAP 1.1 request. `body` is read from its current position to
// its end (`bodySize` bytes, sent as Content-Length) and may be a streaming
// device; `soapAction` goes into the SOAPAction header (quoted). The answer
// body, at most `maxAnswerBytes` long, is put into `answer`; an HTTP 500
// answer is kept too, as SOAP faults come with it. Returns false with
// `error` filled on any failure before a complete answer arrived; an HTTP
// status other than 200 or 500 is a failure (HttpError).
bool PostSoap(const QUrl& url, const QByteArray& soapAction, QIODevice& body,
              std::int64_t bodySize, std::int64_t maxAnswerBytes, QByteArray& answer,
              int& httpStatus, CallError& error, const std::atomic<bool>* cancel = nullptr);

// Fetches `url` into `sink` (opened for writing by the caller). `progress`
// (may be empty) is called with the bytes received so far and the total
// (-1 while unknown); a set `cancel` flag (may be null) stops the fetch
// (Cancelled). An answer longer than `maxBytes` is refused (TooLarge).
// True when the whole answer (HTTP 200) was written.
bool HttpsGet(const QUrl& url, QIODevice& sink,
              const std::function<void(std::int64_t received, std::int64_t total)>& progress,
              const std::atomic<bool>* cancel, std::int64_t maxBytes, CallError& error);

} // namespace online
