#pragma once

// CRC-32 of uploaded and downloaded files: the CRC of zlib and gzip
// (reflected polynomial 0x04C11DB7, initial value and final complement
// 0xFFFFFFFF); "abc" gives 0x352441C2.

#include <QByteArray>

#include <cstdint>
#include <string>

namespace online {

std::uint32_t Crc32(const QByteArray& bytes);
// The CRC-32 and size of the file at `path` (code page 1252), read in
// 32768-byte pieces; false when it cannot be read.
bool FileCrc32(const std::string& path, std::uint32_t& crc, std::int64_t& size);

} // namespace online
