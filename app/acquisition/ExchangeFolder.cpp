/*
 * Holds a folder open by descriptor and works on its files relative to that descriptor, so a later
 * change of the path does not lead elsewhere. Open yields the object, a move hands the descriptor
 * on and leaves -1 behind, and the last holder closes it. ReadFile and ReadRecording both get
 * their file through OpenRegular, while CreateFile makes new ones. Two free functions turn trace
 * identifiers into file names and back, converting between code page 1252 and UTF-8.
 */
#include "app/acquisition/ExchangeFolder.h"

#include "app/patients/DosTraceFolder.h"
#include "app/shell/RecordingStream.h"
#include "data/RawDataFile.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Cp1252.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace calyra {

namespace {

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

bool HasTraceExtension(std::string_view name) {
    // The name must be longer than the extension: "a.trc" counts, a bare ".trc" does not.
    return name.size() > 4 && UpperAscii(name.substr(name.size() - 4)) == ".TRC";
}

} // namespace

std::optional<TExchangeFolder> TExchangeFolder::Open(const std::string& path) {
    // A zero byte would end the path early in c_str() and open a folder other than the one named.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    // The resolved path is opened as a folder and nothing else: a name
    // swapped for a link since then is not followed.
    const int fd = ::open(resolved, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    // Files in the folder can be reached only with search permission, so a folder without it is
    // refused here.
    if (::faccessat(fd, ".", X_OK, 0) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return TExchangeFolder(fd, resolved);
}

TExchangeFolder::TExchangeFolder(int fd, std::string canonical)
    : Fd(fd), Canonical(std::move(canonical)) {}

TExchangeFolder::TExchangeFolder(TExchangeFolder&& other) noexcept
    : Fd(std::exchange(other.Fd, -1)), Canonical(std::move(other.Canonical)) {}

TExchangeFolder& TExchangeFolder::operator=(TExchangeFolder&& other) noexcept {
    // Self-assignment would otherwise close the descriptor and keep its number.
    if (this != &other) {
        if (Fd >= 0) {
            ::close(Fd);
        }
        Fd = std::exchange(other.Fd, -1);
        Canonical = std::move(other.Canonical);
    }
    return *this;
}

TExchangeFolder::~TExchangeFolder() {
    if (Fd >= 0) {
        ::close(Fd);
    }
}

std::string TExchangeFolder::FindNoCase(std::string_view name) const {
    // closedir closes the descriptor it was given, so it gets a duplicate and Fd stays open. The
    // duplicate shares its read position with Fd, hence the rewind before reading.
    const int fd = ::dup(Fd);
    if (fd < 0) {
        return {};
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return {};
    }
    ::rewinddir(dir);
    const std::string wanted = UpperAscii(name);
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        // The first match in directory order wins when several names differ only in case.
        if (UpperAscii(entry->d_name) == wanted) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool TExchangeFolder::CreateFile(const std::string& name, std::string_view bytes) const {
    if (!IsPlainFileName(name)) {
        return false;
    }
    // O_EXCL: an existing file, or a link of that name, is never opened.
    const int fd = ::openat(Fd, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // The data counts as written only once fsync has succeeded too. The close below runs in either
    // case and can itself report an error; the incomplete file is then removed.
    const bool written = win::WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlinkat(Fd, name.c_str(), 0);
        return false;
    }
    return true;
}

int TExchangeFolder::OpenRegular(const std::string& name) const {
    if (!IsPlainFileName(name)) {
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer. The type is then
    // checked on the open descriptor, so the answer holds for the very file that will be read.
    const int fd =
        ::openat(Fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::string> TExchangeFolder::ReadFile(const std::string& name,
                                                     std::size_t maxBytes) const {
    const int fd = OpenRegular(name);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The limit is tested before appending, so a file of exactly maxBytes is accepted and one
        // byte more gives nothing. Only a read of 0, the end of the file, returns the bytes.
        if (got <= 0 || bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            ::close(fd);
            return got == 0 ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::unique_ptr<RawDataFile> TExchangeFolder::ReadRecording(const std::string& name) const {
    const int fd = OpenRegular(name);
    if (fd < 0) {
        return nullptr;
    }
    // The stream reads the very file checked.
    std::ifstream in("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
    ::close(fd);
    // The stream opened a descriptor of its own, so closing fd does not affect it.
    if (!in.is_open()) {
        return nullptr;
    }
    return ReadRecordingStream(in);
}

std::vector<std::string> TExchangeFolder::TraceFiles() const {
    std::vector<std::string> names;
    const int fd = ::dup(Fd);
    if (fd < 0) {
        return names;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name[0] == '.' || !IsPlainFileName(name) || !HasTraceExtension(name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(Fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    // readdir promises no order. The sort goes by bytes, so "B.TRC" comes before "a.TRC".
    std::sort(names.begin(), names.end());
    return names;
}

std::string ExportFileName(const std::string& traceId) {
    std::string name = traceId;
    // The search minds case and looks anywhere in the name: "A.TRC" stays as it is, while "a.trc"
    // becomes "a.trc.TRC".
    if (name.find(".TRC") == std::string::npos) {
        name += ".TRC";
    }
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') {
            c = '_';
        }
    }
    // The name holds at least ".TRC" here, so the first character exists; an empty identifier ends
    // as "_TRC".
    if (name[0] == '.') {
        name[0] = '_';
    }
    return win::Cp1252ToUtf8(name);
}

std::optional<std::string> TraceIdOfFile(const std::string& fileName, std::size_t maxLength) {
    const std::string id = win::Utf8ToCp1252(fileName);
    // The way back must give the same name, which refuses text the code page cannot hold. The
    // length is counted after conversion, so "é" is one character, not two bytes.
    if (id.empty() || id.size() > maxLength || win::Cp1252ToUtf8(id) != fileName) {
        return std::nullopt;
    }
    for (const char c : id) {
        // The test goes by code point, not by byte: 0x80 is the euro sign, U+20AC, and passes.
        const char32_t point = win::Cp1252ToCodePoint(static_cast<unsigned char>(c));
        if (point < 0x20 || (point >= 0x7F && point < 0xA0)) {
            return std::nullopt;
        }
    }
    return id;
}

} // namespace calyra
