#include "platform/owl/QtText.h"

#include "platform/win/Cp1252.h"

#include <cstring>

namespace OWL::detail {

QString FromCp1252(const char* text, int count) {
    if (!text) {
        return {};
    }
    const std::size_t length = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
    return QString::fromStdString(win::Cp1252ToUtf8(std::string_view(text, length)));
}

QString FromCp1252(const std::string& text) { return FromCp1252(text.data(), static_cast<int>(text.size())); }

std::string ToCp1252(const QString& text) { return win::Utf8ToCp1252(text.toStdString()); }

} // namespace OWL::detail
