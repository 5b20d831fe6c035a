#pragma once

// Reading a recording file for a document, large ones included.
//
// The file is read in chunks on a worker thread, so the user-interface
// thread keeps handling events. A file of at least kProgressFromBytes
// bytes shows the progress form (TProgressForm) with its bar following the
// bytes read; its Cancel stops the read after the chunk under way, and the
// partly read recording is thrown away; the end of the session stops it
// the same way. While the read runs the main window takes no input, so
// nothing else starts meanwhile.
//
// A recording takes several times its file's size in memory once it is
// read and shown. A file larger than the available memory can hold that
// way is refused with a message before anything of it is read.

#include "data/RawDataFile.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace calyra {

enum class TRecordingLoad {
    Loaded,        // a complete recording was read
    NotARecording, // missing, unreadable, or not a complete recording
    Cancelled,     // the user stopped the read, or the session ends
    TooLarge,      // refused, with a message: the memory cannot hold it
};

class TRecordingLoader {
public:
    // Files from this size on show the progress form.
    static constexpr std::uintmax_t kProgressFromBytes = 32u * 1024 * 1024;
    // Bytes read from the file at a time.
    static constexpr std::size_t kChunkBytes = 4u * 1024 * 1024;

    // Memory a recording takes per byte of its file, read and shown (a
    // 1 GiB recording took 4.1 GB).
    static constexpr std::uint64_t kMemoryPerFileByte = 4;

    // The physical memory available now (MemAvailable of the kernel), in bytes.
    static std::uint64_t AvailableMemory();

    // `owner`: the window the progress form, the message and the disabled
    // input belong to; `availableMemory`: what a recording may take.
    explicit TRecordingLoader(HWND owner, std::uint64_t availableMemory = AvailableMemory())
        : Owner(owner), MemoryAvailable(availableMemory) {}

    // The recording of the file at `path` (8-, 12- or 16-bit by its header);
    // null unless the result is Loaded.
    std::unique_ptr<RawDataFile> Load(const std::string& path, TRecordingLoad& result);

private:
    bool Fits(const std::string& path, std::uint64_t fileBytes) const;

    HWND Owner;
    std::uint64_t MemoryAvailable;
};

} // namespace calyra
