#include "app/patients/QueryServer.h"

#include "platform/win/RuntimeFolder.h"

#include <QByteArray>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>

namespace calyra::query {

namespace {

constexpr int kProbeTimeoutMs = 2000;
constexpr auto kLargestFrame = static_cast<qint64>(kFrameHeaderSize + kQueryRecordSize);
// A client that floods the socket is held back by its own connection: the
// server buffers a few frames of it and answers a few at a time, letting
// the program's other events run in between.
constexpr qint64 kReadBuffer = 16 * kLargestFrame;
constexpr int kFramesAtOnce = 8;

} // namespace

bool QueryPeerAllowed(const ucred& peer, uid_t self) {
    return peer.uid == self;
}

std::optional<ucred> PeerCredentials(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 ||
        getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials) {
        return std::nullopt;
    }
    return credentials;
}

std::string QuerySocketPath(const std::string& name) {
    return win::RuntimeObjectPath("query", name);
}

QueryServer::QueryServer(DatabaseSource database, ControlSource control)
    : database_(std::move(database)), control_(std::move(control)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.setMaxPendingConnections(kMaxConnections);
    QObject::connect(&server_, &QLocalServer::newConnection, this, [this] { Accept(); });
}

QueryServer::~QueryServer() {
    server_.close();
}

bool QueryServer::Listen(const std::string& name) {
    const std::string path = QuerySocketPath(name);
    if (path.empty()) {
        return false;
    }
    const QString socketName = QString::fromStdString(path);
    // A socket that still answers belongs to a running program and is kept;
    // only one left over by a program that ended is replaced.
    QLocalSocket probe;
    probe.connectToServer(socketName);
    if (probe.waitForConnected(kProbeTimeoutMs)) {
        return false;
    }
    if (probe.error() != QLocalSocket::ConnectionRefusedError &&
        probe.error() != QLocalSocket::ServerNotFoundError) {
        return false;
    }
    QLocalServer::removeServer(socketName);
    if (!server_.listen(socketName)) {
        return false;
    }
    path_ = path;
    return true;
}

void QueryServer::Accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        const std::optional<ucred> peer = PeerCredentials(socket->socketDescriptor());
        if (connections_ >= kMaxConnections || !peer || !QueryPeerAllowed(*peer, geteuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connections_;
        socket->setParent(this);
        socket->setReadBufferSize(kReadBuffer);
        QObject::connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            --connections_;
            socket->deleteLater();
        });
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(*socket); });
    }
}

// Answers every complete query the connection has sent; its buffer (the
// socket's own) holds only this client's bytes.
void QueryServer::Serve(QLocalSocket& socket) {
    for (int served = 0; socket.state() == QLocalSocket::ConnectedState; ++served) {
        const QByteArray head = socket.peek(kLargestFrame);
        const QueryFrame frame = FrameQuery(head.constData(), static_cast<std::size_t>(head.size()));
        if (frame.Framing == QueryFrame::Incomplete) {
            return;
        }
        FirebirdDatabase* database = database_ ? database_() : nullptr;
        if (frame.Framing == QueryFrame::Malformed || database == nullptr) {
            socket.abort();
            return;
        }
        if (served == kFramesAtOnce) {
            QMetaObject::invokeMethod(
                this, [this, next = QPointer<QLocalSocket>(&socket)] { if (next) Serve(*next); },
                Qt::QueuedConnection);
            return;
        }
        socket.read(static_cast<qint64>(frame.Consumed));
        const std::string answer = AnswerQuery(*database, frame.Record, control_ ? control_() : nullptr);
        const std::string bytes = FrameBytes(answer.size() <= kMaxAnswerSize ? answer : kAnswerNotFound);
        socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
}

} // namespace calyra::query
