#pragma once

// One SOAP operation over HTTPS, shared by the report and usage server
// clients: writes the request, posts it (streaming a file into its base64
// value when the message has one), reads and checks the answer.

#include "app/reports/OnlineTransport.h"
#include "app/reports/SoapAnswer.h"
#include "app/reports/SoapEnvelope.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <string>

namespace online {

// Calls `request.operation` of `service` at `endpoint`. When `streamedFile`
// is not empty, the message's streamed base64 value carries that file's
// content. The answer must be the operation's response (its name with
// "Response", in the operation namespace) within `maxAnswerBytes`; a SOAP
// fault, an HTTP error or a malformed answer fills `error` and returns
// false (ReadSoapAnswer). `server` names the service in error texts
// ("report server").
bool SoapCall(const QUrl& endpoint, const soap::Service& service, const soap::Message& request,
              const QString& streamedFile, std::int64_t maxAnswerBytes, const char* server,
              soap::Envelope& answer, CallError& error, const std::atomic<bool>* cancel = nullptr);

} // namespace online
