#include "platform/ibpp/Environment.h"

#include "platform/ibpp/ibpp.h"

#include "platform/ibpp/Client.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

// True when `path` is a directory of this user that nobody else can enter
// (not a link).
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

// Makes `path` a directory of this user that nobody else can enter, or
// refuses one that is a link, someone else's, or open to others.
void MakePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        Fail("Cannot create folder", path);
    }
    if (!IsPrivateFolder(path)) {
        errno = EPERM;
        Fail("Refusing folder that is not private", path);
    }
}

// The user's own folder that holds the Firebird root: in the user's runtime
// folder ($XDG_RUNTIME_DIR, which the system makes for the user alone) when
// there is one, else "/tmp/calyra-firebird-<uid>". Any user can make a
// folder of that name in /tmp first: when it is not this user's private
// folder, a folder of a unique name beside it is made instead.
std::string MakePrivateBase() {
    const std::string runtime = EnvValue("XDG_RUNTIME_DIR");
    if (runtime.rfind('/', 0) == 0 && IsPrivateFolder(runtime)) {
        const std::string base = runtime + "/calyra-firebird";
        MakePrivateFolder(base);
        return base;
    }
    const std::string fixed = "/tmp/calyra-firebird-" + std::to_string(geteuid());
    if ((mkdir(fixed.c_str(), 0700) == 0 || errno == EEXIST) && IsPrivateFolder(fixed)) {
        return fixed;
    }
    std::string unique = fixed + "-XXXXXX";
    if (mkdtemp(unique.data()) == nullptr) {
        Fail("Cannot create folder", unique);
    }
    return unique;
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
        info.root = MakePrivateBase() + "/root";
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

constexpr const char* kClaimOrigin = "Database::Connect";

std::string UserName(uid_t uid) {
    if (const passwd* entry = getpwuid(uid)) {
        return entry->pw_name;
    }
    return "user " + std::to_string(uid);
}

// The name part by which the engine knows the database file `file` in the
// names of its lock files: the bytes of its device and inode numbers, in
// hexadecimal.
std::string EngineFileId(const struct stat& file) {
    const std::uint64_t numbers[2] = {static_cast<std::uint64_t>(file.st_dev), static_cast<std::uint64_t>(file.st_ino)};
    const auto* bytes = reinterpret_cast<const unsigned char*>(numbers);
    std::string id;
    for (std::size_t i = 0; i < sizeof numbers; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        id += digits;
    }
    return id;
}

// True for the files of the lock folder that the engine opens to attach
// the database file `file`: its own and the machine's. Files of other
// names are nobody's concern here.
bool EngineFileOf(const std::string& name, const std::string& id) {
    if (name == "fb_init" || name == "fb12_trace") {
        return true;
    }
    return name.rfind("fb", 0) == 0 && name.size() > id.size() &&
           name.compare(name.size() - id.size(), id.size(), id) == 0;
}

// The engine makes its lock files readable and writable by their owner and
// the "firebird" group only. A file there that this user cannot use would
// fail the attachment with a bare "Permission denied", and anything but a
// regular file would hold the engine up: the file is named, with its owner.
bool EngineFileInTheWay(const std::string& folder, const struct stat& file, std::string& path, std::string& owner) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return false;
    }
    const std::string id = EngineFileId(file);
    bool inTheWay = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!EngineFileOf(name, id)) {
            continue;
        }
        path = folder + "/" + name;
        struct stat st {};
        // Another process's engine removes its files as it detaches: only a
        // file that is there and refused counts, not one that vanished.
        if (lstat(path.c_str(), &st) == 0 &&
            (!S_ISREG(st.st_mode) ||
             (access(path.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)))) {
            owner = UserName(st.st_uid);
            inTheWay = true;
            break;
        }
    }
    closedir(dir);
    return inTheWay;
}

// A database file open through the embedded engine is claimed in the
// machine's lock folder, by one claim file per user of it:
// "claim-<device>-<inode>-<uid>", owned by that user and readable by every
// user (mode 0644 whatever the umask, so that any user's program can test
// it). Each process of that user that has the database open holds a write
// lock on a byte of its own in it. Only the owner may open the file for
// writing, so only that user's processes can hold a write lock there; the
// read locks that anyone may take are no claim, and the tests below never
// see them (a read probe meets write locks only).
constexpr const char* kClaimPrefix = "claim-";

