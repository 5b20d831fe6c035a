#include "app/shell/RecordingLoader.h"

#include "app/shell/ProgressForms.h"
#include "app/shell/RecordingStream.h"
#include "platform/owl/Window.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <fcntl.h>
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

} // namespace

std::unique_ptr<RawDataFile> TRecordingLoader::Load(const std::string& path,
                                                    TRecordingLoad& result) {
    result = TRecordingLoad::NotARecording;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);

    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::unique_ptr<RawDataFile> recording;
    // The worker touches no widget: it only fills the recording.
    std::thread worker([&] {
        TChunkedFileBuffer buffer(fd, kChunkBytes, bytesRead, cancel);
        std::istream in(&buffer);
        recording = ReadRecordingStream(in);
        finished.store(true);
    });

    if (size >= kProgressFromBytes) {
        OWL::TWindow* owner = OWL::TWindow::FromHandle(Owner);
        const bool ownerWasEnabled = owner && owner->IsWindowEnabled();
        if (ownerWasEnabled) {
            owner->EnableWindow(false);
        }
        TProgressForm form(Owner, "Opening Recording", "Reading " + FileNameOf(path) + "...");
        form.Show();
        while (!finished.load()) {
            QCoreApplication::processEvents();
            if (form.Cancelled) {
                cancel.store(true);
            }
            form.SetPosition(static_cast<int>(bytesRead.load() * 100 / size));
            std::this_thread::sleep_for(kProgressTick);
        }
        form.Hide();
        if (ownerWasEnabled) {
            owner->EnableWindow(true);
        }
    }
    worker.join();
    ::close(fd);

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
