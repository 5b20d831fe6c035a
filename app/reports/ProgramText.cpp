/*
 * Converts by way of UTF-8, the encoding QString uses for std::string, in both directions.
 */
#include "app/reports/ProgramText.h"

#include "platform/win/Cp1252.h"

namespace online {

QString FromProgramText(const std::string& text) {
    return QString::fromStdString(win::Cp1252ToUtf8(text));
}

std::string ToProgramText(const QString& text) {
    return win::Utf8ToCp1252(text.toStdString());
}

} // namespace online
