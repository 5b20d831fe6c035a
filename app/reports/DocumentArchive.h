#pragma once

// The documentation archive: a POSIX ustar archive of regular files and
// folders, read by our own reader and unpacked only inside the documents
// folder.
//
// Every entry is checked before anything is written: its header checksum,
// its type (regular file or folder only; links, devices and extension
// headers refuse the archive) and its name (relative, without "." or ".."
// parts, without backslashes). Unpacking then opens each folder below the
// documents folder without following symbolic links, so no entry can
// reach outside it, whatever the folder already holds.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace calyra::updates {

struct TArchiveEntry {
    std::string Name;        // relative path, '/'-separated, no trailing '/'
    bool Folder = false;
    std::uint64_t Size = 0;  // bytes of data (0 for a folder)
    std::uint64_t Offset = 0; // where the data starts in the archive
};

// The entries of the archive read from `in`; false with `error` when the
// archive is damaged or holds an entry that may not be unpacked.
bool ListArchive(std::istream& in, std::vector<TArchiveEntry>& entries, std::string& error);

// Unpacks the archive file `archive` into `folder` (created when missing).
// `installed` receives the relative names of the files written. False with
// `error` when the archive is refused (nothing written then) or a file
// could not be written.
bool UnpackArchive(const std::string& archive, const std::string& folder, std::vector<std::string>& installed,
                   std::string& error);

} // namespace calyra::updates
