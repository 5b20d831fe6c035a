/*
 * Keeps trees of named keys and typed values in two text files, one for the user and one for the
 * machine, behind the Win32 registry calls. A call resolves its handle to a Hive and a path of key
 * names, then runs a lambda on the tree through Hive::Read or Hive::Write. The tree is a cache of
 * the file: Read reloads it when the file's identity has changed, while Write reloads it under an
 * exclusive file lock and saves it whole. Inside a RegistryBatch the owning thread skips the
 * locks, and the save waits for the outermost end.
 */
#include "platform/win/Registry.h"
#include "platform/win/UserSetting.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Cp1252.h"
#include "shared/HexDigit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#ifndef CALYRA_MACHINE_SETTINGS_DIR
// A build may name another folder here; the environment variable CALYRA_MACHINE_REGISTRY_DIR
// overrides either one at run time.
#define CALYRA_MACHINE_SETTINGS_DIR "/var/lib/calyra"
#endif

namespace {

// Renames a damaged hive file to "<file>.damaged-YYYYMMDD-HHMMSS" (with
// "-2", "-3", ... after it when that name is taken), never over an earlier
// one: each damaged file is kept for whoever wants to look into it.
bool SetAsideDamaged(const std::string& path, std::string& aside) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        aside = n == 1 ? base : base + "-" + std::to_string(n);
        // RENAME_NOREPLACE makes the test for a free name and the rename one step, so a file that
        // another process sets aside in the same second is not overwritten. EEXIST moves on to the
        // next suffix; another error ends the search.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// ParseHive demands exactly this first line, so a change to the text would make existing hive
// files count as damaged.
constexpr const char* kFileHeader = "CALYRA REGISTRY 1";

// ---------------------------------------------------------------------------
// The tree.

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    // The raw bytes as the caller gave them: a string's closing NUL is part of the data and counts
    // in its size.
    std::vector<BYTE> data;
};

// A key owns its subtree through unique_ptr, so it keeps its address when siblings are added.
// Values lie directly in their vector: a pointer from FindValue does not outlive a push_back or
// erase.
struct Key {
    std::string name;
    std::vector<Value> values;               // in the order first set
    std::vector<std::unique_ptr<Key>> subkeys; // sorted by name, case ignored

    Key* FindSubkey(const std::string& subName) const {
        for (const auto& k : subkeys) {
            if (win::Cp1252EqualNoCase(k->name, subName)) {
                return k.get();
            }
        }
        return nullptr;
    }

    // Does not look for a duplicate, so FindSubkey must have failed first. lower_bound finds the
    // first name not below the new one: "Beta" goes between "alpha" and "gamma", which keeps the
    // order that RegEnumKeyEx exposes by index.
    Key* AddSubkey(const std::string& subName) {
        auto key = std::make_unique<Key>();
        key->name = subName;
        auto at = std::lower_bound(subkeys.begin(), subkeys.end(), subName,
                                   [](const std::unique_ptr<Key>& k, const std::string& n) {
                                       return win::Cp1252CompareNoCase(k->name, n) < 0;
                                   });
        return subkeys.insert(at, std::move(key))->get();
    }

    Value* FindValue(const std::string& valueName) {
        for (auto& v : values) {
            if (win::Cp1252EqualNoCase(v.name, valueName)) {
                return &v;
            }
        }
        return nullptr;
    }
};

using KeyPath = std::vector<std::string>;

bool SplitPath(const char* text, KeyPath& path) {
    if (!text) {
        return true;
    }
    std::string part;
    for (const char* p = text;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!part.empty()) {
                if (part.size() > kMaxRegistryKeyName) {
                    return false;
                }
                path.push_back(part);
                part.clear();
            }
            if (*p == '\0') {
                break;
            }
        } else {
            part += *p;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The text form of a hive.

void Escape(std::string& out, const std::string& text) {
    // The result is printable ASCII only, so a line break inside a name or text cannot end a line
    // of the file. A tab, byte 0x09, becomes \x09, and a quote gets a backslash before it.
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b >= 0x7F) {
            out += "\\x";
            out += calyra::HexDigitChar(b >> 4);
            out += calyra::HexDigitChar(b);
        } else {
            out += c;
        }
    }
}

