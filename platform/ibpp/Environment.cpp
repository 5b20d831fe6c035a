#include "platform/ibpp/Environment.h"

#include "platform/ibpp/ibpp.h"

#include <ibase.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace IBPP {
namespace {

constexpr const char* kOrigin = "PrepareEnvironment";

// Where Debian's Firebird 3 installation keeps what the engine loads.
constexpr const char* kSystemLibrary = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
constexpr const char* kSystemConfig = "/etc/firebird/3.0";
constexpr const char* kSystemSecurity = "/var/lib/firebird/3.0/system/security3.fdb";

// Classic mode: every embedded process runs its own engine and the engines
// share the database files through the lock folder.
constexpr const char* kFirebirdConf =
    "# Written by Calyra: embedded engines of several processes share a file.\n"
    "ServerMode = Classic\n";

struct Link {
    const char* name;
    std::string target;
};

std::string EnvValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw LogicException(kOrigin, what + " \"" + path + "\": " + std::strerror(errno));
}

// Makes `path` a directory of this user that nobody else can enter, or
// refuses one that is a link, someone else's, or open to others.
void MakePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        Fail("Cannot create folder", path);
    }
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        Fail("Cannot examine folder", path);
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        errno = EPERM;
        Fail("Refusing folder that is not private", path);
    }
}

std::string ReadFile(const std::string& path) {
    std::string text;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return text;
    }
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

// Other processes may set the same folder up at the same moment: every
// change is made under a unique temporary name and renamed into place.
std::string TemporaryName(const std::string& path) {
    return path + ".tmp" + std::to_string(getpid());
}

void WriteFileAtomically(const std::string& path, const std::string& text) {
    if (ReadFile(path) == text) {
        return;
    }
    const std::string temporary = TemporaryName(path);
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail("Cannot write", temporary);
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        Fail("Cannot write", path);
    }
}

void LinkAtomically(const std::string& path, const std::string& target) {
    char current[4096];
    const ssize_t n = readlink(path.c_str(), current, sizeof current - 1);
    if (n >= 0 && std::string(current, static_cast<size_t>(n)) == target) {
        return;
    }
    const std::string temporary = TemporaryName(path);
    unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0 ||
        rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        Fail("Cannot link", path);
    }
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// The engine loads the character-set module from "<root>/intl" and then
// looks it up under its resolved path; through a link the two differ and
// no character set is found. So the module is copied, not linked, and copied
// again when the installed one changes.
void CopyModule(const std::string& path, const std::string& source) {
    struct stat from {};
    if (stat(source.c_str(), &from) != 0) {
        return;
    }
    struct stat to {};
    if (lstat(path.c_str(), &to) == 0 && S_ISREG(to.st_mode) && to.st_size == from.st_size &&
        to.st_mtim.tv_sec == from.st_mtim.tv_sec) {
        return;
    }
    const std::string data = ReadFile(source);
    if (data.size() != static_cast<size_t>(from.st_size)) {
        errno = EIO;
        Fail("Cannot read", source);
    }
    WriteFileAtomically(path, data);
    const timespec times[2] = {from.st_atim, from.st_mtim};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

void BuildIntl(const std::string& intl) {
    struct stat st {};
    if (lstat(intl.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        unlink(intl.c_str());
    }
    MakePrivateFolder(intl);
    const std::string system = std::string(kSystemLibrary) + "/intl";
    CopyModule(intl + "/libfbintl.so", system + "/libfbintl.so");
    if (Exists(system + "/fbintl.conf")) {
        LinkAtomically(intl + "/fbintl.conf", system + "/fbintl.conf");
    }
}

// The root's alias file belongs to the user: the program registers its
// databases there. An earlier root linked the system's file instead; the
// link is replaced. An existing file is never touched here.
void MakeAliasFile(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            return;
        unlink(path.c_str());
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return;
        Fail("Cannot create", path);
    }
    close(fd);
}

void BuildRoot(const std::string& root) {
    MakePrivateFolder(root);
    const std::string lib = kSystemLibrary;
    const std::string conf = kSystemConfig;
    const Link links[] = {
        {"plugins", lib + "/plugins"},
        {"firebird.msg", lib + "/firebird.msg"},
        {"plugins.conf", conf + "/plugins.conf"},
        {"security3.fdb", kSystemSecurity},
    };
    for (const Link& link : links) {
        if (Exists(link.target)) {
            LinkAtomically(root + "/" + link.name, link.target);
        }
    }
    MakeAliasFile(root + "/databases.conf");
    BuildIntl(root + "/intl");
    WriteFileAtomically(root + "/firebird.conf", kFirebirdConf);
}

EnvironmentInfo Prepare() {
    EnvironmentInfo info;
    info.root = EnvValue("FIREBIRD");
    info.lockFolder = EnvValue("FIREBIRD_LOCK");
    info.rootFromUser = !info.root.empty();
    info.lockFromUser = !info.lockFolder.empty();
    if (info.rootFromUser && info.lockFromUser) {
        return info;
    }

    const std::string base = "/tmp/calyra-firebird-" + std::to_string(geteuid());
    MakePrivateFolder(base);
    if (!info.rootFromUser) {
        info.root = base + "/root";
        BuildRoot(info.root);
        if (setenv("FIREBIRD", info.root.c_str(), 1) != 0) {
            Fail("Cannot set FIREBIRD to", info.root);
        }
    }
    if (!info.lockFromUser) {
        info.lockFolder = base + "/lock";
        MakePrivateFolder(info.lockFolder);
        if (setenv("FIREBIRD_LOCK", info.lockFolder.c_str(), 1) != 0) {
            Fail("Cannot set FIREBIRD_LOCK to", info.lockFolder);
        }
    }
    return info;
}

} // namespace

const EnvironmentInfo& PrepareEnvironment() {
    // A failure is not remembered: the next attachment tries again.
    static std::mutex mutex;
    static EnvironmentInfo info;
    static bool ready = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (!ready) {
        info = Prepare();
        ready = true;
    }
    return info;
}

bool ShutdownEngine(unsigned int timeoutMs) { return fb_shutdown(timeoutMs, fb_shutrsn_app_stopped) == 0; }

} // namespace IBPP
