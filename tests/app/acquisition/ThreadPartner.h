#pragma once

// A partner program of the link in a thread of the calling process: it
// connects to the program's link socket, answers every message the
// program sends with 1, keeps the frames it received and the replies to
// its own sends. The program must expect this process as its partner.
// Free of the test framework, so the benchmarks use it as well.

#include "app/acquisition/TScanLinkProtocol.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rectest {

class ThreadPartner {
public:
    // Connects to the socket at `path`; Connected() tells whether it did.
    explicit ThreadPartner(const std::string& path);
    ~ThreadPartner();
    ThreadPartner(const ThreadPartner&) = delete;
    ThreadPartner& operator=(const ThreadPartner&) = delete;

    bool Connected() const { return Socket >= 0; }
    // Writes a frame; a Send's serial is given here and returned.
    std::uint32_t Write(calyra::tscan::TFrame frame);
    // The reply to the Send `serial`, once it came.
    std::optional<std::int64_t> Reply(std::uint32_t serial);
    // The frames the program wrote so far (replies not included).
    std::vector<calyra::tscan::TFrame> Received();

private:
    void Run();
    bool WriteBytes(const std::string& bytes);

    int Socket = -1;
    std::atomic<bool> Stopping{false};
    std::mutex Lock;
    std::uint32_t NextSerial = 1;
    std::map<std::uint32_t, std::int64_t> Replies;
    std::vector<calyra::tscan::TFrame> Frames;
    std::thread Reader;
};

} // namespace rectest
