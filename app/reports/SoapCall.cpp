#include "app/reports/SoapCall.h"

#include "app/reports/Base64FileBody.h"
#include "platform/win/Cp1252.h"

#include <QBuffer>

namespace online {

QString FromProgramText(const std::string& text) {
    return QString::fromStdString(win::Cp1252ToUtf8(text));
}

std::string ToProgramText(const QString& text) {
    return win::Utf8ToCp1252(text.toStdString());
}

bool MalformedAnswer(const char* server, const std::string& detail, CallError& error) {
    error.outcome = CallOutcome::Malformed;
    error.httpStatus = 0;
    error.text = std::string("The answer of the ") + server + " could not be read: " + detail + ".";
    return false;
}

bool SoapCall(const QUrl& endpoint, const soap::Service& service, const soap::Message& request,
              const QString& streamedFile, std::int64_t maxAnswerBytes, const char* server,
              soap::Envelope& answer, CallError& error, const std::atomic<bool>* cancel) {
    error = CallError{};
    QByteArray response;
    int httpStatus = 0;
    bool posted = false;
    const QByteArray action = service.SoapAction(request.operation);
    if (streamedFile.isEmpty()) {
        QByteArray bytes = soap::WriteEnvelope(service, request);
        QBuffer body(&bytes);
        body.open(QIODevice::ReadOnly);
        posted = PostSoap(endpoint, action, body, bytes.size(), maxAnswerBytes, response, httpStatus, error, cancel);
    } else {
        QByteArray head;
        QByteArray tail;
        if (!soap::WriteEnvelopeParts(service, request, head, tail)) {
            error.outcome = CallOutcome::LocalError;
            error.text = "The request could not be prepared.";
            return false;
        }
        Base64FileBody body(head, streamedFile, tail);
        if (!body.open(QIODevice::ReadOnly)) {
            error.outcome = CallOutcome::LocalError;
            error.text = "The file " + ToProgramText(streamedFile) + " could not be read.";
            return false;
        }
        posted = PostSoap(endpoint, action, body, body.size(), maxAnswerBytes, response, httpStatus, error, cancel);
    }
    if (!posted) {
        return false;
    }
    soap::ReadLimits limits;
    limits.maxBytes = maxAnswerBytes;
    std::string problem;
    if (!soap::ReadEnvelope(response, limits, answer, problem)) {
        if (httpStatus != 200) {
            error.outcome = CallOutcome::HttpError;
            error.httpStatus = httpStatus;
            error.text = std::string("The ") + server + " answered with the HTTP error " +
                         std::to_string(httpStatus) + ".";
            return false;
        }
        return MalformedAnswer(server, problem, error);
    }
    if (answer.isFault) {
        error.outcome = CallOutcome::Fault;
        error.httpStatus = httpStatus;
        error.text = std::string("The ") + server + " reported an error: " + ToProgramText(answer.fault.text) +
                     (answer.fault.code.isEmpty() ? "" : " (" + ToProgramText(answer.fault.code) + ")");
        return false;
    }
    if (httpStatus != 200) {
        error.outcome = CallOutcome::HttpError;
        error.httpStatus = httpStatus;
        error.text = std::string("The ") + server + " answered with the HTTP error " + std::to_string(httpStatus) + ".";
        return false;
    }
    if (answer.operationNamespace != service.operationNamespace ||
        answer.operation != request.operation + QLatin1String("Response")) {
        return MalformedAnswer(server, "it answers another operation", error);
    }
    if (answer.Part(QStringLiteral("return")) == nullptr) {
        return MalformedAnswer(server, "it holds no result", error);
    }
    return true;
}

} // namespace online
