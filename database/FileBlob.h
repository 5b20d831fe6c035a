#pragma once

// Copying whole files into blobs and blobs into files, in pieces of at most
// 16384 bytes, as patient pictures and reports are stored.

#include "platform/ibpp/ibpp.h"

#include <string>

namespace clyrdb {

inline constexpr int FileBlobPiece = 16384;

// Creates `blob` and fills it with the file's bytes. False when the file
// cannot be opened (the blob is then untouched) or read (cancelled).
bool CopyFileIntoBlob(const std::string& path, IBPP::Blob& blob);
// Writes the whole blob into the file at `path`.
bool CopyBlobIntoFile(IBPP::Blob& blob, const std::string& path);

} // namespace clyrdb
