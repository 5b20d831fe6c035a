#include "platform/ibpp/Environment.h"

#include "platform/ibpp/ibpp.h"

#include "platform/ibpp/Client.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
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

// The one lock folder of every user of the program on this machine (as
// the engine's own default is one folder for the machine): open to all,
// with the sticky bit so nobody removes another's files. The system makes it
// at boot, owned by root (tmpfiles.d/calyra.conf), so that the backup
// service, whatever user it runs as, meets the users' programs there.
constexpr const char* kMachineLockFolder = "/tmp/calyra-firebird-lock";

// Makes the machine-wide lock folder, or accepts it when it exists as a
// real folder with the sticky bit that everyone may write to, owned by root
// or by this user: a folder that another user made could be emptied or
// swapped by that user under everyone else's engines.
void MakeSharedFolder(const std::string& path) {
    const bool made = mkdir(path.c_str(), 01777) == 0;
    if (!made && errno != EEXIST) {
        Fail("Cannot create folder", path);
    }
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        Fail("Cannot examine folder", path);
    }
    if (made && st.st_uid == geteuid() && (st.st_mode & 07777) != 01777) {
        chmod(path.c_str(), 01777); // past the umask
        lstat(path.c_str(), &st);
    }
    if (!S_ISDIR(st.st_mode) || (st.st_mode & 07777) != 01777) {
        errno = EPERM;
        Fail("Refusing lock folder that is not a shared folder with the sticky bit", path);
    }
    if (st.st_uid != 0 && st.st_uid != geteuid()) {
        errno = EPERM;
        Fail("Refusing lock folder that belongs to another user (it must belong to root, as the system makes it)",
             path);
    }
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

std::atomic<bool> EndSignalsArePrograms{false};

// Asked by the client library before it shuts down: a non-zero answer to a
// shutdown caused by a signal cancels it.
int RefuseSignalShutdown(const int reason, const int, void*) {
    return reason == fb_shutrsn_signal && EndSignalsArePrograms.load() ? 1 : 0;
}

// Registered before the first attachment, while no engine thread runs.
void AskBeforeSignalShutdown() {
    ISC_STATUS_ARRAY status{};
    IBPP::client::fb_shutdown_callback(status, &RefuseSignalShutdown, fb_shut_confirmation, nullptr);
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

    if (!info.rootFromUser) {
        const std::string base = "/tmp/calyra-firebird-" + std::to_string(geteuid());
        MakePrivateFolder(base);
        info.root = base + "/root";
        BuildRoot(info.root);
        if (setenv("FIREBIRD", info.root.c_str(), 1) != 0) {
            Fail("Cannot set FIREBIRD to", info.root);
        }
    }
    if (!info.lockFromUser) {
        info.lockFolder = kMachineLockFolder;
        MakeSharedFolder(info.lockFolder);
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
        // The client library is loaded here, before the first attachment.
        IBPP::client::Load();
        info = Prepare();
        AskBeforeSignalShutdown();
        ready = true;
    }
    return info;
}

namespace {

// Byte 1 + uid of a database's claim file is locked (shared) by every
// process of that user that has the database open embedded.
off_t ClaimByte(uid_t uid) { return static_cast<off_t>(uid) + 1; }

// The other user holding a lock in [start, start + length) (length 0: to
// the end), if any.
bool OtherUserIn(int fd, off_t start, off_t length, uid_t& other) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) {
        return false;
    }
    other = static_cast<uid_t>(probe.l_start - 1);
    return true;
}

std::string UserName(uid_t uid) {
    if (const passwd* entry = getpwuid(uid)) {
        return entry->pw_name;
    }
    return "user " + std::to_string(uid);
}

// The engine makes its lock files readable and writable by their owner and
// the "firebird" group only. A file there that this user cannot use would
// fail the attachment with a bare "Permission denied": its owner is named.
bool ForeignLockFile(const std::string& folder, std::string& owner) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return false;
    }
    bool foreign = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("fb_", 0) != 0) {
            continue;
        }
        const std::string file = folder + "/" + name;
        struct stat st {};
        // Another process's engine removes its files as it detaches: only a
        // file that is there and refused counts, not one that vanished.
        if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), R_OK | W_OK) != 0 &&
            (errno == EACCES || errno == EPERM)) {
            owner = UserName(st.st_uid);
            foreign = true;
            break;
        }
    }
    closedir(dir);
    return foreign;
}

} // namespace

