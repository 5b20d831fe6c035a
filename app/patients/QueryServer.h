#pragma once

// The query server for practice-management software: a local socket of
// its own in the user's private runtime folder ("query" objects there),
// answering only processes of the same user. Each connection keeps its own
// buffer, so two queries pending at once are answered each from its own
// record, and the answer goes back on the connection that asked (a client
// never names where an answer goes).
//
// A malformed frame (longer than a record) ends its connection unanswered;
// so does a query while no database is connected. Answers are read-only
// unless the program hands the server a QueryControl, which it does only
// while the user allows it (QueryControlAllowedSetting).

#include "app/patients/QueryAnswers.h"

#include <QLocalServer>
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>

class QLocalSocket;

namespace calyra::query {

// Whether a peer with credentials `peer` may ask: only a process of the
// user `self`.
bool QueryPeerAllowed(const ucred& peer, uid_t self);
// The credentials of the peer on a connected local socket; none when they
// cannot be read.
std::optional<ucred> PeerCredentials(qintptr descriptor);

// The socket path of the server named `name` in the runtime folder; empty
// when there is no private runtime folder.
std::string QuerySocketPath(const std::string& name);

class QueryServer : public QObject {
public:
    using DatabaseSource = std::function<FirebirdDatabase*()>;
    using ControlSource = std::function<QueryControl*()>;

    // `database` gives the connected database (null when none), `control`
    // the program's commands (null while the practice software may only
    // read); both are asked for each query.
    QueryServer(DatabaseSource database, ControlSource control);
    ~QueryServer() override;

    // Listens on the socket named `name` ("CALYRA" for the program). False
    // when another running program already serves it or it cannot be made.
    bool Listen(const std::string& name);
    std::string SocketPath() const { return path_; }

    // The most connections served at once; more are closed unanswered.
    static constexpr int kMaxConnections = 16;

private:
    void Accept();
    void Serve(QLocalSocket& socket);

    DatabaseSource database_;
    ControlSource control_;
    QLocalServer server_;
    std::string path_;
    int connections_ = 0;
};

} // namespace calyra::query
