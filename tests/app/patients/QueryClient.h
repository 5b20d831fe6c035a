#pragma once

// A client of the query server's socket for tests: sends frames and waits,
// running this thread's events (where the server runs), for one answer or
// the end of the connection.

#include "app/patients/QueryRecord.h"

#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <string>

namespace querytest {

// A query record of `kind` with the other fields as given.
inline calyra::query::QueryRecord Query(std::uint16_t kind, std::uint16_t mode = 0, const char* patientId = "",
                                        const std::string& number = "") {
    calyra::query::QueryRecord record;
    record.Tag = calyra::query::kQueryTag;
    record.Kind = kind;
    record.Mode = mode;
    record.PatientId = patientId;
    record.Number = number;
    return record;
}

// One connection to the server at `path`.
class Client {
public:
    explicit Client(const std::string& path) { socket_.connectToServer(QString::fromStdString(path)); }

    bool Connected() { return socket_.waitForConnected(2000); }
    void Send(const std::string& bytes) {
        socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket_.flush();
    }
    // The answer text; none when the server closed the connection instead.
    std::optional<std::string> Answer(int timeoutMs = 5000) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&socket_, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(&socket_, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        timeout.start(timeoutMs);
        while (timeout.isActive()) {
            buffer_ += socket_.readAll().toStdString();
            if (buffer_.size() >= calyra::query::kFrameHeaderSize) {
                std::uint32_t length = 0;
                for (std::size_t i = 0; i < calyra::query::kFrameHeaderSize; ++i)
                    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer_[i])) << (8 * i);
                if (buffer_.size() >= calyra::query::kFrameHeaderSize + length) {
                    std::string text = buffer_.substr(calyra::query::kFrameHeaderSize, length);
                    buffer_.erase(0, calyra::query::kFrameHeaderSize + length);
                    return text;
                }
            }
            if (socket_.state() != QLocalSocket::ConnectedState)
                return std::nullopt;
            loop.exec();
        }
        return std::nullopt;
    }
    std::optional<std::string> Ask(const calyra::query::QueryRecord& record) {
        Send(calyra::query::FrameBytes(calyra::query::EncodeQueryRecord(record)));
        return Answer();
    }

private:
    QLocalSocket socket_;
    std::string buffer_;
};

} // namespace querytest
