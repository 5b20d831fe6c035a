#pragma once

// Reading a recording file for a document, large ones included.
//
// The file is read in chunks on a worker thread, so the user-interface
// thread keeps handling events. A file of at least kProgressFromBytes
// bytes shows the progress form (TProgressForm) with its bar following the
// bytes read; its Cancel stops the read after the chunk under way, and the
// partly read recording is thrown away. While the read runs the main
// window takes no input, so nothing else starts meanwhile.

#include "data/RawDataFile.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace calyra {

enum class TRecordingLoad {
    Loaded,        // a complete recording was read
    NotARecording, // missing, unreadable, or not a complete recording
    Cancelled,     // the user stopped the read
};

class TRecordingLoader {
public:
    // Files from this size on show the progress form.
    static constexpr std::uintmax_t kProgressFromBytes = 32u * 1024 * 1024;
    // Bytes read from the file at a time.
    static constexpr std::size_t kChunkBytes = 4u * 1024 * 1024;

    // `owner`: the window the progress form and the disabled input belong to.
    explicit TRecordingLoader(HWND owner) : Owner(owner) {}

    // The recording of the file at `path` (8-, 12- or 16-bit by its header);
    // null unless the result is Loaded.
    std::unique_ptr<RawDataFile> Load(const std::string& path, TRecordingLoad& result);

private:
    HWND Owner;
};

} // namespace calyra
