/*
 * Presents the head, the encoded file and the tail as one seekable, read-only range of bytes. open
 * measures the file once, and later offsets are computed from that size. readData walks the three
 * parts starting at pos(), while FillChunk encodes the piece that is needed and keeps it for the
 * next read.
 */
#include "app/reports/Base64FileBody.h"

#include <algorithm>
#include <cstring>

namespace online {
namespace {

// Base64 text made per piece: a multiple of 3 file bytes gives a whole
// number of 4-character groups, so pieces join without padding between.
constexpr qint64 kChunkFileBytes = 3 * 16384;
constexpr qint64 kChunkTextBytes = kChunkFileBytes / 3 * 4;

} // namespace

Base64FileBody::Base64FileBody(const QByteArray& head, const QString& filePath, const QByteArray& tail,
                               QObject* parent)
    : QIODevice(parent), head_(head), tail_(tail), file_(filePath) {}

Base64FileBody::~Base64FileBody() = default;

// Rounds up to whole groups of 4 characters, padding included: 4 bytes give (4 + 2) / 3 * 4 = 8,
// and 0 bytes give 0.
qint64 Base64FileBody::Base64Length(qint64 bytes) {
    return (bytes + 2) / 3 * 4;
}

bool Base64FileBody::open(OpenMode mode) {
    // ReadWrite contains the WriteOnly bit, so it is refused as well.
    if ((mode & QIODevice::WriteOnly) != 0 || !file_.open(QIODevice::ReadOnly)) {
        return false;
    }
    fileSize_ = file_.size();
    encodedSize_ = Base64Length(fileSize_);
    chunk_.clear();
    chunkStart_ = -1;
    // Without Unbuffered, QIODevice would keep a buffer of its own beside chunk_.
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void Base64FileBody::close() {
    file_.close();
    chunk_.clear();
    chunkStart_ = -1;
    QIODevice::close();
}

qint64 Base64FileBody::size() const {
    return head_.size() + encodedSize_ + tail_.size();
}

bool Base64FileBody::seek(qint64 pos) {
    if (pos < 0 || pos > size()) {
        return false;
    }
    return QIODevice::seek(pos);
}

bool Base64FileBody::atEnd() const {
    return pos() >= size();
}

// Offset 70000 lies in the piece that starts at 65536, which begins at file byte 49152. chunk_ and
// chunkStart_ change together after a full read, so a failure leaves the previous piece usable.
bool Base64FileBody::FillChunk(qint64 encodedOffset) {
    const qint64 start = encodedOffset / kChunkTextBytes * kChunkTextBytes;
    if (start == chunkStart_) {
        return true;
    }
    const qint64 fileOffset = start / 4 * 3;
    if (!file_.seek(fileOffset)) {
        return false;
    }
    const qint64 want = std::min(kChunkFileBytes, fileSize_ - fileOffset);
    QByteArray raw(want, Qt::Uninitialized);
    qint64 got = 0;
    // A read may return less than was asked for. A file that has become shorter since open ends in
    // a failure here, not in a body shorter than size().
    while (got < want) {
        const qint64 n = file_.read(raw.data() + got, want - got);
        if (n <= 0) {
            return false;
        }
        got += n;
    }
    chunk_ = raw.toBase64();
    chunkStart_ = start;
    return true;
}

qint64 Base64FileBody::readData(char* data, qint64 maxSize) {
    qint64 position = pos();
    qint64 written = 0;
    while (written < maxSize && position < size()) {
        qint64 n = 0;
        if (position < head_.size()) {
            n = std::min(maxSize - written, head_.size() - position);
            std::memcpy(data + written, head_.constData() + position, static_cast<size_t>(n));
        } else if (position < head_.size() + encodedSize_) {
            const qint64 offset = position - head_.size();
            if (!FillChunk(offset)) {
                setErrorString(file_.errorString());
                // Bytes already copied are delivered first; the next call then starts at the
                // failing offset and returns -1.
                return written > 0 ? written : -1;
            }
            const qint64 inChunk = offset - chunkStart_;
            n = std::min(maxSize - written, chunk_.size() - inChunk);
            std::memcpy(data + written, chunk_.constData() + inChunk, static_cast<size_t>(n));
        } else {
            const qint64 offset = position - head_.size() - encodedSize_;
            n = std::min(maxSize - written, tail_.size() - offset);
            std::memcpy(data + written, tail_.constData() + offset, static_cast<size_t>(n));
        }
        written += n;
        position += n;
    }
    return written;
}

qint64 Base64FileBody::writeData(const char*, qint64) {
    return -1;
}

} // namespace online
