// The documentation archive's reader and its confined unpacking.

#include "app/reports/DocumentArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace calyra::updates {

namespace {

// Headers take one block each, and file data is padded to whole blocks.
constexpr std::size_t kBlock = 512;
// More entries than any documentation set holds refuses the archive.
constexpr std::size_t kMaxEntries = 100000;

// An octal header field (NUL or space terminated); false when it holds
// anything else.
bool OctalField(const char* field, std::size_t length, std::uint64_t& value) {
    value = 0;
    std::size_t i = 0;
    while (i < length && field[i] == ' ') {
        ++i;
    }
    bool digits = false;
    for (; i < length; ++i) {
        const char c = field[i];
        if (c == '\0' || c == ' ') {
            break;
        }
        // Multiplying by 8 shifts the value by three bits, so a value already above UINT64_MAX >>
        // 3 would lose its top bits and is refused before the next digit is added.
        if (c < '0' || c > '7' || value > (UINT64_MAX >> 3)) {
            return false;
        }
        value = value * 8 + static_cast<std::uint64_t>(c - '0');
        digits = true;
    }
    // A blank field is refused rather than read as 0. "0000644" gives 6 * 64 + 4 * 8 + 4 = 420.
    return digits;
}

// A text that fills its field has no NUL, so the length has to stop the scan as well.
std::string TextField(const char* field, std::size_t length) {
    std::size_t n = 0;
    while (n < length && field[n] != '\0') {
        ++n;
    }
    return std::string(field, n);
}

// The entry's name made relative and plain: "./" at the start and one
// trailing '/' are dropped; empty when it may not be unpacked.
std::string SafeName(std::string name) {
    while (name.rfind("./", 0) == 0) {
        name.erase(0, 2);
    }
    // Folder entries usually end in '/': "docs/" becomes "docs". Only one is dropped, so "docs//"
    // still has an empty last part and is refused below.
    if (!name.empty() && name.back() == '/') {
        name.pop_back();
    }
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) {
        return {};
    }
    std::size_t start = 0;
    // The <= lets a name that ends in '/' yield its empty last part. For "a/b" the parts start at
    // 0 and 2, and the next start, 4, is past the size 3 and ends the loop.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return {};
        }
        for (const char c : part) {
            // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and
            // being taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                return {};
            }
        }
        start = end + 1;
    }
    return name;
}

// Closes a descriptor when it goes.
struct TFd {
    // Copying is disabled below, as two owners would close the same descriptor twice.
    int fd = -1;
    explicit TFd(int f) : fd(f) {}
    ~TFd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
};

