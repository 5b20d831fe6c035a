/*
 * Opens a file, weighs its size against the available memory and reads it on a worker thread,
 * while the calling thread runs a progress loop for large files. The threads share the atomics
 * bytesRead, cancel and finished; the recording is written by the worker and looked at by the
 * caller after the join.
 */
#include "app/shell/RecordingLoader.h"

#include "app/shell/EndSession.h"
#include "app/shell/ProgressForms.h"
#include "app/shell/RecordingStream.h"
#include "platform/owl/Window.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace calyra {

namespace {

// How long the user-interface thread waits between two looks at the read.
constexpr auto kProgressTick = std::chrono::milliseconds(20);

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::uint64_t kMegabyte = 1024 * 1024;

} // namespace

std::uint64_t TRecordingLoader::AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    std::uint64_t kilobytes = 0;
    std::string unit;
    // Each line is taken as name, number and unit: "MemAvailable: 8000000 kB" gives 8192000000
    // bytes. A line of another shape ends the loop.
    while (meminfo >> name >> kilobytes >> unit) {
        if (name == "MemAvailable:") {
            return kilobytes * 1024;
        }
    }
    // Without that entry the free pages are counted instead; 0, when this fails too, makes Fits
    // refuse every file that is not empty.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
}

bool TRecordingLoader::Fits(const std::string& path, std::uint64_t fileBytes) const {
    // Dividing the memory, not multiplying the file size, keeps the test from overflowing: 8 GiB
    // available sets the limit at 2 GiB.
    if (fileBytes <= MemoryAvailable / kMemoryPerFileByte) {
        return true;
    }
    char text[1024];
    std::snprintf(text, sizeof text,
                  "The recording %s is too large to open: it needs about %llu MB of memory, and %llu MB are "
                  "available.",
                  FileNameOf(path).c_str(), static_cast<unsigned long long>(fileBytes * kMemoryPerFileByte / kMegabyte),
                  static_cast<unsigned long long>(MemoryAvailable / kMegabyte));
    MessageBox(Owner, text, "Opening Recording", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

std::unique_ptr<RawDataFile> TRecordingLoader::Load(const std::string& path,
                                                    TRecordingLoad& result) {
    // The early returns below leave this result standing unless they set another.
    result = TRecordingLoad::NotARecording;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    // Folders, pipes and devices are turned away: the memory test and the progress bar need a
    // regular file's size.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (!Fits(path, size)) {
        ::close(fd);
        result = TRecordingLoad::TooLarge;
        return nullptr;
    }

    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::mutex finishedLock;
    std::condition_variable finishedSignal;
    std::unique_ptr<RawDataFile> recording;
    // The worker touches no widget: it only fills the recording.
    std::thread worker([&] {
        TChunkedFileBuffer buffer(fd, kChunkBytes, bytesRead, cancel);
        std::istream in(&buffer);
        recording = ReadRecordingStream(in);
        const std::lock_guard<std::mutex> guard(finishedLock);
        finished.store(true);
        finishedSignal.notify_all();
    });

    // For a smaller file the caller simply blocks in the join below until the read ends.
    if (size >= kProgressFromBytes) {
        // The end of the session waits until the read has stopped.
        const TEndSessionBlocker holdEnd;
        OWL::TWindow* owner = OWL::TWindow::FromHandle(Owner);
        // An owner that was already disabled is left so; it is enabled again only if this call
        // disabled it.
        const bool ownerWasEnabled = owner && owner->IsWindowEnabled();
        if (ownerWasEnabled) {
            owner->EnableWindow(false);
        }
        TProgressForm form(Owner, "Opening Recording", "Reading " + FileNameOf(path) + "...");
        form.Show();
        while (!finished.load()) {
            QCoreApplication::processEvents();
            if (form.Cancelled || IsEndingSession()) {
                cancel.store(true);
            }
            // size is at least 32 MiB here, so it cannot be zero: 16 MiB read of 64 MiB gives 25.
            form.SetPosition(static_cast<int>(bytesRead.load() * 100 / size));
            // The next look comes after a tick, or at once when the read ends,
            // so the recording is shown without waiting out the tick.
            std::unique_lock<std::mutex> lock(finishedLock);
            finishedSignal.wait_for(lock, kProgressTick, [&] { return finished.load(); });
        }
        form.Hide();
        if (ownerWasEnabled) {
            owner->EnableWindow(true);
        }
    }
    // The worker uses fd and the locals above by reference, so it must end before the file is
    // closed or the function returns.
    worker.join();
    ::close(fd);

    // Tested before the recording, so a read that completes just as Cancel is clicked still counts
    // as cancelled.
    if (cancel.load()) {
        result = TRecordingLoad::Cancelled;
        return nullptr;
    }
    if (!recording) {
        return nullptr;
    }
    result = TRecordingLoad::Loaded;
    return recording;
}

} // namespace calyra
