/*
 * Carries frames between this process and one partner over a local socket. Bytes that arrive pass
 * through the decoder into a queue, and frames leave the queue for the handler one at a time, only
 * while no Send waits and no handler runs. The two counters Waiting and Handling keep that rule,
 * so a handler may itself call Send without being entered again. Replies share the queue but are
 * picked out by the Send whose serial they carry. A partner's departure is held back in the same
 * way until the frames it sent before have been handled.
 */
#include "app/acquisition/TScanLinkChannel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

namespace calyra {

namespace {

// Bytes that Qt reads ahead from the socket, and bytes waiting to be
// written to a partner that does not read: beyond these nothing more is
// taken in, or written.
constexpr qint64 kReadBufferBytes = 4 * static_cast<qint64>(tscan::kMaxFrameSize);
// Write tests this before adding a frame, so the backlog can pass the limit by one encoded frame.
constexpr qint64 kMaxUnwrittenBytes = 256 * 1024;

struct TPeer {
    uid_t Uid = 0;
    pid_t Pid = 0;
};

// The kernel supplies these credentials for the process at the other end; nothing the partner
// writes enters into them. Without a descriptor, or when the query fails, there is no value and
// Accept refuses the connection.
std::optional<TPeer> PeerOf(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0 ||
        getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return std::nullopt;
    }
    return TPeer{credentials.uid, credentials.pid};
}

// Counts a running handler or a waiting Send for as long as it lasts.
class TDepth {
public:
    // Holds a reference to the channel's counter, so the count falls again however the scope is
    // left, by break and exception too.
    explicit TDepth(int& depth) : Depth(depth) { ++Depth; }
    ~TDepth() { --Depth; }
    TDepth(const TDepth&) = delete;
    TDepth& operator=(const TDepth&) = delete;

private:
    int& Depth;
};

} // namespace

TScanLinkChannel::TScanLinkChannel(QObject* parent) : QObject(parent) {}

TScanLinkChannel::~TScanLinkChannel() { Close(); }

bool TScanLinkChannel::Listen(const std::string& path) {
    // Comes first, so even a call that then fails ends the earlier socket and its partner.
    Close();
    if (path.empty()) {
        return false;
    }
    auto server = std::make_unique<QLocalServer>();
    // Must be set before listen, which creates the socket file with access for this user only.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(path);
    // The path holds this process's id: a socket file there is a leftover
    // of an ended process that had the same id.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        return false;
    }
    QObject::connect(server.get(), &QLocalServer::newConnection, this, [this] { Accept(); });
    Server = std::move(server);
    // Set only on success: a non-empty Path() means that the channel listens, and StartTScanLink
    // relies on it.
    SocketPath = path;
    return true;
}

// Ends everything without calling the disconnected handler: the socket's signals are cut before
// abort, and GonePending is cleared. The expected process id, the counts and the next serial are
// kept.
void TScanLinkChannel::Close() {
    if (Partner) {
        QLocalSocket* socket = std::exchange(Partner, nullptr);
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
    PeerPid = 0;
    GonePending = false;
    Queue.clear();
    Decoder = tscan::TFrameDecoder();
    Server.reset();
    SocketPath.clear();
}

bool TScanLinkChannel::IsConnected() const {
    return Partner && Partner->state() == QLocalSocket::ConnectedState;
}

void TScanLinkChannel::Accept() {
    // Server is tested on each round because the connected handler may call Close, which destroys
    // it.
    while (QLocalSocket* socket = Server ? Server->nextPendingConnection() : nullptr) {
        // Qt makes the socket a child of the server; taking it over keeps its lifetime apart from
        // the server's.
        socket->setParent(this);
        const std::optional<TPeer> peer = PeerOf(*socket);
        // GonePending also refuses: a new partner must not get in before the old one's departure
        // has been told.
        const bool accepted = peer && peer->Uid == geteuid() && ExpectedPeer != 0 && peer->Pid == ExpectedPeer &&
                              !Partner && !GonePending;
        if (!accepted) {
            ++Refused;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Partner = socket;
        PeerPid = peer->Pid;
        // A fresh decoder, so half a frame from an earlier partner cannot run into this one's
        // bytes.
        Decoder = tscan::TFrameDecoder();
        socket->setReadBufferSize(kReadBufferBytes);
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket == Partner && ReadFrames()) {
                DispatchQueued();
            }
        });
        QObject::connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (socket == Partner) {
                // Fetches what arrived before the close. If that is malformed, ReadFrames has
                // already dropped the partner and the Drop below does nothing.
                ReadFrames();
                Drop();
            }
        });
        if (OnConnected) {
            OnConnected();
        }
        // Bytes that came before readyRead was connected raise no signal of their own. The
        // comparison stands first because the connected handler may have closed the channel and
        // deleted the socket.
        if (socket == Partner && socket->bytesAvailable() > 0 && ReadFrames()) {
            DispatchQueued();
        }
    }
}