// The folder `relative` below `root` (opened without following links,
// created when missing); -1 when it cannot be reached.
int OpenFolderBelow(int root, const std::string& relative) {
    // Works on a duplicate, so `root` stays open and the caller's. Each step opens one part
    // relative to the folder before it and then closes that one; the descriptor returned is the
    // caller's to close. `relative` must have passed SafeName, since a ".." part would climb out
    // of `root`.
    int current = ::dup(root);
    std::size_t start = 0;
    while (current >= 0 && start < relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string part = relative.substr(start, end - start);
        // An existing name is accepted here whatever it is; the openat that follows fails when it
        // is a link or not a folder.
        if (::mkdirat(current, part.c_str(), 0755) != 0 && errno != EEXIST) {
            ::close(current);
            return -1;
        }
        const int next = ::openat(current, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(current);
        // A failed open puts -1 here, which ends the loop and is returned.
        current = next;
        start = end + 1;
    }
    return current;
}

// Makes each leading part of the path in turn: for "/a/b" the empty first part is skipped, then
// "/a" and "/a/b" are made. Unlike OpenFolderBelow it follows links, so it serves only for the
// caller's own folder, not for names from the archive.
bool CreateFolders(const std::string& folder) {
    std::string path;
    std::size_t start = 0;
    while (start <= folder.size()) {
        const std::size_t end = std::min(folder.find('/', start), folder.size());
        path = folder.substr(0, end);
        if (!path.empty() && ::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

// `offset` is counted from 0, so `in` must stand at the start of the archive; UnpackArchive later
// seeks to these offsets.
bool ListArchive(std::istream& in, std::vector<TArchiveEntry>& entries, std::string& error) {
    entries.clear();
    std::array<char, kBlock> header{};
    std::uint64_t offset = 0;
    while (true) {
        in.read(header.data(), kBlock);
        if (in.gcount() == 0 && entries.empty()) {
            error = "the archive is empty";
            return false;
        }
        // Running out of data after the last entry also ends here: an archive without its end
        // block is refused.
        if (static_cast<std::size_t>(in.gcount()) != kBlock) {
            error = "the archive ends inside a header";
            return false;
        }
        offset += kBlock;
        bool zero = true;
        for (const char c : header) {
            zero = zero && c == '\0';
        }
        // One zero block is enough, and whatever follows it is not read.
        if (zero) {
            return true; // the end-of-archive block
        }
        std::uint64_t stored = 0;
        if (!OctalField(header.data() + 148, 8, stored)) {
            error = "an archive header has no checksum";
            return false;
        }
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            // The checksum covers the header with its own eight bytes taken as spaces, added up as
            // unsigned bytes.
            sum += (i >= 148 && i < 156) ? 0x20u : static_cast<unsigned char>(header[i]);
        }
        if (sum != stored) {
            error = "an archive header is damaged";
            return false;
        }
        TArchiveEntry entry;
        const char type = header[156];
        if (type == '5') {
            entry.Folder = true;
        } else if (type != '0' && type != '\0') {
            error = "the archive holds an entry that is neither a file nor a folder";
            return false;
        }
        std::string name = TextField(header.data(), 100);
        // Only a header with this mark has a prefix field. Prefix "docs/manual" and name
        // "index.html" give "docs/manual/index.html", and SafeName then checks the joined path.
        if (std::memcmp(header.data() + 257, "ustar", 5) == 0) {
            const std::string prefix = TextField(header.data() + 345, 155);
            if (!prefix.empty()) {
                name = prefix + "/" + name;
            }
        }
        entry.Name = SafeName(name);
        if (entry.Name.empty()) {
            error = "the archive names a file outside its folder: \"" + name + "\"";
            return false;
        }
        if (!OctalField(header.data() + 124, 12, entry.Size)) {
            error = "an archive header has no size";
            return false;
        }
        if (entry.Folder) {
            // A size given for a folder is ignored, so the next header is expected right after
            // this one.
            entry.Size = 0;
        }
        entry.Offset = offset;
        // Rounds up to whole blocks: 700 gives 1024, 512 stays 512 and 0 stays 0. Twelve octal
        // digits stay below 2^36, so the sum cannot overflow.
        const std::uint64_t padded = (entry.Size + kBlock - 1) / kBlock * kBlock;
        in.seekg(static_cast<std::streamoff>(padded), std::ios::cur);
        // The data must be there: peek at its last byte.
        if (entry.Size > 0) {
            // Seeking past the end of a file can succeed, so only a read shows that the data is
            // there. Stepping back one and reading that byte also leaves the stream at the next
            // header.
            in.seekg(-1, std::ios::cur);
            if (!in || in.get() == std::char_traits<char>::eof()) {
                error = "the archive ends inside a file";
                return false;
            }
        }
        if (!in) {
            error = "the archive ends inside a file";
            return false;
        }
        offset += padded;
        entries.push_back(std::move(entry));
        if (entries.size() > kMaxEntries) {
            error = "the archive holds too many entries";
            return false;
        }
    }
}

// The whole archive is listed before the first folder is made, which is why a refused one writes
// nothing. A failure later on leaves the files already unpacked in place, with their names in
// `installed`.
bool UnpackArchive(const std::string& archive, const std::string& folder, std::vector<std::string>& installed,
                   std::string& error) {
    installed.clear();
    std::ifstream in(archive, std::ios::binary);
    if (!in) {
        error = "the archive cannot be read";
        return false;
    }
    std::vector<TArchiveEntry> entries;
    if (!ListArchive(in, entries, error)) {
        return false;
    }
    if (!CreateFolders(folder)) {
        error = "the documents folder cannot be made";
        return false;
    }
    const TFd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0) {
        error = "the documents folder cannot be opened";
        return false;
    }
    // Drops flags the listing may have left, as a stream in a failed state does not seek.
    in.clear();
    std::vector<char> buffer(64 * 1024);
    for (const TArchiveEntry& entry : entries) {
        if (entry.Folder) {
            // Opening the folder is what creates it; the descriptor is closed again at once.
            const TFd made(OpenFolderBelow(root.fd, entry.Name));
            if (made.fd < 0) {
                error = "the folder \"" + entry.Name + "\" cannot be made";
                return false;
            }
            continue;
        }
        // "a/b/c.txt" splits into "a/b" and "c.txt". A name without '/' has an empty parent and
        // goes into the root, through a duplicate so that `dir` can close its own descriptor.
        const std::size_t slash = entry.Name.rfind('/');
        const std::string parent = slash == std::string::npos ? std::string() : entry.Name.substr(0, slash);
        const std::string leaf = slash == std::string::npos ? entry.Name : entry.Name.substr(slash + 1);
        const TFd dir(parent.empty() ? ::dup(root.fd) : OpenFolderBelow(root.fd, parent));
        if (dir.fd < 0) {
            error = "the folder of \"" + entry.Name + "\" cannot be made";
            return false;
        }
        // An existing file is emptied and rewritten, but a symbolic link under this name makes the
        // open fail instead of being written through.
        const TFd out(::openat(dir.fd, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (out.fd < 0) {
            error = "\"" + entry.Name + "\" cannot be written";
            return false;
        }
        in.seekg(static_cast<std::streamoff>(entry.Offset));
        std::uint64_t left = entry.Size;
        while (left > 0) {
            // 150000 bytes go in chunks of 65536, 65536 and 18928. `left` counts data only, so the
            // padding is never written.
            const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            in.read(buffer.data(), static_cast<std::streamsize>(chunk));
            if (static_cast<std::size_t>(in.gcount()) != chunk) {
                error = "the archive ends inside \"" + entry.Name + "\"";
                return false;
            }
            std::size_t written = 0;
            while (written < chunk) {
                // write may take fewer bytes than asked, so the loop goes on from where it
                // stopped. A result of 0 counts as a failure, or the loop might not end.
                const ssize_t n = ::write(out.fd, buffer.data() + written, chunk - written);
                if (n <= 0) {
                    error = "\"" + entry.Name + "\" cannot be written";
                    return false;
                }
                written += static_cast<std::size_t>(n);
            }
            left -= chunk;
        }
        // Added only once all its bytes are written; folders are not listed.
        installed.push_back(entry.Name);
    }
    return true;
}

} // namespace calyra::updates
