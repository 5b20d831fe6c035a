#pragma once

// A partner of the link inside the test process: a plain socket on a
// thread of its own, so that it can answer while the program's side waits
// in a Send on the test's thread.

#include "app/acquisition/TScanLinkProtocol.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace linktest {

// Processes Qt events until `done` holds or `ms` milliseconds passed.
bool WaitFor(const std::function<bool()>& done, int ms = 3000);

// A socket path of the test's own.
std::string SocketPath(const std::string& name);

// A connected socket to `path`; -1 when it cannot connect.
int Connect(const std::string& path);
bool WriteFrame(int fd, const calyra::tscan::TFrame& frame);
bool WriteBytes(int fd, const std::string& bytes);
// The next frame within `ms`; nothing on time-out, end of stream or bad bytes.
std::optional<calyra::tscan::TFrame> ReadFrame(int fd, int ms = 3000);
// Whether the other end closed within `ms`.
bool SeesEnd(int fd, int ms = 3000);

// Runs `body` with a socket connected to `path` on its own thread; the
// socket is closed when the body returns.
class ThreadPartner {
public:
    ThreadPartner(const std::string& path, std::function<void(int fd)> body);
    ~ThreadPartner();
    ThreadPartner(const ThreadPartner&) = delete;
    ThreadPartner& operator=(const ThreadPartner&) = delete;
    void Join();

private:
    std::thread Thread;
};

} // namespace linktest
