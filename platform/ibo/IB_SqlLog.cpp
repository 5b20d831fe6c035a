/*
 * Collects SQL statements in memory and writes them to one file in a private folder. Add only
 * extends the text; the file is written when Write runs, called directly or from the destructor.
 * Write asks Path, which asks FolderPath, and an empty folder there ends as EACCES with no file
 * written.
 */
#include "platform/ibo/IB_SqlLog.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <utility>

namespace IBO {

namespace {

constexpr const char* kNewLine = "\r\n";
constexpr const char* kItemEnd = "----*/";

} // namespace

TIB_SqlLog::TIB_SqlLog(std::string fileName, const std::string& title)
    : fileName_(std::move(fileName)), text_(title + kNewLine) {}

TIB_SqlLog::~TIB_SqlLog() {
    // An earlier Write does not clear text_, so the whole log is handed over again here.
    Write();
}

void TIB_SqlLog::Add(const std::string& item) {
    text_ += MaskLiterals(item);
    text_ += kNewLine;
    text_ += kItemEnd;
    text_ += kNewLine;
}

// One '?' stands for a whole text, whatever its length: N = 'O''Neil' becomes N = '?', and the
// empty text '' becomes '?' too.
std::string TIB_SqlLog::MaskLiterals(const std::string& sql) {
    std::string masked;
    masked.reserve(sql.size());
    bool quoted = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (!quoted) {
            masked += c;
            if (c == '\'') {
                quoted = true;
            }
            continue;
        }
        if (c != '\'') {
            continue;
        }
        // A doubled apostrophe stays inside the text.
        if (i + 1 < sql.size() && sql[i + 1] == '\'') {
            ++i;
            continue;
        }
        masked += "?'";
        quoted = false;
    }
    // A text left open is masked to its end.
    if (quoted) {
        masked += "?";
    }
    return masked;
}

std::string TIB_SqlLog::FolderPath() {
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (location.isEmpty()) {
        return {};
    }
    // The parents may be shared folders; only the program's own is private.
    const QFileInfo info(location);
    // Makes the parents only; the last folder is left to EnsurePrivateFolder, whose failure yields
    // an empty path.
    QDir().mkpath(info.absolutePath());
    const std::string folder = info.absoluteFilePath().toStdString();
    if (!win::EnsurePrivateFolder(folder)) {
        return {};
    }
    return folder + "/";
}

std::string TIB_SqlLog::Path() const {
    const std::string folder = FolderPath();
    return folder.empty() ? std::string() : folder + fileName_;
}

int TIB_SqlLog::Write() const {
    const std::string path = Path();
    if (path.empty()) {
        return EACCES;
    }
    return win::WriteFileAtomically(path, text_, 0600);
}

} // namespace IBO
