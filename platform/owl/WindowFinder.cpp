/*
 * Lets one process find, query and message a top-level window of another process of the same user
 * through a local socket. On the serving side, PublishWindow creates a WindowPublication that
 * claims the path made from the class name, cuts incoming bytes into requests and runs each
 * against its TWindow. On the asking side, FindWindowEx searches this process first, then asks the
 * socket and hands out the address of a RemoteWindow as the HWND. Later calls turn that handle
 * back into its path and open a new connection per request. Published paths and remote handles are
 * kept process-wide, each under its own mutex.
 */
#include "platform/owl/WindowFinder.h"

#include "platform/owl/WindowFinderPrivate.h"
#include "platform/owl/WindowPrivate.h"
#include "platform/owl/WindowRequests.h"
#include "platform/win/RuntimeFolder.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

namespace OWL::detail {

namespace {

// Milliseconds for one single wait, not for a whole exchange: connecting, writing and the first
// piece of an answer may each use it up, about 6 seconds in all.
constexpr int kTimeoutMs = 2000;
constexpr int kHandleTimeoutMs = 30000;

// The bytes handed over while their message is handled, else null.
const std::string*& CurrentMessageData() {
    // Handed out by reference, so that ServeData can swap the pointer and put the former one back
    // when messages nest.
    static const std::string* data = nullptr;
    return data;
}

// Asks the kernel who holds the other end and compares that user with the effective user of this
// process. A negative descriptor or a failed query counts as a stranger.
bool PeerIsThisUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 ||
        getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == geteuid();
}

// Socket paths this process publishes: never asked through the socket,
// since this process would wait for itself.
std::mutex& PublishedMutex() {
    static std::mutex mutex;
    return mutex;
}
// Filled by Listen once its server is up, read by FindWindowEx before it opens a socket; both hold
// PublishedMutex.
std::set<std::string>& Published() {
    static std::set<std::string> paths;
    return paths;
}

// Answers are raw bytes in the machine's own order, as both ends run on one machine: eight bytes
// for a number; for a caption a four-byte length and then the text without a terminator, so "Main"
// takes 4 + 4 bytes.
QByteArray Answer(TWindow& window, const Request& request) {
    QByteArray answer;
    auto number = [&answer](std::int64_t value) { answer.append(reinterpret_cast<const char*>(&value), sizeof value); };
    switch (request.Op) {
    case kIsWindow: number(window.IsWindow() ? 1 : 0); break;
    case kIsIconic: number(window.IsIconic() ? 1 : 0); break;
    case kIsZoomed: number(window.IsZoomed() ? 1 : 0); break;
    case kShowWindow: number(window.ShowWindow(request.Arg) ? 1 : 0); break;
    case kBringToTop:
        window.BringWindowToTop();
        number(1);
        break;
    case kGetText: {
        const std::string caption = window.GetCaption();
        const auto length = static_cast<std::uint32_t>(caption.size());
        answer.append(reinterpret_cast<const char*>(&length), sizeof length);
        answer.append(caption.data(), static_cast<qsizetype>(caption.size()));
        break;
    }
    // An unknown operation still gets a number, so the asker need not wait for its timeout.
    default: number(0); break;
    }
    return answer;
}

// Answers the requests of other processes for one window.
class WindowPublication : public QObject {
public:
    WindowPublication(TWindow& window, std::string path) : Window(window), Path(std::move(path)) {
        // Restricts the socket to its owner; Qt applies the option when listening starts, so it
        // has to be set before Listen.
        Server.setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(&Server, &QLocalServer::newConnection, this, [this] { Accept(); });
    }
    ~WindowPublication() override {
        Server.close();
        std::lock_guard<std::mutex> lock(PublishedMutex());
        Published().erase(Path);
    }

