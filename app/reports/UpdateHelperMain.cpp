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
// size and SHA-256 are the ones the signed manifest gives, and only when
// the manifest's version is newer than the version this helper was built
// with (the installed program's, as the two are installed together): an
// old signed package never replaces a newer program. So whatever happens to
// the user's files meanwhile, only a newer package the maker signed is
// installed. Exit status: the package tool's, or 2 when nothing was
// installed.
//
// A build for the tests (CALYRA_UPDATE_HELPER_TESTING) also takes
// "--key <file>" and "--installer <program>" before the three files; the
// installed helper never does.

#include "app/reports/UpdateHelperFiles.h"
#include "app/reports/UpdateManifest.h"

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
    if (CompareVersions(manifest->Version, CALYRA_INSTALLED_VERSION) <= 0) {
        return Refuse("the package's version " + manifest->Version + " is not newer than the installed version " +
                      CALYRA_INSTALLED_VERSION);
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