// Reads an escaped text up to the closing quote at `pos`; pos ends past it.
bool Unescape(const std::string& line, std::size_t& pos, std::string& out) {
    // `pos` is expected just past the opening quote, and the text is appended to `out`. A line
    // that ends before the closing quote fails, as does an escape other than a doubled backslash,
    // an escaped quote or \x with two hex digits.
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') {
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size()) {
            return false;
        }
        c = line[pos++];
        if (c == '\\' || c == '"') {
            out += c;
        } else if (c == 'x' && pos + 2 <= line.size()) {
            const int hi = calyra::HexDigitValue(line[pos]);
            const int lo = calyra::HexDigitValue(line[pos + 1]);
            if (hi < 0 || lo < 0) {
                return false;
            }
            // For \x4A, hi is 4 and lo is 10, which gives 74, the letter J.
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

// Writes a key as a line with its full path, then its values, then its subkeys, depth first. A key
// without values gets its line too, or it would vanish at the next load. Escape doubles the
// separators, so the key A\B is written as [A\\B].
void WriteKey(std::string& out, const Key& key, const std::string& path) {
    out += '[';
    Escape(out, path);
    out += "]\n";
    for (const auto& v : key.values) {
        if (v.name.empty()) {
            out += '@';
        } else {
            out += '"';
            Escape(out, v.name);
            out += '"';
        }
        out += '=';
        // The sz form leaves out the closing NUL and ParseValue puts it back, so it suits only
        // data with exactly one NUL, at the end. The bytes 41 42 00 become sz:"AB"; without the
        // 00, or with another one inside, they go out as hex and come back unchanged.
        const bool plainText = v.type == REG_SZ && !v.data.empty() && v.data.back() == 0 &&
                               std::find(v.data.begin(), v.data.end() - 1, 0) == v.data.end() - 1;
        // Room for the longest prefix, "hex(4294967295):", and its NUL.
        char buffer[32];
        if (plainText) {
            out += "sz:\"";
            Escape(out, std::string(v.data.begin(), v.data.end() - 1));
            out += '"';
        } else if (v.type == REG_DWORD && v.data.size() == 4) {
            // The number is written by value: on a little-endian machine the bytes 2A 00 00 00 are
            // 42 and give dword:0000002A. A REG_DWORD of another size takes the hex form below,
            // which keeps its size.
            DWORD d = 0;
            std::memcpy(&d, v.data.data(), 4);
            std::snprintf(buffer, sizeof buffer, "dword:%08X", d);
            out += buffer;
        } else {
            // The type number goes into the prefix so that an arbitrary type survives the round
            // trip: type 3 with the bytes 01 FF gives hex(3):01,FF. Empty data leaves nothing
            // after the colon.
            std::snprintf(buffer, sizeof buffer, "hex(%u):", v.type);
            out += buffer;
            for (std::size_t i = 0; i < v.data.size(); ++i) {
                std::snprintf(buffer, sizeof buffer, i ? ",%02X" : "%02X", v.data[i]);
                out += buffer;
            }
        }
        out += '\n';
    }
    for (const auto& sub : key.subkeys) {
        // The root's path is empty, so its children must be written without a leading backslash.
        WriteKey(out, *sub, path.empty() ? sub->name : path + "\\" + sub->name);
    }
}

// A value name the store can hand out and be asked for again: not empty
// (that is the default value, written as "@"), within the longest name, and
// without a NUL, which no caller's C string could hold.
bool IsValueName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxRegistryValueName &&
           name.find('\0') == std::string::npos;
}

// Reads back one value line and has to accept each form that WriteKey makes. The line must not be
// empty, since line[0] is read at once; ParseHive skips empty lines before it calls this.
bool ParseValue(const std::string& line, Value& value) {
    std::size_t pos = 0;
    if (line[0] == '@') {
        pos = 1;
    } else if (line[0] == '"') {
        pos = 1;
        if (!Unescape(line, pos, value.name) || !IsValueName(value.name)) {
            return false;
        }
    } else {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=') {
        return false;
    }
    const std::string rest = line.substr(pos + 1);
    if (rest.rfind("sz:\"", 0) == 0) {
        std::size_t at = 4;
        std::string text;
        // Text after the closing quote makes the line invalid rather than being skipped.
        if (!Unescape(rest, at, text) || at != rest.size()) {
            return false;
        }
        value.type = REG_SZ;
        value.data.assign(text.begin(), text.end());
        value.data.push_back(0);
        return true;
    }
    if (rest.rfind("dword:", 0) == 0) {
        // Six characters of prefix and exactly eight digits make 14.
        if (rest.size() != 14) {
            return false;
        }
        DWORD d = 0;
        for (std::size_t i = 6; i < 14; ++i) {
            const int h = calyra::HexDigitValue(rest[i]);
            if (h < 0) {
                return false;
            }
            // Each digit moves the earlier ones up by four bits: for 0000002A, d is 2 after the
            // seventh digit and 2 * 16 + 10 = 42 after the eighth.
            d = d * 16 + static_cast<DWORD>(h);
        }
        value.type = REG_DWORD;
        value.data.resize(4);
        std::memcpy(value.data.data(), &d, 4);
        return true;
    }
    if (rest.rfind("hex(", 0) == 0) {
        const std::size_t close = rest.find("):");
        // The prefix "hex(" takes the indexes 0 to 3, so a bracket that closes at 4 means that
        // there is no type number.
        if (close == std::string::npos || close == 4) {
            return false;
        }
        char* end = nullptr;
        const unsigned long type = std::strtoul(rest.c_str() + 4, &end, 10);
        // strtoul must stop exactly at the closing bracket: "hex(3x):" leaves `end` on the x and
        // fails. The range check is needed because unsigned long can be wider than DWORD.
        if (end != rest.c_str() + close || type > 0xFFFFFFFFul) {
            return false;
        }
        value.type = static_cast<DWORD>(type);
        std::size_t at = close + 2;
        while (at < rest.size()) {
            if (at + 2 > rest.size()) {
                return false;
            }
            const int hi = calyra::HexDigitValue(rest[at]);
            const int lo = calyra::HexDigitValue(rest[at + 1]);
            if (hi < 0 || lo < 0) {
                return false;
            }
            value.data.push_back(static_cast<BYTE>(hi * 16 + lo));
            at += 2;
            if (at < rest.size()) {
                // Bytes are parted by one comma, and a comma must be followed by another byte:
                // "01,02" passes, while "0102" and "01," fail.
                if (rest[at] != ',' || at + 1 == rest.size()) {
                    return false;
                }
                ++at;
            }
        }
        return true;
    }
    return false;
}