    bool Listen() {
        const QString name = QString::fromStdString(Path);
        // Listening with access options replaces a socket of the same name
        // without failing, so a running window's socket is looked for first.
        // One that answers, or is merely slow to (its program is busy), is
        // kept; only one that refuses connections is left over and taken.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(kTimeoutMs)) {
            return false;
        }
        // ServerNotFoundError is the ordinary case of a first start, with no socket of that name.
        // A timeout is a different error and so leaves the name with its holder.
        if (probe.error() != QLocalSocket::ConnectionRefusedError &&
            probe.error() != QLocalSocket::ServerNotFoundError) {
            return false;
        }
        QLocalServer::removeServer(name);
        if (!Server.listen(name)) {
            return false;
        }
        // Entered only after listening has succeeded, so a failed attempt adds no path that
        // FindWindowEx would then skip.
        std::lock_guard<std::mutex> lock(PublishedMutex());
        Published().insert(Path);
        return true;
    }

private:
    void Accept() {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket* socket = Server.nextPendingConnection()) {
            // The socket becomes a child of the publication instead of the server, and is deleted
            // with it if it has not gone before.
            socket->setParent(this);
            // Checked before any signal is connected, so nothing another user sends reaches Serve.
            if (!PeerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket] {
                if (!socket->property(kServing).toBool()) {
                    socket->deleteLater();
                }
            });
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Serve(*socket); });
        }
    }

    // A message may run a local loop (a box, a dialog) in which the other
    // process goes away: its socket stays until the message is done and is
    // let go then, instead of being deleted under the answer.
    void Serve(QLocalSocket& socket) {
        // A loop run by a handler can deliver readyRead for this same socket again. The inner call
        // returns at once; the outer loop in ServeRequests finds the new bytes at its next turn,
        // which keeps answers in the order of the requests.
        if (socket.property(kServing).toBool()) {
            return;
        }
        socket.setProperty(kServing, true);
        ServeRequests(socket);
        socket.setProperty(kServing, false);
        if (socket.state() != QLocalSocket::ConnectedState) {
            socket.deleteLater();
        }
    }

    // Each complete request in turn. A malformed one (too long, not a
    // private message) ends the connection unanswered.
    void ServeRequests(QLocalSocket& socket) {
        while (socket.state() == QLocalSocket::ConnectedState) {
            // Only looked at, not taken: an incomplete request stays whole in the socket's buffer
            // until the next readyRead brings the rest.
            const QByteArray head = socket.peek(static_cast<qint64>(kLargestRequest));
            const FramedRequest framed = FrameRequest(head.constData(), static_cast<std::size_t>(head.size()),
                                                      kMaxMessageData, kFirstPrivateMessage);
            if (framed.Framing == FramedRequest::Incomplete) {
                return;
            }
            if (framed.Framing == FramedRequest::Malformed) {
                socket.abort();
                return;
            }
            // Takes just this request off the buffer; a second one that arrived together with it
            // is framed in the next turn.
            const QByteArray bytes = socket.read(static_cast<qint64>(framed.Size));
            if (framed.Framing == FramedRequest::Data) {
                ServeData(socket, framed, bytes);
                continue;
            }
            QByteArray answer;
            {
                DispatchGuard guard;
                answer = Answer(Window, framed.Head);
            }
            // The window's code may have run long enough for the asker to give up, and then there
            // is nobody to write to.
            if (socket.state() == QLocalSocket::ConnectedState) {
                socket.write(answer);
            }
        }
    }

    // A private message with its bytes, handed to the window.
    void ServeData(QLocalSocket& socket, const FramedRequest& framed, const QByteArray& bytes) {
        constexpr qsizetype headers = sizeof(Request) + sizeof(DataHeader);
        // A message sent without data gives an empty string here, so its handler gets a pointer to
        // an empty string from ReceivedMessageData, not null.
        const std::string data = bytes.mid(headers).toStdString();
        std::int64_t result = 0;
        {
            DispatchGuard guard;
            // The former pointer is kept because a handler's own loop can take in a message from
            // another connection; the outer message finds its bytes again afterwards.
            const std::string* previous = std::exchange(CurrentMessageData(), &data);
            // The publication can still be there when its window is already destroyed; the sender
            // then gets 0.
            result = Window.IsWindow()
                         ? Window.HandleMessage(framed.Message.Message, static_cast<WPARAM>(framed.Head.Arg), 0)
                         : 0;
            CurrentMessageData() = previous;
        }
        if (socket.state() == QLocalSocket::ConnectedState) {
            socket.write(reinterpret_cast<const char*>(&result), sizeof result);
        }
    }

    // The mark is a dynamic property of the socket itself, so it needs no table and goes with the
    // socket.
    static constexpr const char* kServing = "calyraServing";

    // Used without a check for its life, so the publication has to be deleted before the window
    // object is.
    TWindow& Window;
    std::string Path;
    QLocalServer Server;
};

// A window of another process found through its socket.
struct RemoteWindow {
    std::string Path;
};

std::mutex& RemoteMutex() {
    static std::mutex mutex;
    return mutex;
}

// One handle per socket, kept for the life of the process as handles are.
std::map<std::string, std::unique_ptr<RemoteWindow>>& Remotes() {
    // The object's address is the HWND given out, so an entry must not be replaced or erased while
    // callers may hold the handle.
    static std::map<std::string, std::unique_ptr<RemoteWindow>> remotes;
    return remotes;
}

