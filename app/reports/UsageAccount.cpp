#include "app/reports/UsageAccount.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Cp1252.h"
#include "platform/win/Registry.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace calyra {
namespace {

// The file holds two lines: the name and the password, in UTF-8.
constexpr std::size_t kMaxAccountFileBytes = 4096;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// The whole file when it is a regular file of this user's that no one else
// may read or change; nothing otherwise.
bool ReadPrivateFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() &&
              (info.st_mode & 077) == 0 && static_cast<std::size_t>(info.st_size) <= kMaxAccountFileBytes;
    while (ok) {
        char buffer[1024];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > kMaxAccountFileBytes) {
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

std::string UsageAccountFile() { return FolderOf(win::UserRegistryFile()) + "/usage-account"; }

bool ParseUsageAccount(const std::string& bytes, TUsageAccount& account) {
    account = TUsageAccount{};
    const std::size_t first = bytes.find('\n');
    if (first == std::string::npos) {
        return false;
    }
    const std::size_t second = bytes.find('\n', first + 1);
    if (second == std::string::npos || second + 1 != bytes.size()) {
        return false;
    }
    TUsageAccount read;
    read.Name = win::Utf8ToCp1252(bytes.substr(0, first));
    read.Password = win::Utf8ToCp1252(bytes.substr(first + 1, second - first - 1));
    if (!read.IsSetUp() || HasLineBreak(read.Name) || HasLineBreak(read.Password)) {
        return false;
    }
    account = read;
    return true;
}

std::string FormatUsageAccount(const TUsageAccount& account) {
    if (!account.IsSetUp() || HasLineBreak(account.Name) || HasLineBreak(account.Password)) {
        return {};
    }
    return win::Cp1252ToUtf8(account.Name) + "\n" + win::Cp1252ToUtf8(account.Password) + "\n";
}

TUsageAccount ReadUsageAccount() {
    std::string bytes;
    TUsageAccount account;
    if (!ReadPrivateFile(UsageAccountFile(), bytes) || !ParseUsageAccount(bytes, account)) {
        return {};
    }
    return account;
}

bool WriteUsageAccount(const TUsageAccount& account) {
    const std::string path = UsageAccountFile();
    if (account.Name.empty()) {
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    }
    const std::string bytes = FormatUsageAccount(account);
    if (bytes.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(FolderOf(path), error);
    return win::WriteFileAtomically(path, bytes, 0600) == 0;
}

} // namespace calyra
