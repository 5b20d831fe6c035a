/*
 * Judges what the transport brought back and either accepts the envelope or turns it into a
 * CallError with a text for the user. ReadSoapAnswer parses first and looks at the HTTP status
 * afterwards, then checks that the envelope answers the operation asked for. The failure helpers
 * return false, so a caller can fill the error and leave in one statement.
 */
#include "app/reports/SoapAnswer.h"

#include "app/reports/ProgramText.h"

#include <cstddef>

namespace online {

int EnumValue(const QString& name, std::span<const char* const> names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* EnumName(int value, std::span<const char* const> names, const char* fallback) {
    // The sign is tested before the cast, since a negative value would become a huge index.
    return value >= 0 && static_cast<std::size_t>(value) < names.size() ? names[static_cast<std::size_t>(value)]
                                                                          : fallback;
}

bool MalformedAnswer(const char* server, const std::string& detail, CallError& error) {
    error.outcome = CallOutcome::Malformed;
    error.httpStatus = 0;
    error.text = std::string("The answer of the ") + server + " could not be read: " + detail + ".";
    return false;
}

namespace {

bool HttpFailure(const char* server, int httpStatus, CallError& error) {
    error.outcome = CallOutcome::HttpError;
    error.httpStatus = httpStatus;
    error.text = std::string("The ") + server + " answered with the HTTP error " + std::to_string(httpStatus) + ".";
    return false;
}

} // namespace

bool ReadSoapAnswer(const QByteArray& response, int httpStatus, const soap::Service& service,
                    const QString& operation, std::int64_t maxAnswerBytes, const char* server,
                    soap::Envelope& answer, CallError& error) {
    soap::ReadLimits limits;
    limits.maxBytes = maxAnswerBytes;
    std::string problem;
    // A body that cannot be parsed counts as malformed only under status 200; an HTML page sent
    // with a 502 is told as the HTTP error.
    if (!soap::ReadEnvelope(response, limits, answer, problem)) {
        if (httpStatus != 200) {
            return HttpFailure(server, httpStatus, error);
        }
        return MalformedAnswer(server, problem, error);
    }
    // Tested before the status, because a SOAP fault usually arrives with HTTP 500 and its text
    // says more than the number.
    if (answer.isFault) {
        error.outcome = CallOutcome::Fault;
        error.httpStatus = httpStatus;
        error.text = std::string("The ") + server + " reported an error: " + ToProgramText(answer.fault.text) +
                     (answer.fault.code.isEmpty() ? "" : " (" + ToProgramText(answer.fault.code) + ")");
        return false;
    }
    if (httpStatus != 200) {
        return HttpFailure(server, httpStatus, error);
    }
    // A request for "Foo" accepts "FooResponse" and nothing else.
    if (answer.operationNamespace != service.operationNamespace ||
        answer.operation != operation + QLatin1String("Response")) {
        return MalformedAnswer(server, "it answers another operation", error);
    }
    if (answer.Part(QStringLiteral("return")) == nullptr) {
        return MalformedAnswer(server, "it holds no result", error);
    }
    return true;
}

} // namespace online
