/*
 * Carries one HTTPS exchange from the address check to its outcome, for PostSoap and HttpsGet
 * alike. CheckRequest resets the error and refuses unusable addresses, MakeRequest fixes the TLS
 * and cache rules, ReplyRunner waits in a local event loop and hands each piece of the answer to
 * the caller's lambda, and JudgeReply turns the stop reason and the reply into a result. Time-outs
 * and certificate lists are shared by the process under one mutex; a request copies them when it
 * starts, so changes reach later requests only. The cancel scope is a pointer kept per thread.
 */
#include "app/reports/OnlineTransport.h"

#include "app/reports/ProgramText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace online {
namespace {

// Guards the four variables below. Each function that touches them takes the lock itself, so none
// may call another of them while holding it: std::mutex is not recursive.
std::mutex g_mutex;
TransportTimeouts g_timeouts;
QList<QSslCertificate> g_addedCas;
// Filled by the first TrustedCas call and kept for the rest of the process, so a later change to
// the system's store is not noticed.
QList<QSslCertificate> g_systemCas;
bool g_systemCasRead = false;

// The authorities a request trusts: the system's and those added by the
// program.
QList<QSslCertificate> TrustedCas() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_systemCasRead) {
        g_systemCas = QSslConfiguration::systemCaCertificates();
        g_systemCasRead = true;
    }
    return g_systemCas + g_addedCas;
}

// Per thread, so a scope opened on one thread does not cancel calls running on another.
thread_local const std::atomic<bool>* t_cancelScope = nullptr;

std::string HostOf(const QUrl& url) {
    return ToProgramText(url.host());
}

// Leaves error.requestSent alone: CheckRequest clears it at the start of a call and PostSoap sets
// it after a failed one.
void SetError(CallError& error, CallOutcome outcome, const std::string& text, int httpStatus = 0) {
    error.outcome = outcome;
    error.text = text;
    error.httpStatus = httpStatus;
}

bool CheckRequest(const QUrl& url, CallError& error) {
    error = CallError{};
    // The empty address has to be tested first; IsHttpsUrl refuses it too, and the user would be
    // told of a bad address instead of a missing one.
    if (url.isEmpty()) {
        SetError(error, CallOutcome::NotConfigured, "No server address is set up for this service.");
        return false;
    }
    if (!IsHttpsUrl(url)) {
        SetError(error, CallOutcome::BadAddress,
                 "The server address \"" + ToProgramText(url.toDisplayString()) +
                     "\" is not a secure (https:) address; nothing was sent.");
        return false;
    }
    // The network classes and the event loop in ReplyRunner::Run need an application object.
    if (QCoreApplication::instance() == nullptr) {
        SetError(error, CallOutcome::LocalError, "The network cannot be used before the program has started.");
        return false;
    }
    return true;
}

QNetworkRequest MakeRequest(const QUrl& url) {
    QNetworkRequest request(url);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::SecureProtocols);
    // This replaces the request's whole list of authorities, so the system's own must be in it
    // beside the added ones.
    ssl.setCaCertificates(TrustedCas());
    request.setSslConfiguration(ssl);
    // A redirect could lead anywhere, even to plain HTTP: none is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

// Runs one reply to its end in a local event loop, enforcing the three
// waits, the whole-call deadline, the size limit and the caller's cancel
// flag. `onData` takes each piece of the answer and returns false to stop
// (too large, write failed). A request with a body has gone out when the
// upload's progress reaches its end (the reply's requestSent comes once
// the head is written); one without, at requestSent.
class ReplyRunner {
public:
    // Must be constructed on the thread that makes the call, since CancelScope::Current() reads
    // that thread's scope here, once.
    ReplyRunner(QNetworkReply* reply, const TransportTimeouts& timeouts, const std::atomic<bool>* cancel,
                bool hasBody)
        : reply_(reply), timeouts_(timeouts), cancel_(cancel), scope_(CancelScope::Current()), hasBody_(hasBody) {}

    enum class Stop { None, Timeout, Cancelled, Data };

