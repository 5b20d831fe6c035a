/*
 * Writes messages to standard error as single lines, flushed at once. Message boxes take the same
 * path, since their handler calls Log.
 */
#include "backup/service/BackupLog.h"

#include "platform/win/MessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace calyrabackup {

void Log(const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    // Text beyond 2047 characters is cut off; the buffer is not overrun and the line stays
    // terminated.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // One write per line, so lines of two threads never mix.
    std::fprintf(stderr, "calyrabackup: %s\n", line);
    std::fflush(stderr);
}

void LogMessageBoxes() {
    win::SetMessageBoxHandler(
        [](HWND, const std::string& text, const std::string& caption, UINT type) {
            Log("%s: %s", caption.c_str(), text.c_str());
            return win::DefaultMessageBoxAnswer(type);
        });
}

} // namespace calyrabackup
