#pragma once

// The transport of the link with the occlusion programs: Calyra's
// listening socket in the user's private runtime folder and the one
// partner connected to it. It lives on the user-interface thread; frames
// from the partner reach the frame handler there.
//
// Who may connect: a process of the same user (SO_PEERCRED) whose process
// id is the expected partner's (the program Calyra started, or the parent
// that started Calyra); only one at a time. Any other connection is closed
// at once. A malformed or oversized frame closes the partner's connection.
//
// Sending: Post writes a frame and returns. Send writes a frame and waits
// (blocked in the socket, not in an event loop) at most the time-out for
// its reply; frames that arrive meanwhile are kept and handed to the frame
// handler once the Send has returned. A partner that does not answer, or
// goes away, gives the result 0.

#include "app/acquisition/TScanLinkProtocol.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace calyra {

class TScanLinkChannel : public QObject {
public:
    // What a received frame is answered with (only a Send's result goes
    // back; a Post's is dropped).
    using FrameHandler = std::function<std::int64_t(const tscan::TFrame&)>;

    static constexpr int kSendTimeoutMs = 1000;
    // Frames kept while a Send waits or a handler runs; beyond this, a
    // posted frame is dropped and a sent one is answered 0.
    static constexpr std::size_t kMaxQueuedFrames = 1024;

    explicit TScanLinkChannel(QObject* parent = nullptr);
    ~TScanLinkChannel() override;
    TScanLinkChannel(const TScanLinkChannel&) = delete;
    TScanLinkChannel& operator=(const TScanLinkChannel&) = delete;

    // Listens at `path` (an old socket file there that nobody answers is
    // replaced); false when it cannot.
    bool Listen(const std::string& path);
    const std::string& Path() const { return SocketPath; }
    // Stops listening and lets the partner go.
    void Close();

    // The process id a partner must have; 0 accepts nobody. Changing it
    // does not drop a partner already connected.
    void SetExpectedPeer(pid_t pid) { ExpectedPeer = pid; }
    pid_t GetExpectedPeer() const { return ExpectedPeer; }
    bool IsConnected() const;
    // The connected partner's process id, 0 when none.
    pid_t ConnectedPeer() const { return PeerPid; }
    // Connections refused so far (strangers, second partners).
    int RefusedConnections() const { return Refused; }
    // Frames dropped because the queue was full.
    std::size_t DroppedFrames() const { return Dropped; }

    void SetFrameHandler(FrameHandler handler) { OnFrame = std::move(handler); }
    // Called once a partner was accepted.
    void SetConnectedHandler(std::function<void()> handler) { OnConnected = std::move(handler); }
    // Called when the accepted partner went away (closed, died or was dropped).
    void SetDisconnectedHandler(std::function<void()> handler) { OnDisconnected = std::move(handler); }

    // Writes a Post (or StartArguments) frame; false without a partner or
    // when it cannot be written.
    bool Post(const tscan::TFrame& frame);
    // Writes a Send frame (its kind and serial are set here) and waits for
    // its reply: the partner's result, 0 without one within `timeoutMs`.
    std::int64_t Send(tscan::TFrame frame, int timeoutMs = kSendTimeoutMs);

    // While the frame handler runs: the text of the frame it handles; at
    // any other time null.
    const std::string* CurrentText() const { return HandledText; }

private:
    void Accept();
    void Drop();
    // Reads what has arrived into the queue; false when the partner sent
    // something malformed (it has been dropped then).
    bool ReadFrames();
    // Hands the queued frames to the handler, unless a Send waits or a
    // handler already runs.
    void DispatchQueued();
    void Dispatch(const tscan::TFrame& frame);
    void Enqueue(tscan::TFrame frame);
    bool Write(const tscan::TFrame& frame);

    std::unique_ptr<QLocalServer> Server;
    QLocalSocket* Partner = nullptr;
    std::string SocketPath;
    pid_t ExpectedPeer = 0;
    pid_t PeerPid = 0;
    int Refused = 0;
    std::size_t Dropped = 0;
    tscan::TFrameDecoder Decoder;
    std::deque<tscan::TFrame> Queue;
    std::uint32_t NextSerial = 1;
    int Waiting = 0;  // Sends waiting for their reply
    int Handling = 0; // frame handlers running
    // The partner went away; told once the frames it sent before are handled.
    bool GonePending = false;
    const std::string* HandledText = nullptr;
    FrameHandler OnFrame;
    std::function<void()> OnConnected;
    std::function<void()> OnDisconnected;
};

} // namespace calyra
