// The usage server's answers under libFuzzer, read as its client reads
// them: the answer to SendMessageA or UploadFile (the first byte's lowest
// bit picks the operation, its top bit makes the HTTP status 500 instead of
// 200) is checked as an answer of that operation and its status read. Any
// bytes end in a status of the service or a failure with a text for the
// user.

#include "app/reports/SoapAnswer.h"
#include "app/reports/SoapEnvelope.h"
#include "app/reports/UsageAnswers.h"
#include "app/reports/UsageServer.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const QString operation = (data[0] & 1) != 0 ? QStringLiteral("UploadFile") : QStringLiteral("SendMessageA");
    const int httpStatus = (data[0] & 0x80) != 0 ? 500 : 200;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    soap::Envelope answer;
    online::CallError error;
    usageserver::iStatus status = usageserver::iError;
    const bool read = online::ReadSoapAnswer(body, httpStatus, soap::UsageServerService(), operation,
                                             usageserver::kMaxUsageAnswer, usageserver::kUsageServerName, answer,
                                             error) &&
                      usageserver::ReadStatusAnswer(answer, status, error);
    if (read ? (status < usageserver::iOK || status > usageserver::iUnknown ||
                error.outcome != online::CallOutcome::Answered)
             : (error.outcome == online::CallOutcome::Answered || error.text.empty())) {
        std::abort();
    }
    return 0;
}
