/*
 * Reads small files whole and copies larger ones while hashing them, with a size limit in both
 * cases. Each function opens its source and then checks the open descriptor with fstat, so the
 * file examined is the file read, even if the path is changed meanwhile. The results are only
 * meaningful when the functions return true; after a false, the outputs and the target may hold
 * partial data.
 */
#include "app/reports/UpdateHelperFiles.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace calyra::updates {

bool ReadSmallFile(const char* path, std::size_t limit, std::string& bytes) {
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bytes.clear();
    char buffer[4096];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            bytes.append(buffer, static_cast<std::size_t>(n));
            // A file of exactly limit bytes passes; one byte more ends the loop with false.
            ok = bytes.size() <= limit;
        }
    }
    ::close(fd);
    return ok;
}

bool CopyPackage(const char* source, const std::string& target, std::uint64_t size, std::string& sha256,
                 std::uint64_t& copied) {
    const int in = ::open(source, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        return false;
    }
    struct stat info{};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return false;
    }
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<unsigned char> buffer(64 * 1024);
    copied = 0;
    bool ok = true;
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        copied += static_cast<std::uint64_t>(n);
        // Only too much data fails here. A shorter file still gives true, so the caller has to
        // compare copied with size.
        if (copied > size) {
            ok = false;
            break;
        }
        crypto_hash_sha256_update(&state, buffer.data(), static_cast<unsigned long long>(n));
        ok = ::write(out, buffer.data(), static_cast<std::size_t>(n)) == n;
    }
    ::close(in);
    // close comes first in the test so that it runs even after a failure, and a write error it
    // reports late counts too.
    ok = ::close(out) == 0 && ok;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    sha256.clear();
    char pair[3];
    for (const unsigned char b : digest) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        sha256 += pair;
    }
    return ok;
}

} // namespace calyra::updates
