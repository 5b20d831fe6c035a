/*
 * Computes zlib's CRC-32 for bytes in memory and for a file on disk, feeding zlib piece by piece
 * so that neither a long array nor a large file has to fit into one call.
 */
#include "app/reports/OnlineCrc.h"

#include <zlib.h>

#include <fstream>
#include <vector>

namespace online {

std::uint32_t Crc32(const QByteArray& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    qsizetype done = 0;
    // zlib takes at most a uInt per call.
    while (done < bytes.size()) {
        const qsizetype piece = std::min<qsizetype>(bytes.size() - done, qsizetype{1} << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.constData() + done), static_cast<uInt>(piece));
        done += piece;
    }
    return static_cast<std::uint32_t>(crc);
}

bool FileCrc32(const std::string& path, std::uint32_t& crc, std::int64_t& size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::vector<char> buffer(32768);
    uLong value = crc32(0L, Z_NULL, 0);
    std::int64_t total = 0;
    // The last read usually comes up short and ends the loop, but its bytes still count: a file of
    // 40000 bytes arrives as 32768 and then 7232.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0) {
            value = crc32(value, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
            total += got;
        }
    }
    if (in.bad()) {
        return false;
    }
    // The results are written only here, so a failed read leaves the caller's values as they were.
    crc = static_cast<std::uint32_t>(value);
    size = total;
    return true;
}

} // namespace online