// Rebuilds a tree from its text and gives up at the first bad line; `root` may then hold part of
// the tree, which Refresh throws away. A value belongs to the last key line before it, so a value
// that precedes the first key line fails.
bool ParseHive(const std::string& text, Key& root) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kFileHeader) {
        return false;
    }
    Key* current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            // A line that is only "[" fails here as well, so the substr below always has both
            // brackets to cut off.
            if (line.back() != ']') {
                return false;
            }
            // The key path: escaped text between the brackets.
            std::string escaped = line.substr(1, line.size() - 2);
            // Unescape reads up to a closing quote, which a key line lacks, so one is added. A
            // bare quote inside the path would stop the reading early and leave pos short of the
            // end.
            std::string quoted = escaped + '"';
            std::size_t pos = 0;
            std::string pathText;
            if (!Unescape(quoted, pos, pathText) || pos != quoted.size()) {
                return false;
            }
            // A NUL would cut the path short here and name a key that the
            // writer never wrote.
            KeyPath path;
            if (pathText.find('\0') != std::string::npos || !SplitPath(pathText.c_str(), path)) {
                return false;
            }
            // Each path is followed from the root, and "[]" selects the root itself. Missing
            // parents are made on the way, so a child's line may come before its parent's.
            current = &root;
            for (const auto& part : path) {
                Key* next = current->FindSubkey(part);
                current = next ? next : current->AddSubkey(part);
            }
            continue;
        }
        Value value;
        if (!current || !ParseValue(line, value)) {
            return false;
        }
        // When a name occurs twice in a key, case ignored, the later line replaces the earlier one
        // in its place.
        if (Value* existing = current->FindValue(value.name)) {
            *existing = std::move(value);
        } else {
            current->values.push_back(std::move(value));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// A hive file with its lock and the tree last read from it.

struct FileIdentity {
    // A missing file leaves all fields at their defaults, which is also the first state of Hive's
    // `loaded_`: no file means an empty tree, and nothing has to be read for it.
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity Identify(const std::string& path) {
    FileIdentity id;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005.
        // LastWrite splits it again.
        id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        id.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    }
    return id;
}

// Makes `dir` after its missing parents, by recursion: with only /a there, /a/b/c makes /a/b and
// then /a/b/c. The mode applies to new folders only; a folder that exists keeps its own.
bool MakeDirectories(const std::string& dir, mode_t mode) {
    if (dir.empty()) {
        return true;
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    const auto slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash), mode)) {
        return false;
    }
    // EEXIST passes because another process may have made the folder since the stat above.
    return mkdir(dir.c_str(), mode) == 0 || errno == EEXIST;
}

// One settings file and its tree in memory. `mutex_` orders the threads of this process and the
// file lock orders processes; where both are needed, `mutex_` is taken first. Actions run with
// `mutex_` held, so outside a batch an action must not call Read or Write on the same hive: the
// mutex is not recursive and the thread would wait for itself.
class Hive {
public:
    Hive(std::string path, bool machine) : path_(std::move(path)), machine_(machine) {}

    // Runs `action` on the current tree. Every save replaces the file whole
    // (a new file renamed over the old one), so a tree read from the file
    // that is still in place is what is on disk: it is used without the
    // file lock. A changed file is read again under a shared lock, which
    // waits for a writer that holds the exclusive one.
    template <class F>
    LONG Read(F&& action) {
        // The batch's thread holds `mutex_` already, and locking it again would deadlock.
        if (InOwnBatch()) {
            return action(root_);
        }
        std::lock_guard<std::mutex> guard(mutex_);
        if (!forceReload_ && Identify(path_) == loaded_) {
            return action(root_);
        }
        FileLock lock(*this, false);
        // Compares the identity once more, now under the file lock, since a writer may have saved
        // while this thread waited for it.
        Refresh();
        return action(root_);
    }

    // Runs `action` under an exclusive lock; when it reports a change
    // (sets `changed`), the hive is saved. A failed save drops the change.
    // Inside a batch of this thread the change waits for the batch's end.
    template <class F>
    LONG Write(F&& action) {
        if (InOwnBatch()) {
            bool changed = false;
            const LONG result = action(root_, changed);
            // The caller is told of success before anything is saved; a save that fails shows only
            // in the result of EndBatch.
            batchDirty_ = batchDirty_ || (result == ERROR_SUCCESS && changed);
            return result;
        }
        std::lock_guard<std::mutex> guard(mutex_);
        FileLock lock(*this, true);
        if (!lock.Held()) {
            return ERROR_ACCESS_DENIED;
        }
        // A change always starts from what is on disk now: file times can be
        // too coarse to tell two quick saves of another process apart.
        forceReload_ = true;
        Refresh();
        bool changed = false;
        const LONG result = action(root_, changed);
        if (result == ERROR_SUCCESS && changed && !Save()) {
            forceReload_ = true; // the next access reads the file again
            return ERROR_ACCESS_DENIED;
        }
        return result;
    }