void TScanLinkChannel::Drop() {
    if (!Partner) {
        return;
    }
    QLocalSocket* socket = std::exchange(Partner, nullptr);
    PeerPid = 0;
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (socket->state() != QLocalSocket::UnconnectedState) {
        socket->abort();
    }
    // Deleted later, since Drop can run inside one of this socket's own signals.
    socket->deleteLater();
    Decoder = tscan::TFrameDecoder();
    // The frames that came before stay to be handled; the partner's going
    // is told after them.
    GonePending = true;
    DispatchQueued();
}

bool TScanLinkChannel::ReadFrames() {
    if (!Partner) {
        return false;
    }
    char chunk[4096];
    for (;;) {
        tscan::TFrame frame;
        tscan::TDecodeStatus status;
        // Empties the decoder of whole frames before reading on, so there is room for the next
        // chunk.
        while ((status = Decoder.Next(frame)) == tscan::TDecodeStatus::Complete) {
            Enqueue(std::move(frame));
        }
        // No room left and still no whole frame means that the frame can never be completed, so it
        // is treated like a malformed one.
        if (status == tscan::TDecodeStatus::Malformed || Decoder.Room() == 0) {
            Drop();
            return false;
        }
        const qint64 wanted = static_cast<qint64>(std::min(Decoder.Room(), sizeof chunk));
        const qint64 read = Partner->read(chunk, wanted);
        if (read <= 0) {
            return true;
        }
        Decoder.Append(chunk, static_cast<std::size_t>(read));
    }
}

void TScanLinkChannel::Enqueue(tscan::TFrame frame) {
    // A reply is kept for the Send that waits for it; one no Send waits
    // for any more (its time-out passed) is of no use.
    if (frame.Kind == tscan::TFrameKind::Reply) {
        // The reply is kept whatever its serial and is not held to the queue limit.
        if (Waiting > 0) {
            Queue.push_back(std::move(frame));
        }
        return;
    }
    if (Queue.size() >= kMaxQueuedFrames) {
        ++Dropped;
        if (frame.Kind == tscan::TFrameKind::Send) {
            // Answers 0 under the frame's own serial, so the partner's Send need not wait for its
            // time-out.
            Write(tscan::TFrame{tscan::TFrameKind::Reply, frame.Message, frame.Serial, 0, 0, {}});
        }
        return;
    }
    Queue.push_back(std::move(frame));
}

void TScanLinkChannel::DispatchQueued() {
    while (Waiting == 0 && Handling == 0 && !Queue.empty()) {
        tscan::TFrame frame = std::move(Queue.front());
        // Taken off the queue before it is handled, as the handler may call Close, which clears
        // the queue.
        Queue.pop_front();
        Dispatch(frame);
    }
    if (Waiting == 0 && Handling == 0 && Queue.empty() && GonePending) {
        // Cleared before the call, so one departure is told once.
        GonePending = false;
        if (OnDisconnected) {
            OnDisconnected();
        }
    }
}