    // Blocks until the reply has finished and returns why it was stopped, or None when it ended by
    // itself. Both callbacks run on this thread from inside the loop; one that returns false must
    // have filled in the error, as JudgeReply adds none for Stop::Data.
    Stop Run(const std::function<bool(const QByteArray&)>& onData,
             const std::function<bool(std::int64_t)>& onLength) {
        // The context object of the connections below. They end when it is destroyed, so a reply
        // deleted after Run cannot reach lambdas whose captured locals are gone.
        QEventLoop loop;
        QTimer waits;
        waits.setSingleShot(true);
        // Checks the cancel flags and the whole call's deadline: a server
        // that sends a byte now and then never lets the waits above pass,
        // and the deadline grows only with the bytes that really moved.
        QTimer watch;
        // A set flag or a passed deadline is noticed at the next tick, about 50 ms later at most
        // while the loop is free to run.
        watch.setInterval(50);
        QElapsedTimer clock;
        clock.start();
        std::int64_t sent = 0;
        std::int64_t received = 0;
        // When the request had gone out or the answer began; -1 before.
        std::int64_t sendEndMs = -1;
        // Only the first call counts: later progress or data must not move the moment that caps
        // the time earned by sending.
        auto endSending = [&] {
            if (sendEndMs < 0) {
                sendEndMs = clock.elapsed();
            }
        };
        Phase phase = Phase::Connect;
        // Starts the wait of the given phase afresh, so each sign of progress earns the full pause
        // again. A setting of zero or less becomes 1 ms: it times out almost at once and does not
        // switch the wait off.
        auto arm = [&](Phase next) {
            phase = next;
            const int ms = phase == Phase::Connect ? timeouts_.connectMs
                           : phase == Phase::Send  ? timeouts_.sendMs
                                                   : timeouts_.receiveMs;
            waits.start(std::max(1, ms));
        };
        // The first reason wins. It is stored before the reply is aborted because the abort emits
        // finished, and handlers running meanwhile must see that the call has already been
        // stopped.
        auto abort = [&](Stop why) {
            if (stop_ == Stop::None) {
                stop_ = why;
            }
            reply_->abort();
        };
        QObject::connect(&waits, &QTimer::timeout, &loop, [&] { abort(Stop::Timeout); });
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (Cancelled()) {
                abort(Stop::Cancelled);
            } else if (clock.elapsed() > CallDeadlineMs(timeouts_, sent, received, sendEndMs)) {
                abort(Stop::Timeout);
            }
        });
        // The TLS handshake is done, so the connect wait gives way to the send wait.
        QObject::connect(reply_, &QNetworkReply::encrypted, &loop, [&] { arm(Phase::Send); });
        auto requestOut = [&] {
            requestSent_ = true;
            endSending();
            arm(Phase::Receive);
        };
        QObject::connect(reply_, &QNetworkReply::uploadProgress, &loop, [&](qint64 done, qint64 total) {
            sent = std::max<std::int64_t>(sent, done);
            // Once the answer is awaited or arriving, late upload progress must not bring back the
            // send wait. It can still complete requestSent_, as when a server begins to answer
            // before it has the whole body.
            if (phase == Phase::Receive) {
                requestSent_ = requestSent_ || (total > 0 && done >= total);
                return;
            }
            // The total can be unknown or zero, which must not pass for a finished upload; hence
            // the test for total > 0.
            if (total > 0 && done >= total) {
                requestOut();
            } else {
                arm(Phase::Send);
            }
        });
        QObject::connect(reply_, &QNetworkReply::requestSent, &loop, [&] {
            if (!hasBody_) {
                requestOut();
            }
        });
        QObject::connect(reply_, &QNetworkReply::metaDataChanged, &loop, [&] {
            endSending();
            arm(Phase::Receive);
            // An answer announced as too long is refused before it arrives.
            const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
            if (stop_ == Stop::None && length.isValid() && !onLength(length.toLongLong())) {
                abort(Stop::Data);
            }
        });
        // Any data restarts the receive wait and counts towards the deadline, even the body of an
        // error page. After a stop the reply is still drained, but onData is no longer called.
        QObject::connect(reply_, &QNetworkReply::readyRead, &loop, [&] {
            endSending();
            arm(Phase::Receive);
            const QByteArray piece = reply_->readAll();
            received += piece.size();
            if (stop_ == Stop::None && !piece.isEmpty() && !onData(piece)) {
                abort(Stop::Data);
            }
        });
        // Only collects the texts for JudgeReply. The errors are not ignored here, so Qt lets the
        // handshake fail.
        QObject::connect(reply_, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
            for (const QSslError& e : errors) {
                if (!sslText_.isEmpty()) {
                    sslText_ += QLatin1String("; ");
                }
                sslText_ += e.errorString();
            }
        });
        QObject::connect(reply_, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        arm(Phase::Connect);
        if (Cancelled()) {
            abort(Stop::Cancelled);
        }
        watch.start();
        // An abort just above, or an immediate failure, may have finished the reply already. Its
        // quit came before the loop ran and has no effect on a later exec, which would then wait
        // for a signal that is past.
        if (!reply_->isFinished()) {
            // Clicks and keys stay queued, so a user cannot start another action in the middle of
            // a call made on the GUI thread. Timers and repaints still run.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        waits.stop();
        watch.stop();
        if (stop_ == Stop::None) {
            // Takes bytes that were still buffered when the reply finished; they pass the same
            // size check as the others.
            const QByteArray rest = reply_->readAll();
            if (!rest.isEmpty() && !onData(rest)) {
                stop_ = Stop::Data;
            }
        }
        return stop_;
    }

    // Whether the whole request was handed to the connection.
    bool RequestSent() const { return requestSent_; }
    const QString& SslText() const { return sslText_; }

private:
    enum class Phase { Connect, Send, Receive };

    bool Cancelled() const {
        return (cancel_ != nullptr && cancel_->load()) || (scope_ != nullptr && scope_->load());
    }

    // Not owned: the caller deletes the reply after Run and JudgeReply are done with it.
    QNetworkReply* reply_;
    TransportTimeouts timeouts_;
    const std::atomic<bool>* cancel_;
    // The flag of the scope around the call. It is checked beside cancel_, and either one ends the
    // call.
    const std::atomic<bool>* scope_;
    bool hasBody_;
    Stop stop_ = Stop::None;
    bool requestSent_ = false;
    QString sslText_;
};