    // A batch: this thread holds the hive and its exclusive file lock, its
    // changes are made in memory and saved once, when the outermost batch
    // ends. False when the file lock cannot be had (no batch then).
    bool BeginBatch() {
        // An inner batch only counts up: the locks and the save belong to the outermost one.
        if (InOwnBatch()) {
            ++batchDepth_;
            return true;
        }
        // Locked by hand because it stays locked after this function returns, until the outermost
        // EndBatch. The failure path below therefore has to unlock it itself.
        mutex_.lock();
        batchLock_ = std::make_unique<FileLock>(*this, true);
        if (!batchLock_->Held()) {
            batchLock_.reset();
            mutex_.unlock();
            return false;
        }
        forceReload_ = true;
        Refresh();
        batchDepth_ = 1;
        batchDirty_ = false;
        // Set last, because from here on Read and Write of this thread go straight to the tree,
        // which must be fresh by then. Other threads find an id that is not theirs and wait for
        // `mutex_`.
        batchOwner_ = std::this_thread::get_id();
        return true;
    }

    // Ends a batch; the outermost end saves its changes. False when they
    // could not be saved (they are dropped, as a failed single change is).
    // An abandoned batch saves nothing: the outermost end drops every change
    // made since the outermost batch began, and the next access reads the
    // file again.
    bool EndBatch(bool abandon) {
        if (!InOwnBatch()) {
            return false;
        }
        batchAbandoned_ = batchAbandoned_ || abandon;
        if (--batchDepth_ > 0) {
            return true;
        }
        bool saved = true;
        if (batchAbandoned_) {
            forceReload_ = true;
            saved = false;
        } else if (batchDirty_ && !Save()) {
            forceReload_ = true;
            saved = false;
        }
        batchAbandoned_ = false;
        // The order matters. The owner is cleared and the file lock released while `mutex_` is
        // still held; after the unlock another thread may begin a batch and set both fields for
        // itself.
        batchOwner_ = std::thread::id();
        batchLock_.reset();
        mutex_.unlock();
        return saved;
    }

    // True once after a damaged file was found and set aside.
    bool TakeDamagedReport() {
        std::lock_guard<std::mutex> guard(mutex_);
        const bool damaged = damaged_;
        damaged_ = false;
        return damaged;
    }

    // The time is that of the whole file, since keys carry none of their own: all keys of a hive
    // report the same one. Call it from inside an action, where `loaded_` cannot change.
    FILETIME LastWrite() const {
        return win::FileTimeFromTimespec(timespec{static_cast<time_t>(loaded_.mtimeNs / 1000000000LL),
                                                  static_cast<long>(loaded_.mtimeNs % 1000000000LL)});
    }

private:
    // Threads that do not hold `mutex_` ask this too, hence the atomic. A thread's id is stored
    // and cleared only by that thread, so the answer cannot change while the caller acts on it.
    bool InOwnBatch() const { return batchOwner_.load() == std::this_thread::get_id(); }

    // Locks a separate ".lock" file rather than the hive file: a save renames a new file over the
    // hive, and a lock on the old one would no longer keep out a process that opens the new one.
    class FileLock {
    public:
        FileLock(Hive& hive, bool exclusive) {
            const std::string lockPath = hive.path_ + ".lock";
            // Only a writer makes the folder, so merely reading settings leaves no new folder
            // behind.
            if (exclusive) {
                const auto slash = hive.path_.find_last_of('/');
                if (slash != std::string::npos) {
                    MakeDirectories(hive.path_.substr(0, slash), hive.machine_ ? 0755 : 0700);
                }
            }
            fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, hive.machine_ ? 0644 : 0600);
            if (fd_ < 0) {
                // A user who may not write the machine's lock file can often still read it, and
                // flock works on a descriptor opened for reading.
                fd_ = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
            }
            if (fd_ < 0) {
                failed_ = true;
                return;
            }
            // flock waits until the lock is free; a signal can interrupt the wait, which is then
            // simply started again.
            while (flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
                if (errno != EINTR) {
                    failed_ = true;
                    return;
                }
            }
            held_ = true;
        }
        ~FileLock() {
            if (fd_ >= 0) {
                if (held_) {
                    flock(fd_, LOCK_UN);
                }
                close(fd_);
            }
        }
        FileLock(const FileLock&) = delete;
        FileLock& operator=(const FileLock&) = delete;
        bool Held() const { return held_; }
        bool Failed() const { return failed_; }

