#pragma once

// gzip compression of whole files, as trace and image blobs store them.

#include "shared/Export.h"

#include <cstdint>

// Replaces the file at `path` by its gzip-compressed form, written with the
// zlib mode `mode` (for example "wb6 "). The work file is `path` + ".gz".
// On failure the original file stays and the work file is removed.
CLY_EXPORT bool file_compress(const char* path, const char* mode);
// Writes the gzip-compressed form of `source` to `target`; `source` stays.
CLY_EXPORT bool file_compress(const char* source, const char* target, const char* mode);
// Replaces the gzip file at `path` by its uncompressed content. A file that
// is not gzip data, or whose data is damaged or cut short, is a failure: the
// file then stays as it was and the work file is removed.
CLY_EXPORT bool file_uncompress(const char* path);
// The same, and a failure too when the content would pass `limit` bytes.
CLY_EXPORT bool file_uncompress(const char* path, std::uint64_t limit);

// The most a compressed image blob may expand to on disk (256 MiB): a
// megabyte of compressed zeros would otherwise become a gigabyte file.
constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t{256} << 20;