namespace {

constexpr const char* kClaimPrefix = "claim-";

std::string ClaimPath(const struct stat& file) {
    return std::string(kMachineLockFolder) + "/" + kClaimPrefix + std::to_string(file.st_dev) + "-" +
           std::to_string(file.st_ino);
}

// True while `fd` is the file that `path` names: a claim file removed
// (RemoveStaleClaims) between its opening and its lock is opened anew.
bool StillNamed(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Opens the claim file, making it when it is missing. An existing file is
// opened without O_CREAT: a system that protects regular files in sticky
// folders refuses O_CREAT on another user's file.
int OpenClaim(const std::string& claimPath) {
    for (;;) {
        const int fd = open(claimPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
        const int made = open(claimPath.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (made >= 0 || errno != EEXIST) {
            return made;
        }
    }
}

// Removes the claim files that nobody holds: those of processes that ended
// (killed ones included) and of databases that are gone. Only their owner
// (or root) can: a file is removed while this process holds it locked
// whole, so that nobody claims it meanwhile, and whoever opened it just
// before finds it no longer named and opens a new one.
void RemoveStaleClaims() {
    DIR* dir = opendir(kMachineLockFolder);
    if (!dir) {
        return;
    }
    const uid_t self = geteuid();
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(kClaimPrefix, 0) != 0) {
            continue;
        }
        const std::string claimPath = std::string(kMachineLockFolder) + "/" + name;
        struct stat st {};
        if (lstat(claimPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (self != 0 && st.st_uid != self)) {
            continue;
        }
        const int fd = open(claimPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(fd, F_OFD_SETLK, &whole) == 0 && StillNamed(fd, claimPath)) {
            unlink(claimPath.c_str());
        }
        close(fd);
    }
    closedir(dir);
}

} // namespace

int ClaimDatabaseFile(const std::string& path) {
    constexpr const char* origin = "Database::Connect";
    struct stat file {};
    if (path.empty() || stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return -1; // nothing there yet, or a name the engine resolves itself
    }
    MakeSharedFolder(kMachineLockFolder);
    RemoveStaleClaims();
    const std::string claimPath = ClaimPath(file);
    const uid_t self = geteuid();
    int fd = -1;
    for (;;) {
        fd = OpenClaim(claimPath);
        if (fd < 0) {
            throw LogicException(origin, "Cannot check who has the database file \"" + path + "\" open (" +
                                             claimPath + ": " + std::strerror(errno) + ").");
        }
        // Claimed first, then checked: of two users arriving at once,
        // neither can miss the other. The claim waits only while another
        // process removes the file as stale.
        struct flock claim {};
        claim.l_type = F_RDLCK;
        claim.l_whence = SEEK_SET;
        claim.l_start = ClaimByte(self);
        claim.l_len = 1;
        if (fcntl(fd, F_OFD_SETLKW, &claim) != 0) {
            const int error = errno;
            close(fd);
            throw LogicException(origin, "Cannot claim the database file \"" + path + "\": " + std::strerror(error));
        }
        if (StillNamed(fd, claimPath)) {
            break;
        }
        close(fd);
    }
    // Every byte but this user's own (a length of 0 would reach the end).
    uid_t other = 0;
    const bool below = self > 0 && OtherUserIn(fd, 1, ClaimByte(self) - 1, other);
    if (below || OtherUserIn(fd, ClaimByte(self) + 1, 0, other)) {
        close(fd);
        throw LogicException(origin, "The database file \"" + path + "\" is open by another user of this computer (" +
                                         UserName(other) +
                                         "). It cannot be opened by two users at once; close it there first.");
    }
    const std::string lockFolder = EnvValue("FIREBIRD_LOCK");
    std::string owner;
    if (ForeignLockFile(lockFolder, owner)) {
        close(fd);
        throw LogicException(origin, "The database engine's lock files in \"" + lockFolder +
                                         "\" belong to another user of this computer (" + owner +
                                         "). Only users of the group \"firebird\" can share them.");
    }
    return fd;
}

void ReleaseDatabaseFile(int claim) {
    if (claim >= 0) {
        close(claim);
        RemoveStaleClaims();
    }
}

bool DatabaseFileInUse(const std::string& path) {
    struct stat file {};
    if (path.empty() || stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return false;
    }
    const int fd = open(ClaimPath(file).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Any claim of any user, this process's own included.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return held;
}

bool SameDatabaseFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

FileContent ContentOfFile(const std::string& path) {
    // The first page of a database file is its header page: the page type
    // 1, then at byte 16 the page size and at byte 18 the on-disk structure
    // version (the engine's flag 0x8000 with the major version, 12 for this
    // engine), both in the machine's byte order.
    constexpr unsigned char kHeaderPageType = 1;
    constexpr std::size_t kPageSizeAt = 16;
    constexpr std::size_t kStructureAt = 18;
    constexpr std::uint16_t kMajorBits = 0x7FFF; // below the engine's flag
    struct stat file {};
    if (path.empty() || stat(path.c_str(), &file) != 0) {
        return errno == EACCES ? FileContent::Unreadable : FileContent::Missing;
    }
    if (!S_ISREG(file.st_mode)) {
        return FileContent::Other; // never opened: a pipe or a device could block or answer
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? FileContent::Missing : FileContent::Unreadable;
    }
    unsigned char header[kStructureAt + 2] = {};
    const bool whole = read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
    close(fd);
    if (!whole || header[0] != kHeaderPageType) {
        return FileContent::Other;
    }
    std::uint16_t pageSize = 0;
    std::uint16_t structure = 0;
    std::memcpy(&pageSize, header + kPageSizeAt, sizeof pageSize);
    std::memcpy(&structure, header + kStructureAt, sizeof structure);
    const bool knownPageSize = pageSize >= 1024 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0;
    const int major = structure & kMajorBits;
    // The versions of the engine and of its forebears, 8 to 13.
    const bool knownStructure = major >= 8 && major <= 13;
    return knownPageSize && knownStructure ? FileContent::Database : FileContent::Other;
}

void LeaveEndSignalsToProgram() { EndSignalsArePrograms.store(true); }

bool ShutdownEngine(unsigned int timeoutMs) {
    // A program that never attached has no client, and no engine, to stop.
    return !IBPP::client::Loaded() || IBPP::client::fb_shutdown(timeoutMs, fb_shutrsn_app_stopped) == 0;
}

} // namespace IBPP