// Bytes tried for this process's lock: one per process of this user that
// has the database open.
constexpr off_t kClaimBytes = 4096;

std::string InLockFolder(const std::string& name) { return std::string(kMachineLockFolder) + "/" + name; }

// The start of the names of the claim files of `file`.
std::string ClaimStem(const struct stat& file) {
    return std::string(kClaimPrefix) + std::to_string(file.st_dev) + "-" + std::to_string(file.st_ino) + "-";
}

// The user whose claim the file `name` is, when it is one of `stem`.
bool ClaimUser(const std::string& name, const std::string& stem, uid_t& user) {
    if (name.size() <= stem.size() || name.size() > stem.size() + 10 || name.compare(0, stem.size(), stem) != 0 ||
        name.find_first_not_of("0123456789", stem.size()) != std::string::npos) {
        return false;
    }
    user = static_cast<uid_t>(std::stoul(name.substr(stem.size())));
    return true;
}

// Neither waits (a FIFO or a device put in a claim file's place would hold
// the open forever) nor follows a link.
int OpenClaimFile(const std::string& path, int flags) {
    return open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
}

// True when a process holds a write lock anywhere in the file.
bool HeldForWriting(int fd) {
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// True while `fd` is the file that `path` names: a claim file removed
// (RemoveStaleClaims) between its opening and its lock is opened anew.
bool StillNamed(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// What is wrong with the file `st` where a claim file of `user` belongs.
std::string Wrong(const struct stat& st, uid_t user) {
    if (!S_ISREG(st.st_mode)) {
        return "it is not a regular file";
    }
    return "it belongs to " + UserName(st.st_uid) + ", not to " + UserName(user);
}

[[noreturn]] void ThrowInTheWay(const std::string& database, const std::string& claimPath, const std::string& why) {
    throw LogicException(kClaimOrigin, "The file \"" + claimPath + "\" is in the way of opening the database file \"" +
                                           database + "\": " + why +
                                           ". Remove it (its owner or the system administrator can) and try again.");
}

// Opens this user's claim file for writing, making it when it is missing,
// and refuses anything in its place that is not a regular file of this
// user.
int OpenOwnClaim(const std::string& database, const std::string& claimPath) {
    const uid_t self = geteuid();
    for (;;) {
        int fd = OpenClaimFile(claimPath, O_RDWR);
        if (fd < 0 && errno == ENOENT) {
            fd = OpenClaimFile(claimPath, O_RDWR | O_CREAT | O_EXCL);
            if (fd < 0 && errno == EEXIST) {
                continue;
            }
        }
        struct stat st {};
        if (fd < 0) {
            const int error = errno;
            if (lstat(claimPath.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != self)) {
                ThrowInTheWay(database, claimPath, Wrong(st, self));
            }
            throw LogicException(kClaimOrigin, "Cannot check who has the database file \"" + database + "\" open (" +
                                                   claimPath + ": " + std::strerror(error) + ").");
        }
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != self) {
            close(fd);
            ThrowInTheWay(database, claimPath, Wrong(st, self));
        }
        // Readable by every user past the umask (a service's umask takes
        // the others' read right away).
        if ((st.st_mode & 07777) != 0644) {
            fchmod(fd, 0644);
        }
        return fd;
    }
}

enum class ByteClaim { kTaken, kHeldByAnotherUser };

// Takes a byte of its own in this user's claim file, past those that other
// processes of this user hold. Waits while one of them holds the whole
// file to remove it as stale (a moment); a read lock, which no process of
// this user takes, is another user's and blocks the claim.
ByteClaim TakeClaimByte(int fd) {
    for (off_t byte = 0; byte < kClaimBytes;) {
        struct flock claim {};
        claim.l_type = F_WRLCK;
        claim.l_whence = SEEK_SET;
        claim.l_start = byte;
        claim.l_len = 1;
        if (fcntl(fd, F_OFD_SETLK, &claim) == 0) {
            return ByteClaim::kTaken;
        }
        struct flock holder = claim;
        if (fcntl(fd, F_OFD_GETLK, &holder) != 0 || holder.l_type == F_RDLCK) {
            return ByteClaim::kHeldByAnotherUser;
        }
        if (holder.l_type == F_WRLCK && holder.l_len == 0) {
            usleep(1000); // being removed as stale
            continue;
        }
        ++byte; // another process of this user has this one
    }
    return ByteClaim::kHeldByAnotherUser;
}

struct ClaimFile {
    std::string path;
    uid_t user = 0; // whose claim its name says it is
};

// The claim files of the database file `file` in the lock folder.
std::vector<ClaimFile> ClaimFilesOf(const struct stat& file) {
    std::vector<ClaimFile> claims;
    const std::string stem = ClaimStem(file);
    if (DIR* dir = opendir(kMachineLockFolder)) {
        while (const dirent* entry = readdir(dir)) {
            uid_t user = 0;
            if (ClaimUser(entry->d_name, stem, user)) {
                claims.push_back({InLockFolder(entry->d_name), user});
            }
        }
        closedir(dir);
    }
    return claims;
}

// True when the open claim file `fd` is a regular file of `user` in which a
// process holds a write lock: a file named as someone's claim that is not
// that user's is none.
bool HeldClaim(int fd, uid_t user) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user && HeldForWriting(fd);
}

