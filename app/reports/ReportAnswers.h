#pragma once

// Reading the report server's answers, one reader per operation, and what
// ReportDownloadFile makes of a downloaded report. The readers take the
// answer envelope as ReadSoapAnswer (SoapAnswer.h) checked it and touch no
// network, so any bytes a server may send can be read through them; the
// client calls (ReportServer.h) use them and nothing else.

#include "app/reports/OnlineTransport.h"
#include "app/reports/ReportServer.h"
#include "app/reports/SoapEnvelope.h"

#include <cstdint>

namespace reportserver {

// The service's name in the error texts.
inline constexpr char kReportServerName[] = "report server";
// The most an answer may be: a download's (the report's base64 text and
// its envelope) and any other's.
constexpr std::int64_t kMaxDownloadAnswer = (kMaxReportBytes + 2) / 3 * 4 + (std::int64_t{1} << 20);
constexpr std::int64_t kMaxSmallAnswer = std::int64_t{1} << 20;

// Each reader returns false with `error` filled (Malformed) when the answer
// lacks what its operation must give; the answer's own status goes into the
// result, and the other members are read only when it is iOK.
// Logout, UploadFile and AcknowledgeFile: a bare status.
bool ReadStatusAnswer(const soap::Envelope& answer, iStatus& result, online::CallError& error);
bool ReadLoginAnswer(const soap::Envelope& answer, TSessionStruct& result, online::CallError& error);
bool ReadDownloadAnswer(const soap::Envelope& answer, TFileDownloadStruct& result, online::CallError& error);
bool ReadQueryReportsAnswer(const soap::Envelope& answer, TReportQueryStruct& result, online::CallError& error);
bool ReadPricesAnswer(const soap::Envelope& answer, TPriceStruct& result, online::CallError& error);

// The report of an iOK download: its CRC-32 checked, its size bounded,
// written into a new file of the private download folder and, when it came
// compressed, decompressed there (at most kMaxReportBytes). Status iOK
// with the file's path; iCRCError or iError with no file left behind and
// `error.text` saying why.
ReportStruct TakeDownloadedReport(const TFileDownloadStruct& download, online::CallError& error);

} // namespace reportserver