    private:
        int fd_ = -1;
        bool held_ = false;
        bool failed_ = false;
    };

    // Brings `root_` in line with the file and must be called with `mutex_` held. A reload
    // replaces the whole tree, so Key and Value pointers taken before it are dead afterwards.
    void Refresh() {
        const FileIdentity now = Identify(path_);
        if (!forceReload_ && now == loaded_) {
            return;
        }
        forceReload_ = false;
        root_ = Key{};
        // This identity was taken before the content is read. If the file is replaced in between,
        // `loaded_` is the older identity and the next access reads again; one taken after the
        // reading could vouch for text that was never read.
        loaded_ = now;
        if (!now.exists) {
            return;
        }
        std::string text;
        FILE* file = std::fopen(path_.c_str(), "rb");
        if (!file) {
            return;
        }
        char buffer[8192];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(file);
        if (!ParseHive(text, root_)) {
            root_ = Key{};
            damaged_ = true;
            std::string aside;
            const bool setAside = SetAsideDamaged(path_, aside);
            std::fprintf(stderr,
                         "Settings file %s is damaged; %s and the settings start empty.\n",
                         path_.c_str(),
                         setAside ? ("it was set aside as " + aside).c_str()
                                  : "it could not be set aside");
            // Setting the file aside leaves nothing at `path_`, so the identity is taken again to
            // match the empty tree.
            loaded_ = Identify(path_);
        }
    }

    // Called with the exclusive file lock held. On failure `loaded_` stays as it was, and the
    // callers set `forceReload_` so that the unsaved tree is not served to later readers.
    bool Save() {
        std::string text = kFileHeader;
        text += '\n';
        WriteKey(text, root_, "");
        // The root key has no name: its line is "[]", which the reader accepts.
        // The machine's settings are read by every user of the computer.
        const int failed = machine_ ? win::WriteFileWithExactMode(path_, text, 0644)
                                    : win::WriteFileAtomically(path_, text, 0600);
        if (failed != 0) {
            return false;
        }
        // The save has changed the file's identity; recording the new one spares the next Read
        // from parsing what this process has just written.
        loaded_ = Identify(path_);
        return true;
    }

    std::string path_;
    bool machine_;
    std::mutex mutex_;
    Key root_;
    FileIdentity loaded_;
    // Makes the next Refresh read the file even if its identity looks unchanged. It is set before
    // a write and after changes were dropped.
    bool forceReload_ = false;
    bool damaged_ = false;
    std::atomic<std::thread::id> batchOwner_{};
    // This field and the batch fields after it are used only by the thread that holds `mutex_` for
    // its batch.
    int batchDepth_ = 0;
    bool batchAbandoned_ = false;
    bool batchDirty_ = false;
    std::unique_ptr<FileLock> batchLock_;
};

// ---------------------------------------------------------------------------
// Hives by file and open keys by handle.

std::mutex& StateMutex() {
    // Guards the map of hives and the set of open handles. It is never held while a hive's mutex
    // is being waited for, so the two kinds of mutex cannot block each other.
    static std::mutex mutex;
    return mutex;
}

// Gives the one Hive for a file, made at first use. Hives are never erased from the map, so the
// pointers kept in open keys and batches stay valid. `machine` counts only in the call that makes
// the hive.
Hive& HiveFor(const std::string& path, bool machine) {
    static std::map<std::string, std::unique_ptr<Hive>> hives;
    std::lock_guard<std::mutex> lock(StateMutex());
    auto& hive = hives[path];
    if (!hive) {
        hive = std::make_unique<Hive>(path, machine);
    }
    return *hive;
}

struct OpenKey {
    // An open key is remembered by hive and path, not by a Key pointer, because a reload rebuilds
    // the tree and would leave such a pointer dangling.
    Hive* hive = nullptr;
    KeyPath path;
};

std::unordered_set<OpenKey*>& OpenKeys() {
    static std::unordered_set<OpenKey*> keys;
    return keys;
}

// The hive and path a handle stands for; false for an unknown handle.
bool Resolve(HKEY handle, Hive*& hive, KeyPath& path) {
    if (handle == HKEY_CURRENT_USER) {
        // The file name is worked out anew in each call, so a change of the environment variables
        // leads to another hive.
        hive = &HiveFor(win::UserRegistryFile(), false);
        path.clear();
        return true;
    }
    if (handle == HKEY_LOCAL_MACHINE) {
        hive = &HiveFor(win::MachineRegistryFile(), true);
        path.clear();
        return true;
    }
    std::lock_guard<std::mutex> lock(StateMutex());
    auto* key = reinterpret_cast<OpenKey*>(handle);
    // The handle is compared as an address and not followed until the set is found to hold it, so
    // a closed handle is refused without touching freed memory.
    if (!OpenKeys().count(key)) {
        return false;
    }
    hive = key->hive;
    // Copied under the lock, since another thread may close the handle as soon as the lock is
    // released.
    path = key->path;
    return true;
}

// The hive and path of a handle and the path of a subkey below it:
// ERROR_INVALID_HANDLE for an unknown handle, ERROR_INVALID_PARAMETER for a
// subkey path that does not split.
LONG ResolveSubkey(HKEY handle, const char* subKey, Hive*& hive, KeyPath& path, KeyPath& sub) {
    if (!Resolve(handle, hive, path)) {
        return ERROR_INVALID_HANDLE;
    }
    if (!SplitPath(subKey, sub)) {
        return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
}

// The handle is the address of an OpenKey on the heap, which lives until RegCloseKey deletes it.
HKEY NewHandle(Hive* hive, KeyPath path) {
    auto* key = new OpenKey{hive, std::move(path)};
    std::lock_guard<std::mutex> lock(StateMutex());
    OpenKeys().insert(key);
    return reinterpret_cast<HKEY>(key);
}

// An empty path gives `root` itself, and a missing part gives null. The result is good only within
// the action that asked for it, as a later reload frees the tree.
Key* Walk(Key& root, const KeyPath& path) {
    Key* key = &root;
    for (const auto& part : path) {
        key = key->FindSubkey(part);
        if (!key) {
            return nullptr;
        }
    }
    return key;
}

// A variable that is set but empty counts as not set.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : fallback;
}

