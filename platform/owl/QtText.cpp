#include "platform/owl/QtText.h"

#include "platform/win/Cp1252.h"

#include <QFile>

#include <algorithm>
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

namespace OWL {

std::string FileSystemName(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString QtFileName(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

namespace {

// A UTF-16 unit stands for a character of code page 1252 (a surrogate
// half never does: the code page has no character beyond U+FFFF).
bool UnitFitsCp1252(QChar unit) {
    return !unit.isSurrogate() && win::CodePointToCp1252(unit.unicode()) >= 0;
}

} // namespace

bool FitsCp1252(const QString& text) { return std::all_of(text.cbegin(), text.cend(), UnitFitsCp1252); }

QString WithinCp1252(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar unit : text) {
        if (UnitFitsCp1252(unit)) {
            kept += unit;
        }
    }
    return kept;
}

} // namespace OWL
