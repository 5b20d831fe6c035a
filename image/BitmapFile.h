#pragma once

// Turning the bytes of a bitmap (.BMP) file into the packed DIB that `DIB`
// holds in memory.
//
// Every packed DIB made here has the same plain shape, whatever the file
// carried: a 40-byte BITMAPINFOHEADER, the colour table as RGBQUAD entries
// (as many as DIBNumColors counts), then uncompressed (BI_RGB) rows,
// bottom-up, each padded to 4 bytes. Core (12-byte) and extended headers
// are brought to the 40-byte header, RLE data is expanded, 16-bit and
// bit-field pixels become 24-bit, top-down rows are turned bottom-up, and
// the pixel bits are taken from the file header's offset to the bits.
//
// Nothing is read outside the file's bytes: a header, colour table or bit
// block that does not fit the file is refused.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <cstddef>
#include <vector>

namespace clydib {

// Error string numbers of the library's string table that a bitmap file
// can raise; 0 means success.
constexpr UINT kUnknownImageFormat = 32200; // not a bitmap, or a kind we cannot show
constexpr UINT kImageOutOfMemory = 32201;
constexpr UINT kImageFileNotFound = 32206;
constexpr UINT kImageFileReadError = 32207; // truncated or self-contradicting file

// Images whose pixels need more than kMaxDibBytes (256 MiB, DibLimits.h) are refused as
// out of memory before anything is allocated: a few bytes of run-length
// data can otherwise describe gigabytes of pixels.

// Converts the whole file (`size` bytes at `file`, the 14-byte file header
// included) into `packed`. Returns 0, or the string number of the error;
// `packed` is left empty on error.
CLY_EXPORT UINT PackBitmapFile(const BYTE* file, std::size_t size, std::vector<BYTE>& packed);
// The same, decoded straight into a new global block (the caller's), so the
// image is held only once; `block` is null on error.
CLY_EXPORT UINT PackBitmapFile(const BYTE* file, std::size_t size, HGLOBAL& block);

} // namespace clydib
