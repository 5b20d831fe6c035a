#pragma once

// Reading the usage server's answers (both of its operations answer a bare
// status) from the answer envelope as ReadSoapAnswer (SoapAnswer.h) checked
// it; it touches no network, so any bytes a server may send can be read
// through it. The client (UsageServer.h) uses it and nothing else.

#include "app/reports/OnlineTransport.h"
#include "app/reports/SoapEnvelope.h"
#include "app/reports/UsageServer.h"

#include <cstdint>

namespace usageserver {

// The service's name in the error texts.
inline constexpr char kUsageServerName[] = "usage server";
// The most an answer may be.
constexpr std::int64_t kMaxUsageAnswer = std::int64_t{1} << 20;

// The answer's status; false with `error` filled (Malformed) when it is
// missing or not one of the service's names.
bool ReadStatusAnswer(const soap::Envelope& answer, iStatus& result, online::CallError& error);

} // namespace usageserver
