#include "app/shell/RecordingLoader.h"

#include "app/shell/ProgressForms.h"
#include "platform/owl/Window.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <istream>
#include <streambuf>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace calyra {

namespace {

// How long the user-interface thread waits between two looks at the read.
constexpr auto kProgressTick = std::chrono::milliseconds(20);

// A read-only stream buffer over an open file that reads at most one
// chunk at a time, counts the bytes read so far, and ends the stream
// (end of file) once a cancel is asked for.
class TChunkedFileBuffer : public std::streambuf {
public:
    TChunkedFileBuffer(int fd, std::atomic<std::uint64_t>& bytesRead, const std::atomic<bool>& cancel)
        : Fd(fd), BytesRead(bytesRead), Cancel(cancel), Buffer(TRecordingLoader::kChunkBytes) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        const ssize_t n = ReadChunk(Buffer.data(), Buffer.size());
        if (n <= 0) {
            return traits_type::eof();
        }
        setg(Buffer.data(), Buffer.data(), Buffer.data() + n);
        return traits_type::to_int_type(*gptr());
    }

    // Large reads (the samples) go straight into the caller's memory, a
    // chunk at a time.
    std::streamsize xsgetn(char* dest, std::streamsize count) override {
        std::streamsize copied = 0;
        const std::streamsize buffered = std::min<std::streamsize>(count, egptr() - gptr());
        if (buffered > 0) {
            std::copy(gptr(), gptr() + buffered, dest);
            gbump(static_cast<int>(buffered));
            copied = buffered;
        }
        while (copied < count) {
            const auto want = static_cast<std::size_t>(
                std::min<std::streamsize>(count - copied, static_cast<std::streamsize>(Buffer.size())));
            const ssize_t n = ReadChunk(dest + copied, want);
            if (n <= 0) {
                break;
            }
            copied += n;
        }
        return copied;
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        const off_type current = FilePosition - (egptr() - gptr());
        if (dir == std::ios_base::cur && offset == 0) {
            return pos_type(current);
        }
        off_type target = offset;
        if (dir == std::ios_base::cur) {
            target = current + offset;
        } else if (dir == std::ios_base::end) {
            struct stat st {};
            if (fstat(Fd, &st) != 0) {
                return pos_type(off_type(-1));
            }
            target = st.st_size + offset;
        }
        return seekpos(pos_type(target), std::ios_base::in);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode) override {
        if (off_type(position) < 0 || lseek(Fd, off_type(position), SEEK_SET) < 0) {
            return pos_type(off_type(-1));
        }
        FilePosition = off_type(position);
        setg(nullptr, nullptr, nullptr);
        return position;
    }

private:
    ssize_t ReadChunk(char* dest, std::size_t size) {
        if (Cancel.load()) {
            return 0;
        }
        ssize_t n = 0;
        do {
            n = ::read(Fd, dest, size);
        } while (n < 0 && errno == EINTR);
        if (n > 0) {
            FilePosition += n;
            BytesRead.store(static_cast<std::uint64_t>(FilePosition));
        }
        return n;
    }

    int Fd;
    std::atomic<std::uint64_t>& BytesRead;
    const std::atomic<bool>& Cancel;
    std::vector<char> Buffer;
    off_type FilePosition = 0;
};

// The recording of the stream: the header tells the sample width, then
// the recording of that width is read from the start.
std::unique_ptr<RawDataFile> ReadRecording(std::istream& in) {
    const RawDataFile header(in);
    if (header.FileStatus() != RawDataFile::StatusGood) {
        return nullptr;
    }
    in.clear();
    in.seekg(0);
    std::unique_ptr<RawDataFile> recording;
    switch (header.DataWidth()) {
    case 8: recording = std::make_unique<RawDataFile8>(in); break;
    case 12: recording = std::make_unique<RawDataFile12>(in); break;
    default: recording = std::make_unique<RawDataFile16>(in); break;
    }
    if (!in.good() || recording->FileStatus() != RawDataFile::StatusGood) {
        return nullptr;
    }
    return recording;
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::unique_ptr<RawDataFile> TRecordingLoader::Load(const std::string& path, TRecordingLoad& result) {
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
        TChunkedFileBuffer buffer(fd, bytesRead, cancel);
        std::istream in(&buffer);
        recording = ReadRecording(in);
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