// The handle is only compared, never dereferenced, so any value may be passed; a local or unknown
// one gives an empty string. The path is returned as a copy, which lets the lock go before the
// slow talk over the socket.
std::string RemotePath(HWND handle) {
    std::lock_guard<std::mutex> lock(RemoteMutex());
    for (const auto& [path, remote] : Remotes()) {
        if (reinterpret_cast<HWND>(remote.get()) == handle) {
            return path;
        }
    }
    return {};
}

// Sends one request to the window at `path`; the answer's bytes, or
// nothing when the window does not answer.
std::optional<QByteArray> Ask(const std::string& path, const Request& request, qint64 answerHeader) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    // The peer's user is checked before the request is written, so another user's socket learns
    // nothing from it.
    if (!socket.waitForConnected(kTimeoutMs) || !PeerIsThisUser(socket.socketDescriptor())) {
        return std::nullopt;
    }
    socket.write(reinterpret_cast<const char*>(&request), sizeof request);
    if (!socket.waitForBytesWritten(kTimeoutMs)) {
        return std::nullopt;
    }
    QByteArray answer;
    // A number needs only the fixed header. For a caption the four length bytes come first, then
    // the amount is raised once: a caption of ten bytes is sent as 14, of which 4 are wanted at
    // first.
    qint64 wanted = answerHeader;
    while (answer.size() < wanted) {
        // waitForReadyRead waits for new bytes, so it would run into its timeout over bytes that
        // already lie in the buffer.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kTimeoutMs)) {
            return std::nullopt;
        }
        answer.append(socket.read(wanted - answer.size()));
        if (request.Op == kGetText && answer.size() == answerHeader && wanted == answerHeader) {
            const std::size_t whole =
                TextAnswerSize(answer.constData(), static_cast<std::size_t>(answer.size())).value_or(0);
            // No usable size came out of the length bytes, so the answer is given up before more
            // is read.
            if (whole == 0) {
                return std::nullopt;
            }
            wanted = static_cast<qint64>(whole);
        }
    }
    return answer;
}

std::optional<std::int64_t> AskNumberWithData(const std::string& path, UINT msg, WPARAM wParam, const void* data,
                                              std::size_t size) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(kTimeoutMs) || !PeerIsThisUser(socket.socketDescriptor())) {
        return std::nullopt;
    }
    // wParam travels in the 32-bit Arg field, so only its low 32 bits reach the receiver.
    const Request request{kSendData, static_cast<std::int32_t>(wParam)};
    const DataHeader header{msg, static_cast<std::uint32_t>(size)};
    QByteArray bytes(reinterpret_cast<const char*>(&request), sizeof request);
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    // data may be null only with a size of 0, which SendMessageWithData has made sure of.
    bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    socket.write(bytes);
    if (!socket.waitForBytesWritten(kTimeoutMs)) {
        return std::nullopt;
    }
    // The receiver handles the message before it answers (the sender waits,
    // as a sent message makes it wait), so the answer gets a longer bound.
    QByteArray answer;
    while (answer.size() < static_cast<qsizetype>(sizeof(std::int64_t))) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kHandleTimeoutMs)) {
            return std::nullopt;
        }
        answer.append(socket.read(sizeof(std::int64_t) - answer.size()));
    }
    std::int64_t value = 0;
    // Copied instead of read through a cast pointer, since the byte array promises no alignment
    // for a 64-bit number.
    std::memcpy(&value, answer.constData(), sizeof value);
    return value;
}

// Nothing means that no answer came; that stays distinct from an answer of 0.
std::optional<std::int64_t> AskNumber(const std::string& path, std::uint32_t op, std::int32_t arg = 0) {
    const auto answer = Ask(path, Request{op, arg}, sizeof(std::int64_t));
    if (!answer) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    std::memcpy(&value, answer->constData(), sizeof value);
    return value;
}

std::optional<std::string> AskText(const std::string& path) {
    const auto answer = Ask(path, Request{kGetText, 0}, sizeof(std::uint32_t));
    if (!answer) {
        return std::nullopt;
    }
    return answer->mid(sizeof(std::uint32_t)).toStdString();
}

// Names are compared byte by byte, so case counts. Without a windowName any caption will do.
bool Matches(TWindow& window, const char* className, const char* windowName) {
    return window.IsWindow() && std::strcmp(window.GetClassName(), className) == 0 &&
           (!windowName || std::strcmp(window.GetCaption(), windowName) == 0);
}

