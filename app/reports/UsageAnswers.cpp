/*
 * Translates the usage server's status between enum and name, and reads it from the "return" part
 * of an answer, where a missing or unknown name is an error.
 */
#include "app/reports/UsageAnswers.h"

#include "app/reports/SoapAnswer.h"

#include <QString>

namespace usageserver {
namespace {

// StatusName passes the enum's integer value with this table, so the order must follow iStatus.
const char* const kStatusNames[] = {"iOK", "iTimeout", "iError", "iCRCError", "iUnknown"};

} // namespace

const char* StatusName(iStatus status) {
    return online::EnumName(static_cast<int>(status), kStatusNames, "iError");
}

bool StatusFromName(const QString& name, iStatus& status) {
    return online::EnumFromName(name, kStatusNames, status);
}

bool ReadStatusAnswer(const soap::Envelope& answer, iStatus& result, online::CallError& error) {
    QString name;
    if (!soap::ReadText(answer.Part(QStringLiteral("return")), name) || !StatusFromName(name.trimmed(), result)) {
        return online::MalformedAnswer(kUsageServerName, "the status is missing or unknown", error);
    }
    return true;
}

} // namespace usageserver