// Turns a finished reply into an outcome. `acceptFault` keeps an HTTP 500
// answer (SOAP faults come with it). True when the answer is to be read.
bool JudgeReply(QNetworkReply* reply, ReplyRunner::Stop stop, const ReplyRunner& runner, const QUrl& url,
                bool acceptFault, int& httpStatus, CallError& error) {
    const std::string host = HostOf(url);
    // Stays 0 when no status line arrived, which is how the code below tells an HTTP answer from a
    // failed connection.
    httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (stop) {
    case ReplyRunner::Stop::Timeout:
        SetError(error, CallOutcome::TimedOut, "The server " + host + " did not answer in time.");
        return false;
    case ReplyRunner::Stop::Cancelled:
        SetError(error, CallOutcome::Cancelled, "The transfer was cancelled.");
        return false;
    case ReplyRunner::Stop::Data:
        return false; // the data handler set the error
    case ReplyRunner::Stop::None:
        break;
    }
    const QNetworkReply::NetworkError code = reply->error();
    if (httpStatus != 0) {
        if (httpStatus == 200 || (acceptFault && httpStatus == 500)) {
            return true;
        }
        SetError(error, CallOutcome::HttpError,
                 "The server " + host + " answered with the HTTP error " + std::to_string(httpStatus) + " (" +
                     ToProgramText(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()) + ").",
                 httpStatus);
        return false;
    }
    // No HTTP status from here on. Certificate trouble is tested before the general errors so that
    // it is not reported as an unreachable server; the collected texts are preferred because they
    // name each problem.
    if (code == QNetworkReply::SslHandshakeFailedError || !runner.SslText().isEmpty()) {
        const QString detail = runner.SslText().isEmpty() ? reply->errorString() : runner.SslText();
        SetError(error, CallOutcome::TlsError,
                 "The identity of the server " + host + " could not be verified: " + ToProgramText(detail));
        return false;
    }
    if (code == QNetworkReply::TimeoutError) {
        SetError(error, CallOutcome::TimedOut, "The server " + host + " did not answer in time.");
        return false;
    }
    if (code != QNetworkReply::NoError) {
        SetError(error, CallOutcome::NoConnection,
                 "The server " + host + " could not be reached: " + ToProgramText(reply->errorString()));
        return false;
    }
    SetError(error, CallOutcome::Malformed, "The server " + host + " gave no HTTP answer.");
    return false;
}

} // namespace

// Example with the default 45000 ms and 4096 bytes a second: 409600 bytes sent earn 100000 ms, so
// the deadline is 145000 while sending goes on. If sending ended at 20000 ms, only 20000 of that
// counts; 40960 bytes received then add 10000, giving 75000.
std::int64_t CallDeadlineMs(const TransportTimeouts& timeouts, std::int64_t sent, std::int64_t received,
                            std::int64_t sendEndMs) {
    // At least 1, so a rate of zero cannot divide by zero.
    const std::int64_t rate = std::max(1, timeouts.minBytesPerSecond);
    std::int64_t bySending = std::max<std::int64_t>(0, sent) * 1000 / rate;
    if (sendEndMs >= 0) {
        // The request is out: what sending earned and did not use is no
        // time to wait for the answer.
        bySending = std::min(bySending, sendEndMs);
    }
    return std::int64_t{std::max(1, timeouts.callMs)} + bySending + std::max<std::int64_t>(0, received) * 1000 / rate;
}

// Keeps the outer flag for the destructor to put back, so scopes must end in reverse order on the
// thread that opened them. Only the pointer is stored: the flag has to outlive the scope. A null
// flag hides the outer one while this scope lives.
CancelScope::CancelScope(const std::atomic<bool>* flag) : previous_(t_cancelScope) {
    t_cancelScope = flag;
}

CancelScope::~CancelScope() {
    t_cancelScope = previous_;
}

const std::atomic<bool>* CancelScope::Current() {
    return t_cancelScope;
}

