// The link log: one line per link event, kept in memory and appended to
// the log file (the path of the setting "\TScan\LogFile") when the program
// is idle, when it may close and when it ends. The file is never created
// here: while it is missing the lines wait, and the oldest go once more
// than kMaxTScanLogBuffer bytes wait.

#include "app/shell/CALYRAApp.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A text of the partner's (a comment, a folder) may hold line breaks or
// other control characters: each becomes a blank, so one event stays one line.
void AppendOneLine(std::string& line, std::string_view text) {
    for (const char c : text) {
        line.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
    }
}

std::string LogLineStart() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d:%03d ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(milliseconds));
    return text;
}

// How many of `bytes` reached the file.
std::size_t WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    return done;
}

} // namespace

void CALYRAApp::LogTScan(std::string_view event, std::string_view text, std::string_view detail) {
    if (!TScanLogging) {
        return;
    }
    std::string line = LogLineStart();
    AppendOneLine(line, event);
    AppendOneLine(line, text);
    if (!detail.empty()) {
        line.push_back(' ');
        AppendOneLine(line, detail);
    }
    line.push_back('\n');
    TScanLogBuffer += line;
    if (TScanLogBuffer.size() > kMaxTScanLogBuffer) {
        // The oldest whole lines go.
        const std::size_t excess = TScanLogBuffer.size() - kMaxTScanLogBuffer;
        const std::size_t cut = TScanLogBuffer.find('\n', excess - 1);
        TScanLogBuffer.erase(0, cut == std::string::npos ? TScanLogBuffer.size() : cut + 1);
    }
    // Written once the program has done what it is doing.
    if (QCoreApplication::instance()) {
        if (!TScanLogFlushTimer) {
            TScanLogFlushTimer = std::make_unique<QTimer>();
            TScanLogFlushTimer->setSingleShot(true);
            TScanLogFlushTimer->setInterval(0);
            QObject::connect(TScanLogFlushTimer.get(), &QTimer::timeout, [this] { FlushTScanLog(); });
        }
        if (!TScanLogFlushTimer->isActive()) {
            TScanLogFlushTimer->start();
        }
    }
}

void CALYRAApp::FlushTScanLog() {
    if (!TScanLogging || TScanLogBuffer.empty()) {
        return;
    }
    // Appended to, never created: a missing file keeps the lines waiting.
    // Only a regular file is written to (a pipe at that path would hold the program up).
    const int fd = ::open(TScanLogPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        TScanLogBuffer.erase(0, WriteAll(fd, TScanLogBuffer));
    }
    ::close(fd);
}