// `*size` includes the closing NUL on the way in but not on the way out: "Color" needs at least 6
// and comes back as 5. On ERROR_MORE_DATA both the buffer and the size are left as they were.
LONG CopyName(const std::string& name, char* buffer, DWORD* size) {
    if (!buffer || !size) {
        return ERROR_INVALID_PARAMETER;
    }
    if (name.size() + 1 > *size) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// With `data` null it reports only type and size, so a caller can ask for the size first and fetch
// afterwards. A buffer that is too small stays untouched, but `*size` then tells the bytes needed,
// and the type is set even so.
LONG CopyData(const Value& v, DWORD* type, BYTE* data, DWORD* size) {
    if (type) {
        *type = v.type;
    }
    if (data && !size) {
        return ERROR_INVALID_PARAMETER;
    }
    if (size) {
        const DWORD need = static_cast<DWORD>(v.data.size());
        if (data) {
            if (*size < need) {
                *size = need;
                return ERROR_MORE_DATA;
            }
            // An empty vector may give a null pointer, which memcpy must not get even for 0 bytes.
            if (need) {
                std::memcpy(data, v.data.data(), need);
            }
        }
        *size = need;
    }
    return ERROR_SUCCESS;
}

// Runs `action` on the key a handle stands for, under a shared lock.
template <class F>
LONG ReadOpenKey(HKEY key, F&& action) {
    Hive* hive = nullptr;
    KeyPath path;
    if (!Resolve(key, hive, path)) {
        return ERROR_INVALID_HANDLE;
    }
    return hive->Read([&](Key& root) -> LONG {
        Key* target = Walk(root, path);
        // The handle is still known, but its key has gone from the tree, perhaps deleted through
        // another handle or by another process.
        if (!target) {
            return ERROR_KEY_DELETED;
        }
        return action(*target, *hive);
    });
}

// Runs `action` on the key a handle stands for, under an exclusive lock;
// the hive is saved when the action sets `changed`.
template <class F>
LONG ChangeOpenKey(HKEY key, F&& action) {
    Hive* hive = nullptr;
    KeyPath path;
    if (!Resolve(key, hive, path)) {
        return ERROR_INVALID_HANDLE;
    }
    return hive->Write([&](Key& root, bool& changed) -> LONG {
        Key* target = Walk(root, path);
        if (!target) {
            return ERROR_KEY_DELETED;
        }
        return action(*target, changed);
    });
}

// Keys have no class: an empty one where the caller asks for it.
void ClearKeyClass(char* keyClass, DWORD* classSize) {
    if (keyClass && classSize && *classSize > 0) {
        keyClass[0] = '\0';
    }
    if (classSize) {
        *classSize = 0;
    }
}

} // namespace

