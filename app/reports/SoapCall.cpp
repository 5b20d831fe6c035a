/*
 * Runs one SOAP operation from request to checked answer. A message without a file is built whole
 * in memory; with a file, the envelope is written as a head and a tail and the file's content goes
 * between them. Both ways end in the same post and the same reading of the answer.
 */
#include "app/reports/SoapCall.h"

#include "app/reports/Base64FileBody.h"
#include "app/reports/ProgramText.h"

#include <QBuffer>

namespace online {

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
        // QBuffer reads from `bytes` by pointer, so the array must outlive the post.
        QBuffer body(&bytes);
        body.open(QIODevice::ReadOnly);
        posted = PostSoap(endpoint, action, body, bytes.size(), maxAnswerBytes, response, httpStatus, error, cancel);
    } else {
        QByteArray head;
        QByteArray tail;
        // Fails when the message's parts hold no streamed value, as there is then no place for the
        // file.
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
    // The answer is read only after a successful post; otherwise the error left by PostSoap
    // stands.
    return posted && ReadSoapAnswer(response, httpStatus, service, request.operation, maxAnswerBytes, server,
                                    answer, error);
}

} // namespace online
