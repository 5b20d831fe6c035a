#pragma once

// Reading a SOAP operation's answer, shared by the report and usage server
// clients: the bytes and HTTP status the transport brought back become the
// operation's checked answer envelope, or a failure with a text for the
// user. It touches no network, so it reads any bytes a server may send.

#include "app/reports/OnlineTransport.h"
#include "app/reports/SoapEnvelope.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <string>

namespace online {

// Reads `response`, the body of an answer with HTTP status `httpStatus`
// (200, or 500 that carries a fault), to the operation `operation` of
// `service`. The answer must be the operation's response (its name with
// "Response", in the operation namespace) with a "return" part, within
// `maxAnswerBytes`; a SOAP fault, an HTTP error or a malformed answer
// fills `error` and returns false. `server` names the service in error
// texts ("report server").
bool ReadSoapAnswer(const QByteArray& response, int httpStatus, const soap::Service& service,
                    const QString& operation, std::int64_t maxAnswerBytes, const char* server,
                    soap::Envelope& answer, CallError& error);

// The value of an enumeration that travels as the name of its value: the
// index of `name` in `names`, or -1 when it is none of them.
int EnumValue(const QString& name, std::span<const char* const> names);
// The same into an enumeration whose values count from 0 in the order of
// `names`; false, and `value` untouched, when `name` is none of them.
template <typename Enum>
bool EnumFromName(const QString& name, std::span<const char* const> names, Enum& value) {
    const int index = EnumValue(name, names);
    if (index < 0) {
        return false;
    }
    value = static_cast<Enum>(index);
    return true;
}
// The name of `value`, or `fallback` when it has none.
const char* EnumName(int value, std::span<const char* const> names, const char* fallback);

// Marks an answer that arrived but cannot be understood.
bool MalformedAnswer(const char* server, const std::string& detail, CallError& error);

} // namespace online