HWND FindLocal(HWND parent, HWND childAfter, const char* className, const char* windowName) {
    std::vector<TWindow*> candidates;
    if (TWindow* parentWindow = TWindow::FromHandle(parent)) {
        parentWindow->ForEach([](TWindow* child, void* list) { static_cast<std::vector<TWindow*>*>(list)->push_back(child); },
                              &candidates);
    } else if (!parent) {
        // These come out of a hash map, so which of several matching top-level windows is first is
        // not fixed.
        for (TWindow* window : LiveWindows()) {
            if (!window->GetParentO()) {
                candidates.push_back(window);
            }
        }
    }
    // With candidates A, B, C and childAfter B, both A and B are passed over and C is the first to
    // be compared. A childAfter that is not among the candidates leads to null.
    bool afterStart = childAfter == nullptr;
    for (TWindow* window : candidates) {
        if (!afterStart) {
            afterStart = window->GetHandle() == childAfter;
            continue;
        }
        if (Matches(*window, className, windowName)) {
            return window->GetHandle();
        }
    }
    return nullptr;
}

} // namespace

std::unique_ptr<QObject> PublishWindow(TWindow& window) {
    const char* className = window.GetClassName();
    if (!className || std::strcmp(className, "OWL_Window") == 0) {
        return nullptr;
    }
    const std::string path = win::RuntimeObjectPath("window", className);
    if (path.empty()) {
        return nullptr;
    }
    auto publication = std::make_unique<WindowPublication>(window, path);
    if (!publication->Listen()) {
        return nullptr;
    }
    return publication;
}

bool IsRemoteWindow(HWND handle) { return handle && !RemotePath(handle).empty(); }

std::optional<std::int64_t> RemoteCall(HWND handle, RemoteOperation operation, int argument) {
    const std::string path = RemotePath(handle);
    if (path.empty()) {
        return std::nullopt;
    }
    // Translates to the codes used on the socket. A new RemoteOperation needs a case here and one
    // in Answer.
    std::uint32_t op = 0;
    switch (operation) {
    case RemoteOperation::IsWindow: op = kIsWindow; break;
    case RemoteOperation::IsIconic: op = kIsIconic; break;
    case RemoteOperation::IsZoomed: op = kIsZoomed; break;
    case RemoteOperation::ShowWindow: op = kShowWindow; break;
    case RemoteOperation::BringWindowToTop: op = kBringToTop; break;
    }
    return AskNumber(path, op, argument);
}

std::optional<std::string> RemoteWindowText(HWND handle) {
    const std::string path = RemotePath(handle);
    return path.empty() ? std::nullopt : AskText(path);
}

} // namespace OWL::detail

using namespace OWL::detail;

HWND FindWindowEx(HWND parent, HWND childAfter, const char* className, const char* windowName) {
    if (!className || !*className) {
        return nullptr;
    }
    if (HWND local = FindLocal(parent, childAfter, className, windowName)) {
        return local;
    }
    if (parent || (childAfter && IsRemoteWindow(childAfter))) {
        return nullptr; // windows of other processes are found only at the top level, one per class
    }
    const std::string path = win::RuntimeObjectPath("window", className);
    if (path.empty()) {
        return nullptr;
    }
    {
        // Held for this block only, so the mutex is free during the exchange below, which can take
        // seconds.
        std::lock_guard<std::mutex> lock(PublishedMutex());
        if (Published().count(path)) {
            return nullptr;
        }
    }
    if (AskNumber(path, kIsWindow).value_or(0) != 1) {
        return nullptr;
    }
    // A caption that could not be fetched is an empty optional and differs from any name, so it
    // counts as no match.
    if (windowName && AskText(path) != std::optional<std::string>(windowName)) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(RemoteMutex());
    // The same path gives the same handle each time, also when the program behind it has been
    // started anew.
    auto& remote = Remotes()[path];
    if (!remote) {
        remote = std::make_unique<RemoteWindow>(RemoteWindow{path});
    }
    return reinterpret_cast<HWND>(remote.get());
}

LRESULT SendMessageWithData(HWND window, UINT msg, WPARAM wParam, const void* data, std::size_t size) {
    // The receiver passes the same two limits to FrameRequest and ends the connection on a
    // malformed message; refusing here saves the attempt.
    if (size > kMaxMessageData || msg < kFirstPrivateMessage || (size > 0 && !data)) {
        return 0;
    }
    const std::string path = RemotePath(window);
    if (path.empty()) {
        return 0;
    }
    // An answer of 0 and no answer at all look the same to the caller.
    return static_cast<LRESULT>(AskNumberWithData(path, msg, wParam, data, size).value_or(0));
}

// The string lives only until the handler returns; a handler that needs the bytes later has to
// copy them.
const std::string* ReceivedMessageData() { return CurrentMessageData(); }