void TScanLinkChannel::Dispatch(const tscan::TFrame& frame) {
    if (frame.Kind != tscan::TFrameKind::Post && frame.Kind != tscan::TFrameKind::Send) {
        return; // a late reply; start arguments go only to the partner
    }
    std::int64_t result = 0;
    {
        // The inner block ends before the reply is written: by then the handler no longer counts
        // as running and the frame's text is no longer on offer.
        TDepth handling(Handling);
        const std::string* previous = std::exchange(HandledText, &frame.Text);
        if (OnFrame) {
            result = OnFrame(frame);
        }
        HandledText = previous;
    }
    if (frame.Kind == tscan::TFrameKind::Send) {
        Write(tscan::TFrame{tscan::TFrameKind::Reply, frame.Message, frame.Serial, result, 0, {}});
    }
}

// False without a connected partner, with too much still unwritten, or for a frame that encodes to
// nothing.
bool TScanLinkChannel::Write(const tscan::TFrame& frame) {
    if (!IsConnected() || Partner->bytesToWrite() > kMaxUnwrittenBytes) {
        return false;
    }
    const std::string bytes = tscan::EncodeFrame(frame);
    if (bytes.empty()) {
        return false;
    }
    const qint64 written = Partner->write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (written != static_cast<qint64>(bytes.size())) {
        return false;
    }
    // Pushes the bytes out now rather than at the next turn of the event loop, which a blocked
    // Send would hold up.
    Partner->flush();
    return true;
}

bool TScanLinkChannel::Post(const tscan::TFrame& frame) {
    // A Send needs the serial and the wait that Send() gives it, and replies are written by the
    // channel itself.
    if (frame.Kind == tscan::TFrameKind::Send || frame.Kind == tscan::TFrameKind::Reply) {
        return false;
    }
    return Write(frame);
}

std::int64_t TScanLinkChannel::Send(tscan::TFrame frame, int timeoutMs) {
    frame.Kind = tscan::TFrameKind::Send;
    frame.Serial = NextSerial++;
    // After 4294967295 the counter wraps to 0, which is skipped, so the next serial is 1.
    if (NextSerial == 0) {
        NextSerial = 1;
    }
    if (!Write(frame)) {
        return 0;
    }
    std::optional<std::int64_t> result;
    {
        TDepth waiting(Waiting);
        const QDeadlineTimer deadline(timeoutMs);
        while (Partner && !result) {
            // The serial must match: if Send 7 timed out, its reply may arrive while Send 8 waits,
            // and it must not be taken for the answer to 8.
            const auto reply = std::find_if(Queue.begin(), Queue.end(), [&frame](const tscan::TFrame& queued) {
                return queued.Kind == tscan::TFrameKind::Reply && queued.Serial == frame.Serial;
            });
            if (reply != Queue.end()) {
                result = reply->WParam;
                Queue.erase(reply);
                break;
            }
            if (deadline.hasExpired()) {
                break;
            }
            // Never below 0, because Qt takes a wait of -1 as one without limit.
            const int remaining = static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
            // The question has to leave before an answer can come, so unwritten bytes go first.
            // Either wait may raise the disconnected signal and so clear Partner, which is why it
            // is tested again afterwards.
            if (Partner->bytesToWrite() > 0) {
                Partner->waitForBytesWritten(remaining);
            } else if (Partner->bytesAvailable() == 0 && !Partner->waitForReadyRead(remaining)) {
                // Nothing came within the time left, or the partner went away.
                if (Partner && Partner->state() != QLocalSocket::ConnectedState) {
                    ReadFrames();
                    Drop();
                }
                continue;
            }
            ReadFrames();
        }
        // Replies that came too late for this Send are of no use now.
        if (Waiting == 1) {
            Queue.erase(std::remove_if(Queue.begin(), Queue.end(),
                                       [](const tscan::TFrame& queued) {
                                           return queued.Kind == tscan::TFrameKind::Reply;
                                       }),
                        Queue.end());
        }
    }
    // What came meanwhile is handled once the caller has gone on.
    if (!Queue.empty() || GonePending) {
        // Runs from the event loop, after the caller has its result. If a handler is still running
        // by then, DispatchQueued leaves the frames to the loop that called it.
        QTimer::singleShot(0, this, [this] { DispatchQueued(); });
    }
    return result.value_or(0);
}

} // namespace calyra
