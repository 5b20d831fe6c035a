/*
 * Plays the partner's side of the link over a Unix socket. The calling thread writes frames, while
 * a reader thread decodes what arrives, answers the program's sends and files replies and frames
 * for later lookup. Both threads write to the socket and share the collected data, so one mutex
 * guards writes, serials, replies and frames.
 */
#include "tests/app/acquisition/ThreadPartner.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rectest {

using namespace calyra::tscan;

ThreadPartner::ThreadPartner(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit with its terminating zero. On this and the other failures Socket stays -1
    // and no thread starts.
    if (fd < 0 || path.size() >= sizeof address.sun_path) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    // Set before the thread starts, because Run reads Socket without the lock.
    Socket = fd;
    Reader = std::thread([this] { Run(); });
}

ThreadPartner::~ThreadPartner() {
    Stopping = true;
    // Joined before the close, so the reader never polls a descriptor that is closed or reused.
    if (Reader.joinable()) {
        Reader.join();
    }
    if (Socket >= 0) {
        ::close(Socket);
    }
}

bool ThreadPartner::WriteBytes(const std::string& bytes) {
    // Held for the whole frame, so a reply from the reader thread cannot land in the middle of a
    // test's frame.
    std::lock_guard<std::mutex> guard(Lock);
    std::size_t written = 0;
    while (written < bytes.size()) {
        // May take only part: if 60 of 100 bytes go out, the next round sends from byte 60.
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE.
        const ssize_t n = ::send(Socket, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::uint32_t ThreadPartner::Write(TFrame frame) {
    std::uint32_t serial = 0;
    if (frame.Kind == TFrameKind::Send) {
        // Released before WriteBytes, which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> guard(Lock);
        serial = NextSerial++;
        frame.Serial = serial;
    }
    WriteBytes(EncodeFrame(frame));
    return serial;
}

std::optional<std::int64_t> ThreadPartner::Reply(std::uint32_t serial) {
    std::lock_guard<std::mutex> guard(Lock);
    const auto found = Replies.find(serial);
    if (found == Replies.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<TFrame> ThreadPartner::Received() {
    std::lock_guard<std::mutex> guard(Lock);
    return Frames;
}

void ThreadPartner::Run() {
    TFrameDecoder decoder;
    char buffer[4096];
    while (!Stopping) {
        pollfd wait{Socket, POLLIN, 0};
        // The 20 ms limit brings the loop back to Stopping, which bounds the destructor's wait.
        if (::poll(&wait, 1, 20) <= 0) {
            continue;
        }
        const std::size_t room = std::min(decoder.Room(), sizeof buffer);
        const ssize_t n = ::recv(Socket, buffer, room, 0);
        if (n <= 0) {
            return; // the program closed the connection
        }
        decoder.Append(buffer, static_cast<std::size_t>(n));
        TFrame frame;
        // One read can hold several frames or part of one, so all complete frames are taken before
        // reading on.
        while (decoder.Next(frame) == TDecodeStatus::Complete) {
            if (frame.Kind == TFrameKind::Reply) {
                std::lock_guard<std::mutex> guard(Lock);
                Replies[frame.Serial] = frame.WParam;
                continue;
            }
            if (frame.Kind == TFrameKind::Send) {
                TFrame reply;
                reply.Kind = TFrameKind::Reply;
                reply.Message = frame.Message;
                reply.Serial = frame.Serial;
                reply.WParam = 1;
                // Sent before the lock below is taken, as WriteBytes locks for itself.
                WriteBytes(EncodeFrame(reply));
            }
            std::lock_guard<std::mutex> guard(Lock);
            Frames.push_back(frame);
        }
        if (decoder.IsMalformed()) {
            return;
        }
    }
}

} // namespace rectest