// The other user a process of whom has the database file `file` open
// through its engine, if any. Throws when a claim file of another user
// cannot be read.
bool OtherUserHolds(const std::string& database, const struct stat& file, uid_t& other) {
    const uid_t self = geteuid();
    for (const ClaimFile& claim : ClaimFilesOf(file)) {
        if (claim.user == self) {
            continue;
        }
        const int fd = OpenClaimFile(claim.path, O_RDONLY);
        if (fd < 0) {
            const int error = errno;
            struct stat st {};
            if (error == ENOENT ||
                (lstat(claim.path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != claim.user))) {
                continue; // gone, or not that user's claim
            }
            ThrowInTheWay(database, claim.path, std::string("it cannot be read (") + std::strerror(error) + ")");
        }
        const bool held = HeldClaim(fd, claim.user);
        close(fd);
        if (held) {
            other = claim.user;
            return true;
        }
    }
    return false;
}

// Removes this user's claim files that nobody holds: those of processes
// that ended (killed ones included) and of databases that are gone (root
// removes every user's). A file is removed while this process holds it
// locked whole, so that nobody claims it meanwhile, and whoever opened it
// just before finds it no longer named and opens a new one. Another user's
// claim that nobody holds is in nobody's way: it holds no write lock.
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
        const std::string claimPath = InLockFolder(name);
        struct stat st {};
        if (lstat(claimPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (self != 0 && st.st_uid != self)) {
            continue;
        }
        const int fd = OpenClaimFile(claimPath, O_RDWR);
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

// Holds a claim until it is kept or, on any failure, dropped with the file
// it may have made.
class PendingClaim {
public:
    explicit PendingClaim(int fd) : fd_(fd) {}
    ~PendingClaim() {
        if (fd_ >= 0) {
            close(fd_);
            RemoveStaleClaims();
        }
    }
    PendingClaim(const PendingClaim&) = delete;
    PendingClaim& operator=(const PendingClaim&) = delete;
    int Keep() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Claims `claimPath` for this process; a file that another user blocks
// with a read lock is made anew while no process of this user holds it.
int TakeOwnClaim(const std::string& database, const std::string& claimPath) {
    for (int attempt = 0;; ++attempt) {
        const int fd = OpenOwnClaim(database, claimPath);
        const ByteClaim claim = TakeClaimByte(fd);
        if (claim == ByteClaim::kTaken && StillNamed(fd, claimPath)) {
            return fd;
        }
        if (claim == ByteClaim::kHeldByAnotherUser) {
            if (attempt >= 3 || HeldForWriting(fd)) {
                close(fd);
                ThrowInTheWay(database, claimPath, "a process of another user holds a lock on it");
            }
            if (StillNamed(fd, claimPath)) {
                unlink(claimPath.c_str());
            }
        }
        close(fd);
    }
}

} // namespace

int ClaimDatabaseFile(const std::string& path) {
    struct stat file {};
    if (path.empty() || stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return -1; // nothing there yet, or a name the engine resolves itself
    }
    MakeSharedFolder(kMachineLockFolder);
    RemoveStaleClaims();
    const uid_t self = geteuid();
    // Claimed first, then checked: of two users arriving at once, neither
    // can miss the other.
    PendingClaim claim(TakeOwnClaim(path, InLockFolder(ClaimStem(file) + std::to_string(self))));
    uid_t other = 0;
    if (OtherUserHolds(path, file, other)) {
        throw LogicException(kClaimOrigin, "The database file \"" + path +
                                               "\" is open by another user of this computer (" + UserName(other) +
                                               "). It cannot be opened by two users at once; close it there first.");
    }
    const std::string lockFolder = EnvValue("FIREBIRD_LOCK");
    std::string engineFile;
    std::string owner;
    if (EngineFileInTheWay(lockFolder, file, engineFile, owner)) {
        throw LogicException(kClaimOrigin, "The database engine's lock files in \"" + lockFolder +
                                               "\" belong to another user of this computer (" + owner + ": \"" +
                                               engineFile +
                                               "\"). Only users of the group \"firebird\" can share them; "
                                               "a file there that is no engine's can be removed by its owner or "
                                               "the system administrator.");
    }
    return claim.Keep();
}

void ReleaseDatabaseFile(int claim) {
    if (claim >= 0) {
        close(claim);
        RemoveStaleClaims();
    }
}

namespace {

// Every engine takes a lock of the file's own (flock) on each database file
// it attaches, for as long as it has it open: shared by the engines that
// share the file through a lock folder, exclusive by an engine that keeps
// it to itself (a server, a tool in the engine's default mode). So an
// exclusive lock is refused while any engine of any user has it attached,
// and while it is held every engine's attachment is refused.
enum class EngineHold { kHeld, kAttached, kNotOpened };

EngineHold TakeEngineHold(const std::string& path, int& hold) {
    hold = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (hold < 0) {
        return EngineHold::kNotOpened;
    }
    struct stat st {};
    if (fstat(hold, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(hold);
        hold = -1;
        return EngineHold::kNotOpened;
    }
    int result = 0;
    do {
        result = flock(hold, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        return EngineHold::kHeld;
    }
    const bool attached = errno == EWOULDBLOCK;
    close(hold);
    hold = -1;
    return attached ? EngineHold::kAttached : EngineHold::kNotOpened;
}

} // namespace

int HoldDatabaseFileAlone(const std::string& path) {
    int hold = -1;
    return TakeEngineHold(path, hold) == EngineHold::kHeld ? hold : -1;
}

void ReleaseDatabaseFileHold(int hold) {
    if (hold >= 0) {
        close(hold);
    }
}

bool DatabaseFileInUse(const std::string& path) {
    struct stat file {};
    if (path.empty() || stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return false;
    }
    // The engine's own lock first: it sees every program. The probe holds
    // the file for no longer than the test itself (an engine attaching in
    // that instant is refused once, with the engine's "already opened").
    int probe = -1;
    if (TakeEngineHold(path, probe) == EngineHold::kAttached) {
        return true;
    }
    ReleaseDatabaseFileHold(probe);
    // Any claim of any user, this process's own included.
    for (const ClaimFile& claim : ClaimFilesOf(file)) {
        const int fd = OpenClaimFile(claim.path, O_RDONLY);
        if (fd >= 0) {
            const bool held = HeldClaim(fd, claim.user);
            close(fd);
            if (held) {
                return true;
            }
        }
    }
    return false;
}

bool DatabaseFileOpenByAnotherUser(const std::string& path) {
    struct stat file {};
    if (path.empty() || stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return false;
    }
    uid_t other = 0;
    try {
        return OtherUserHolds(path, file, other);
    } catch (const LogicException&) {
        return false;
    }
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
