#include "app/reports/UsageAnswers.h"

#include "app/reports/SoapAnswer.h"

#include <QString>

namespace usageserver {
namespace {

const char* const kStatusNames[] = {"iOK", "iTimeout", "iError", "iCRCError", "iUnknown"};

} // namespace

const char* StatusName(iStatus status) {
    const int index = static_cast<int>(status);
    return index >= 0 && index <= 4 ? kStatusNames[index] : "iError";
}

bool StatusFromName(const QString& name, iStatus& status) {
    for (int i = 0; i <= 4; ++i) {
        if (name == QLatin1String(kStatusNames[i])) {
            status = static_cast<iStatus>(i);
            return true;
        }
    }
    return false;
}

bool ReadStatusAnswer(const soap::Envelope& answer, iStatus& result, online::CallError& error) {
    QString name;
    if (!soap::ReadText(answer.Part(QStringLiteral("return")), name) || !StatusFromName(name.trimmed(), result)) {
        return online::MalformedAnswer(kUsageServerName, "the status is missing or unknown", error);
    }
    return true;
}

} // namespace usageserver
