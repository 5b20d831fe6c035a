#pragma once

// A request body read from disk as it is sent: a head, the base64 form of a
// file made in small pieces, and a tail. Its size is known up front, and it
// never holds the whole file or its base64 copy in memory.

#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <cstdint>

namespace online {

class Base64FileBody : public QIODevice {
public:
    // `filePath` is a Qt path (Unicode). Open fails when the file cannot be
    // read.
    Base64FileBody(const QByteArray& head, const QString& filePath, const QByteArray& tail,
                   QObject* parent = nullptr);
    ~Base64FileBody() override;

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;
    bool atEnd() const override;

    // The length of the base64 form of `bytes` bytes.
    static qint64 Base64Length(qint64 bytes);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    bool FillChunk(qint64 encodedOffset);

    QByteArray head_;
    QByteArray tail_;
    QFile file_;
    qint64 fileSize_ = 0;
    qint64 encodedSize_ = 0;
    // The current piece of base64 text and where it starts in the encoding.
    QByteArray chunk_;
    qint64 chunkStart_ = -1;
};

} // namespace online
