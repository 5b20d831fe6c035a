/*
 * Keeps one account in a small private file beside the user's registry file, converting between
 * cp1252 in memory and UTF-8 on disk. Reading goes through the parser and writing through the
 * formatter, and both refuse the same accounts, so what is written can be read back. Failures show
 * as an empty account or false, without a reason.
 */
#include "app/reports/UsageAccount.h"

#include "platform/win/Cp1252.h"
#include "platform/win/PrivateFile.h"
#include "platform/win/Registry.h"

#include <cerrno>
#include <filesystem>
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

} // namespace

std::string UsageAccountFile() { return FolderOf(win::UserRegistryFile()) + "/usage-account"; }

bool ParseUsageAccount(const std::string& bytes, TUsageAccount& account) {
    account = TUsageAccount{};
    const std::size_t first = bytes.find('\n');
    if (first == std::string::npos) {
        return false;
    }
    // The second line break must be the last byte, so a missing one or a third line is refused.
    // "anna\nsecret\n" has breaks at 4 and 11 and a size of 12, and gives "anna" and "secret".
    const std::size_t second = bytes.find('\n', first + 1);
    if (second == std::string::npos || second + 1 != bytes.size()) {
        return false;
    }
    TUsageAccount read;
    read.Name = win::Utf8ToCp1252(bytes.substr(0, first));
    read.Password = win::Utf8ToCp1252(bytes.substr(first + 1, second - first - 1));
    // Splitting at line feeds leaves carriage returns in place, so a file with CRLF line ends is
    // refused here.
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
    if (!win::ReadPrivateFile(UsageAccountFile(), kMaxAccountFileBytes, bytes) || !ParseUsageAccount(bytes, account)) {
        return {};
    }
    return account;
}

bool WriteUsageAccount(const TUsageAccount& account) {
    const std::string path = UsageAccountFile();
    if (account.Name.empty()) {
        // A file that is already gone counts as removed.
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    }
    const std::string bytes = FormatUsageAccount(account);
    if (bytes.empty()) {
        return false;
    }
    std::error_code error;
    // The error is ignored on purpose: without the folder the write below fails and reports it.
    std::filesystem::create_directories(FolderOf(path), error);
    return win::WritePrivateFile(path, bytes) == 0;
}

} // namespace calyra