// Returns a copy, so a call that has begun keeps its waits whatever SetTimeouts does meanwhile.
TransportTimeouts CurrentTimeouts() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_timeouts;
}

void SetTimeouts(const TransportTimeouts& timeouts) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_timeouts = timeouts;
}

// Appends without looking for duplicates.
void AddTrustedCaCertificates(const QList<QSslCertificate>& certificates) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_addedCas += certificates;
}

bool AddTrustedCaFile(const QString& path) {
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty()) {
        return false;
    }
    // Called without the lock, which AddTrustedCaCertificates takes itself.
    AddTrustedCaCertificates(certificates);
    return true;
}

void ClearTrustedCaCertificates() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_addedCas.clear();
}

bool IsHttpsUrl(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.isLocalFile() == false;
}

bool PostSoap(const QUrl& url, const QByteArray& soapAction, QIODevice& body, std::int64_t bodySize,
              std::int64_t maxAnswerBytes, QByteArray& answer, int& httpStatus, CallError& error,
              const std::atomic<bool>* cancel) {
    answer.clear();
    httpStatus = 0;
    if (!CheckRequest(url, error)) {
        return false;
    }
    QNetworkRequest request = MakeRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, QVariant::fromValue<qint64>(bodySize));
    request.setRawHeader("SOAPAction", '"' + soapAction + '"');
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.post(request, &body);
    // With an empty body no upload progress can mark the end of sending, so the runner then relies
    // on the requestSent signal.
    ReplyRunner runner(reply, CurrentTimeouts(), cancel, bodySize > 0);
    const std::string host = HostOf(url);
    const auto stop = runner.Run([&](const QByteArray& piece) {
        // Checked before appending, so the answer never grows past the limit: with a limit of 100
        // and 90 bytes held, a piece of 10 is taken and one of 20 is refused.
        if (answer.size() + piece.size() > maxAnswerBytes) {
            SetError(error, CallOutcome::TooLarge, "The answer of the server " + host + " is too large.");
            return false;
        }
        answer += piece;
        return true;
    }, [&](std::int64_t length) {
        if (length > maxAnswerBytes) {
            SetError(error, CallOutcome::TooLarge, "The answer of the server " + host + " is too large.");
            return false;
        }
        return true;
    });
    const bool ok = JudgeReply(reply, stop, runner, url, true, httpStatus, error);
    // After the last use of the reply and before its manager, which would otherwise delete it as
    // its child. The runner is asked only for its own fields afterwards.
    delete reply;
    if (!ok) {
        // A failed call hands back no partial answer.
        answer.clear();
        error.requestSent = runner.RequestSent();
    }
    return ok;
}

bool HttpsGet(const QUrl& url, QIODevice& sink,
              const std::function<void(std::int64_t received, std::int64_t total)>& progress,
              const std::atomic<bool>* cancel, std::int64_t maxBytes, CallError& error) {
    if (!CheckRequest(url, error)) {
        return false;
    }
    const std::atomic<bool>* scope = CancelScope::Current();
    // A flag that is already set ends the call before anything is sent.
    if ((cancel != nullptr && cancel->load()) || (scope != nullptr && scope->load())) {
        SetError(error, CallOutcome::Cancelled, "The transfer was cancelled.");
        return false;
    }
    QNetworkRequest request = MakeRequest(url);
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(request);
    std::int64_t received = 0;
    const std::string host = HostOf(url);
    ReplyRunner runner(reply, CurrentTimeouts(), cancel, false);
    const auto stop = runner.Run([&](const QByteArray& piece) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            return true; // an error page is not written; JudgeReply reports the status
        }
        if (received + piece.size() > maxBytes) {
            SetError(error, CallOutcome::TooLarge, "The file offered by the server " + host + " is too large.");
            return false;
        }
        // A short write counts as a failure. Pieces written earlier stay in the sink, so after
        // false the caller must discard what it holds.
        if (sink.write(piece) != piece.size()) {
            SetError(error, CallOutcome::LocalError, "The downloaded file could not be written.");
            return false;
        }
        received += piece.size();
        if (progress) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            progress(received, length.isValid() ? length.toLongLong() : -1);
        }
        return true;
    }, [&](std::int64_t length) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a file is measured. A long error page passes here, so that JudgeReply can report
        // its HTTP status instead of a size problem.
        if (status == 200 && length > maxBytes) {
            SetError(error, CallOutcome::TooLarge, "The file offered by the server " + host + " is too large.");
            return false;
        }
        return true;
    });
    // Needed only for the call: on an HTTP error the status reaches the caller in
    // error.httpStatus.
    int httpStatus = 0;
    const bool ok = JudgeReply(reply, stop, runner, url, false, httpStatus, error);
    delete reply;
    return ok;
}

} // namespace online
