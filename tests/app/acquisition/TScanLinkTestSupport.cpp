/*
 * Gives link tests a partner made of plain blocking sockets, independent of the program's own link
 * code except for the shared frame format. A test usually takes a path from SocketPath, lets the
 * program listen there, and runs its partner's side in a ThreadPartner, which connects and hands
 * the descriptor to the body. The body talks through WriteFrame and ReadFrame while WaitFor keeps
 * Qt events running on the test's thread. The listener must exist before the partner connects,
 * since Connect tries once.
 */
#include "tests/app/acquisition/TScanLinkTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace linktest {

using Clock = std::chrono::steady_clock;

// The condition is tested before the deadline, so one that already holds succeeds even with ms =
// 0.
bool WaitFor(const std::function<bool()>& done, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() >= until) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The process id separates test programs running at once, the counter separates calls within one.
std::string SocketPath(const std::string& name) {
    static std::atomic<int> counter{0};
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("calyra-link-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    return (folder / (name + "-" + std::to_string(++counter))).string();
}

int Connect(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send may take only part of the bytes, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a closed peer into a false return instead of a SIGPIPE that would end the test program.
bool WriteBytes(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool WriteFrame(int fd, const calyra::tscan::TFrame& frame) { return WriteBytes(fd, calyra::tscan::EncodeFrame(frame)); }

std::optional<calyra::tscan::TFrame> ReadFrame(int fd, int ms) {
    std::string buffer;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const calyra::tscan::TDecoded decoded = calyra::tscan::DecodeFrame(buffer.data(), buffer.size());
        if (decoded.Status == calyra::tscan::TDecodeStatus::Complete) {
            return decoded.Frame;
        }
        if (decoded.Status == calyra::tscan::TDecodeStatus::Malformed) {
            return std::nullopt;
        }
        // The remaining time is worked out anew for each byte, so ms bounds the whole frame.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd watch{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&watch, 1, static_cast<int>(left)) <= 0) {
            return std::nullopt;
        }
        // One byte at a time: nothing of the next frame is taken.
        char byte = 0;
        if (::read(fd, &byte, 1) != 1) {
            return std::nullopt;
        }
        buffer.push_back(byte);
    }
}

// A waiting byte is consumed and counts as "not closed", so read any expected frames first.
bool SeesEnd(int fd, int ms) {
    pollfd watch{fd, POLLIN, 0};
    if (::poll(&watch, 1, ms) <= 0) {
        return false;
    }
    char byte = 0;
    return ::read(fd, &byte, 1) <= 0;
}

// The thread owns copies of path and body, because it outlives the constructor's arguments. If the
// connection fails, the body is not run.
ThreadPartner::ThreadPartner(const std::string& path, std::function<void(int fd)> body)
    : Thread([path, body = std::move(body)] {
          const int fd = Connect(path);
          if (fd >= 0) {
              body(fd);
              ::close(fd);
          }
      }) {}

// Destroying a std::thread that is still joinable ends the program, so the destructor waits; the
// body must therefore return by itself.
ThreadPartner::~ThreadPartner() { Join(); }

void ThreadPartner::Join() {
    if (Thread.joinable()) {
        Thread.join();
    }
}

} // namespace linktest
