/*
 * Turns an alias file into two parallel lists of names and paths, and such lists back into a file.
 * Reading applies ParseAliasLine to one line after another and skips what holds no alias. Writing
 * checks every named entry with UnsafeAliasText first and only then touches the disk, through a
 * temporary file that replaces the old one. AliasReadsBack lets a caller put the same question for
 * a single entry beforehand.
 */
#include "app/patients/AliasFile.h"

#include "platform/win/AtomicFile.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace calyra {

namespace {

constexpr std::size_t kMaxLine = 515;
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxPath = 260;

std::string TrimTrailingBlanks(std::string text) {
    // Only spaces count as blanks, not tabs. A text of nothing but spaces becomes empty.
    const std::size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

// Applies the alias file's rules to one line; false when it holds no alias.
bool ParseAliasLine(const std::string& line, std::string& name, std::string& path) {
    // "#" marks a comment only as the very first character; after a blank it belongs to the name.
    if (line.empty() || line[0] == '#')
        return false;
    const std::size_t begin = line.find_first_not_of(' ');
    const std::size_t equals = line.find('=');
    if (begin == std::string::npos || equals == std::string::npos || equals < begin)
        return false;
    // The first "=" divides the line, so a path may hold further ones: "db = /data/a=b.fdb" gives
    // "db" and "/data/a=b.fdb".
    name = TrimTrailingBlanks(line.substr(begin, equals - begin)).substr(0, kMaxName);
    const std::size_t pathBegin = line.find_first_not_of(' ', equals + 1);
    path = pathBegin == std::string::npos ? std::string()
                                          : TrimTrailingBlanks(line.substr(pathBegin));
    path = path.substr(0, kMaxPath);
    return !name.empty() && !path.empty();
}

// A name or path that would not read back as written, or would add a line.
bool UnsafeAliasText(const std::string& text, bool isName) {
    // A line break would split the entry into two lines.
    if (text.find_first_of("\r\n") != std::string::npos)
        return true;
    // Outer blanks are dropped on reading, so the text would come back shorter.
    if (!text.empty() && (text.front() == ' ' || text.back() == ' '))
        return true;
    if (isName && (text.find('=') != std::string::npos || text.front() == '#'))
        return true;
    return text.size() > (isName ? kMaxName : kMaxPath);
}

} // namespace

bool AliasReadsBack(const std::string& name, const std::string& path) {
    return !UnsafeAliasText(name, true) && !UnsafeAliasText(path, false);
}

void ReadAliasFile(const std::string& file, std::vector<std::string>& names, std::vector<std::string>& paths) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Measured before the carriage return is taken off, so that byte counts too. The cut line
        // is still parsed, and reading ends after it.
        const bool tooLong = line.size() > kMaxLine;
        if (tooLong)
            line.resize(kMaxLine);
        // The file is opened in binary, so lines ending in CR LF keep their CR until here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string name;
        std::string path;
        if (ParseAliasLine(line, name, path)) {
            names.push_back(name);
            paths.push_back(path);
        }
        if (tooLong)
            break;
    }
}

bool WriteAliasFile(const std::vector<std::string>& names, const std::vector<std::string>& paths,
                    const std::string& file) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // An entry without a name is left out and does not make the call fail.
        if (names[i].empty())
            continue;
        const std::string path = i < paths.size() ? paths[i] : std::string();
        // One unfit entry refuses the whole list, before any file has been created.
        if (UnsafeAliasText(names[i], true) || UnsafeAliasText(path, false))
            return false;
        text += names[i] + " = " + path + "\n";
    }
    // Written beside the destination and renamed over it, so that a reader
    // sees the old file or the new one, never a part.
    std::string temporary = file + ".XXXXXX";
    // mkostemp fills in the six X in place, so `temporary` then holds the real name. The file lies
    // in the destination's folder, as rename cannot cross file systems.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The data is forced to disk before the rename, so that a crash cannot leave the new name on
    // unwritten contents.
    const bool written = win::WriteAll(fd, text) && fsync(fd) == 0;
    // Closed whether or not the write succeeded, so the descriptor does not leak.
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace calyra
