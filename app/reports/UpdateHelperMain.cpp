// calyra-install-update: the elevated side of a program update. The
// program starts it through pkexec with three files it downloaded into its
// private folder: the update manifest, the manifest's detached signature
// and the package.
//
//   calyra-install-update <manifest> <signature> <package>
//
// It trusts none of them: it verifies the manifest's signature against the
// update key installed with the program (a root-owned file, never one the
// user names), copies the package into a folder of its own while it counts
// and hashes it, and hands that copy to the package tool only when its
// size and SHA-256 are the ones the signed manifest gives. So whatever
// happens to the user's files meanwhile, only a package the maker signed
// is installed. Exit status: the package tool's, or 2 when nothing was
// installed.
//
// A build for the tests (CALYRA_UPDATE_HELPER_TESTING) also takes
// "--key <file>" and "--installer <program>" before the three files; the
// installed helper never does.

#include "app/reports/UpdateManifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace calyra::updates;

int Refuse(const std::string& why) {
    std::fprintf(stderr, "calyra-install-update: %s; nothing was installed.\n", why.c_str());
    return 2;
}

// At most `limit` bytes of a regular file, opened without following a
// symbolic link; false when it is none or is larger.
bool ReadSmallFile(const char* path, std::size_t limit, std::string& bytes) {
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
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
            ok = bytes.size() <= limit;
        }
    }
    ::close(fd);
    return ok;
}

// Copies the package into `target` (a new file) while counting and
// hashing it; false when it is no regular file or is longer than `size`.
bool CopyPackage(const char* source, const std::string& target, std::uint64_t size, std::string& sha256,
                 std::uint64_t& copied) {
    const int in = ::open(source, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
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
        if (copied > size) {
            ok = false;
            break;
        }
        crypto_hash_sha256_update(&state, buffer.data(), static_cast<unsigned long long>(n));
        ok = ::write(out, buffer.data(), static_cast<std::size_t>(n)) == n;
    }
    ::close(in);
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

// Runs `program` with `arguments` (no shell) and returns its exit status.
int Run(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        return 2;
    }
    if (child == 0) {
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return 2;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string keyFile = PublicKeyFile();
    std::string installer = "/usr/bin/dpkg";
    int first = 1;
#ifdef CALYRA_UPDATE_HELPER_TESTING
    while (first + 1 < argc && std::strncmp(argv[first], "--", 2) == 0) {
        if (std::strcmp(argv[first], "--key") == 0) {
            keyFile = argv[first + 1];
        } else if (std::strcmp(argv[first], "--installer") == 0) {
            installer = argv[first + 1];
        } else {
            break;
        }
        first += 2;
    }
#endif
    if (argc - first != 3) {
        std::fprintf(stderr, "usage: calyra-install-update <manifest> <signature> <package>\n");
        return 2;
    }
    if (sodium_init() < 0) {
        return Refuse("the cryptographic library cannot start");
    }
    const std::optional<TPublicKey> key = ReadPublicKey(keyFile);
    if (!key) {
        return Refuse("no update key is installed");
    }
    std::string manifestText;
    std::string signature;
    if (!ReadSmallFile(argv[first], kMaxManifestSize, manifestText) ||
        !ReadSmallFile(argv[first + 1], crypto_sign_BYTES, signature)) {
        return Refuse("the manifest or its signature cannot be read");
    }
    if (!VerifySignature(manifestText, signature, *key)) {
        return Refuse("the manifest's signature is not valid");
    }
    std::string error;
    const std::optional<TManifest> manifest = ParseManifest(manifestText, error);
    if (!manifest || !manifest->Package.Present()) {
        return Refuse("the manifest names no package" + (error.empty() ? std::string() : ": " + error));
    }

    // A folder of this process's own for the copy that is installed.
    const char* base = std::getenv("TMPDIR");
#ifndef CALYRA_UPDATE_HELPER_TESTING
    base = nullptr; // elevated: never a folder the environment names
#endif
    std::string folder = std::string(base && *base == '/' ? base : "/var/tmp") + "/calyra-update-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        return Refuse("no private folder for the package");
    }
    const std::string copy = folder + "/" + manifest->Package.File;
    std::string sha256;
    std::uint64_t copied = 0;
    const bool whole = CopyPackage(argv[first + 2], copy, manifest->Package.Size, sha256, copied);
    int status = 2;
    if (!whole || copied != manifest->Package.Size) {
        Refuse("the package's size is not the one the manifest gives");
    } else if (sha256 != manifest->Package.Sha256) {
        Refuse("the package's checksum is not the one the manifest gives");
    } else {
        status = Run(installer, {"-i", copy});
    }
    ::unlink(copy.c_str());
    ::rmdir(folder.c_str());
    return status;
}