namespace win {

// CALYRA_USER_REGISTRY_DIR is used as it stands; otherwise "/calyra" is added to XDG_CONFIG_HOME
// or to ".config" in the home folder. With only HOME=/home/u set, the result is
// /home/u/.config/calyra/user.reg.
std::string UserRegistryFile() {
    std::string dir = EnvOr("CALYRA_USER_REGISTRY_DIR", "");
    if (dir.empty()) {
        std::string config = EnvOr("XDG_CONFIG_HOME", "");
        if (config.empty()) {
            config = EnvOr("HOME", "/tmp") + "/.config";
        }
        dir = config + "/calyra";
    }
    return dir + "/user.reg";
}

std::string MachineRegistryFile() {
    return EnvOr("CALYRA_MACHINE_REGISTRY_DIR", CALYRA_MACHINE_SETTINGS_DIR) + "/machine.reg";
}

// For another root, or when the file lock cannot be had, `hive_` ends up null: the object then
// does nothing, and changes are saved one by one as usual. A batch has to end on the thread that
// began it, because the hive knows its batch by the thread's id.
RegistryBatch::RegistryBatch(HKEY root) {
    if (root == HKEY_CURRENT_USER) {
        hive_ = &HiveFor(UserRegistryFile(), false);
    } else if (root == HKEY_LOCAL_MACHINE) {
        hive_ = &HiveFor(MachineRegistryFile(), true);
    }
    if (hive_ && !static_cast<Hive*>(hive_)->BeginBatch()) {
        hive_ = nullptr;
    }
}

// Leaving the scope saves the changes, also when an exception does it; dropping them takes a call
// of Abandon.
RegistryBatch::~RegistryBatch() { Commit(); }

bool RegistryBatch::Commit() {
    if (!hive_) {
        return committed_;
    }
    committed_ = static_cast<Hive*>(hive_)->EndBatch(false);
    // Cleared so that a second Commit, or the destructor's, does not end an outer batch by mistake
    // but returns the first result again.
    hive_ = nullptr;
    return committed_;
}

void RegistryBatch::Abandon() {
    if (!hive_) {
        return;
    }
    static_cast<Hive*>(hive_)->EndBatch(true);
    hive_ = nullptr;
    committed_ = false;
}

bool TakeDamagedHiveReport(HKEY root) {
    // Reading the root key loads the hive file, which finds a damaged one.
    DWORD subKeys = 0;
    RegQueryInfoKey(root, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
    if (root == HKEY_CURRENT_USER) {
        return HiveFor(UserRegistryFile(), false).TakeDamagedReport();
    }
    if (root == HKEY_LOCAL_MACHINE) {
        return HiveFor(MachineRegistryFile(), true).TakeDamagedReport();
    }
    return false;
}

} // namespace win

// Opens a key, or makes it with its missing parents. The Read above all spares existing keys the
// exclusive lock; the Write searches again, since another process may have made the key in
// between, and `created` then stays false. The unnamed parameters are ignored.
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM, void*,
                    PHKEY result, DWORD* disposition) {
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    Hive* hive = nullptr;
    KeyPath path;
    KeyPath sub;
    if (const LONG rc = ResolveSubkey(key, subKey, hive, path, sub); rc != ERROR_SUCCESS) {
        return rc;
    }
    KeyPath whole = path;
    whole.insert(whole.end(), sub.begin(), sub.end());
    // A key that is there already is opened without the writers' lock.
    bool exists = false;
    hive->Read([&](Key& root) {
        exists = Walk(root, whole) != nullptr;
        return ERROR_SUCCESS;
    });
    bool created = false;
    const LONG rc = exists ? ERROR_SUCCESS : hive->Write([&](Key& root, bool& changed) {
        // Only the parts of `subKey` are created. The handle's own key must still be there, so an
        // old handle does not bring a deleted key back.
        Key* current = Walk(root, path);
        if (!current) {
            return ERROR_KEY_DELETED;
        }
        for (const auto& part : sub) {
            Key* next = current->FindSubkey(part);
            if (!next) {
                next = current->AddSubkey(part);
                created = true;
                changed = true;
            }
            current = next;
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    *result = NewHandle(hive, std::move(whole));
    if (disposition) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return ERROR_SUCCESS;
}

// Never creates a key. The new handle holds the full path from the hive's root, so it goes on
// working after the handle it was opened from is closed.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM, PHKEY result) {
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    Hive* hive = nullptr;
    KeyPath path;
    KeyPath sub;
    if (const LONG rc = ResolveSubkey(key, subKey, hive, path, sub); rc != ERROR_SUCCESS) {
        return rc;
    }
    path.insert(path.end(), sub.begin(), sub.end());
    const LONG rc = hive->Read([&](Key& root) {
        return Walk(root, path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    *result = NewHandle(hive, std::move(path));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) {
        return ERROR_SUCCESS;
    }
    auto* open = reinterpret_cast<OpenKey*>(key);
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        // Taken out of the set under the lock before the delete, so that of two threads closing
        // the same handle only one deletes it and the other gets ERROR_INVALID_HANDLE.
        if (!OpenKeys().erase(open)) {
            return ERROR_INVALID_HANDLE;
        }
    }
    delete open;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size) {
        return ERROR_INVALID_PARAMETER;
    }
    // A null name means the default value, which the tree keeps under the empty name.
    const std::string valueName = name ? name : "";
    if (valueName.size() > kMaxRegistryValueName) {
        return ERROR_INVALID_PARAMETER;
    }
    return ChangeOpenKey(key, [&](Key& target, bool& changed) {
        Value* value = target.FindValue(valueName);
        // A value written again as it stands changes nothing: the file is
        // not saved again (a start writes some values every time).
        if (value && value->type == type && value->data.size() == size &&
            (size == 0 || std::memcmp(value->data.data(), data, size) == 0)) {
            return ERROR_SUCCESS;
        }
        if (!value) {
            // push_back may move the values to new memory, so `value` is taken only afterwards. A
            // later write under another spelling finds this entry and keeps its first spelling.
            target.values.push_back(Value{valueName, REG_NONE, {}});
            value = &target.values.back();
        }
        value->type = type;
        value->data.assign(data, data + size);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    const std::string valueName = name ? name : "";
    return ReadOpenKey(key, [&](Key& target, const Hive&) {
        const Value* value = target.FindValue(valueName);
        if (!value) {
            return ERROR_FILE_NOT_FOUND;
        }
        return CopyData(*value, type, data, size);
    });
}

LONG RegDeleteValue(HKEY key, const char* name) {
    const std::string valueName = name ? name : "";
    return ChangeOpenKey(key, [&](Key& target, bool& changed) {
        auto it = std::find_if(target.values.begin(), target.values.end(), [&](const Value& v) {
            return win::Cp1252EqualNoCase(v.name, valueName);
        });
        if (it == target.values.end()) {
            return ERROR_FILE_NOT_FOUND;
        }
        // Later values move down by one index, so a loop that deletes while it calls RegEnumValue
        // must stay at the same index after a deletion.
        target.values.erase(it);
        changed = true;
        return ERROR_SUCCESS;
    });
}

// The index counts in the sorted subkeys as they are at this call; a key added or deleted between
// two calls shifts the ones after it.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* keyClass,
                  DWORD* classSize, FILETIME* lastWriteTime) {
    return ReadOpenKey(key, [&](Key& target, const Hive& hive) {
        if (index >= target.subkeys.size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        const LONG rc = CopyName(target.subkeys[index]->name, name, nameSize);
        if (rc != ERROR_SUCCESS) {
            return rc;
        }
        ClearKeyClass(keyClass, classSize);
        if (lastWriteTime) {
            *lastWriteTime = hive.LastWrite();
        }
        return ERROR_SUCCESS;
    });
}

// Gives the values in the order they were first set. If the name fits but the data does not,
// `*nameSize` already holds the shorter length without the NUL, so the caller must set it again
// before another try.
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, DWORD* type,
                  BYTE* data, DWORD* dataSize) {
    return ReadOpenKey(key, [&](Key& target, const Hive&) {
        if (index >= target.values.size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        const Value& value = target.values[index];
        const LONG rc = CopyName(value.name, name, nameSize);
        if (rc != ERROR_SUCCESS) {
            return rc;
        }
        return CopyData(value, type, data, dataSize);
    });
}

LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD*, DWORD* subKeys,
                     DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                     DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptor,
                     FILETIME* lastWriteTime) {
    return ReadOpenKey(key, [&](Key& target, const Hive& hive) {
        // Name lengths leave out the closing NUL, so a buffer for the longest name needs one byte
        // more. Data lengths are bytes as stored, including a string's NUL.
        DWORD maxSub = 0;
        for (const auto& k : target.subkeys) {
            maxSub = std::max(maxSub, static_cast<DWORD>(k->name.size()));
        }
        DWORD maxName = 0;
        DWORD maxData = 0;
        for (const auto& v : target.values) {
            maxName = std::max(maxName, static_cast<DWORD>(v.name.size()));
            maxData = std::max(maxData, static_cast<DWORD>(v.data.size()));
        }
        ClearKeyClass(keyClass, classSize);
        if (subKeys) {
            *subKeys = static_cast<DWORD>(target.subkeys.size());
        }
        if (maxSubKeyLength) {
            *maxSubKeyLength = maxSub;
        }
        if (maxClassLength) {
            *maxClassLength = 0;
        }
        if (values) {
            *values = static_cast<DWORD>(target.values.size());
        }
        if (maxValueNameLength) {
            *maxValueNameLength = maxName;
        }
        if (maxValueLength) {
            *maxValueLength = maxData;
        }
        if (securityDescriptor) {
            *securityDescriptor = 0;
        }
        if (lastWriteTime) {
            *lastWriteTime = hive.LastWrite();
        }
        return ERROR_SUCCESS;
    });
}

namespace {

// With `tree` false, a key that has subkeys is refused; with `tree` true, everything below it goes
// too. An empty `subKey` is an error without `tree`; with it, the handle's own key is emptied but
// stays.
LONG DeleteKey(HKEY key, const char* subKey, bool tree) {
    Hive* hive = nullptr;
    KeyPath path;
    KeyPath sub;
    if (const LONG rc = ResolveSubkey(key, subKey, hive, path, sub); rc != ERROR_SUCCESS) {
        return rc;
    }
    if (sub.empty() && !tree) {
        return ERROR_INVALID_PARAMETER;
    }
    return hive->Write([&](Key& root, bool& changed) {
        Key* base = Walk(root, path);
        if (!base) {
            return ERROR_KEY_DELETED;
        }
        if (sub.empty()) { // the tree below `key` itself
            changed = !base->subkeys.empty() || !base->values.empty();
            base->subkeys.clear();
            base->values.clear();
            return ERROR_SUCCESS;
        }
        // The parent is needed because it owns the key to be removed: for X\Y\Z the parent path is
        // X\Y and the last part is Z. `sub` is not empty here, so end() - 1 is valid.
        KeyPath parentPath(sub.begin(), sub.end() - 1);
        Key* parent = Walk(*base, parentPath);
        Key* target = parent ? parent->FindSubkey(sub.back()) : nullptr;
        if (!target) {
            return ERROR_FILE_NOT_FOUND;
        }
        if (!tree && !target->subkeys.empty()) {
            return ERROR_ACCESS_DENIED;
        }
        auto it = std::find_if(parent->subkeys.begin(), parent->subkeys.end(),
                               [&](const std::unique_ptr<Key>& k) { return k.get() == target; });
        // Frees the key with all that is below it, so `target` must not be used any more. Handles
        // still open on these keys get ERROR_KEY_DELETED.
        parent->subkeys.erase(it);
        changed = true;
        return ERROR_SUCCESS;
    });
}

} // namespace

LONG RegDeleteKey(HKEY key, const char* subKey) { return DeleteKey(key, subKey, false); }

LONG RegDeleteTree(HKEY key, const char* subKey) { return DeleteKey(key, subKey, true); }

// Only checks the handle: outside a batch a change is saved before its call returns, and inside
// one it still waits for the batch's end.
LONG RegFlushKey(HKEY key) {
    Hive* hive = nullptr;
    KeyPath path;
    return Resolve(key, hive, path) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void WriteUserDefaultString(const std::string& path, const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    // The null name selects the default value. The size counts the NUL that c_str() supplies,
    // which lets WriteKey use the readable sz form.
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}
