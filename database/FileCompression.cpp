/*
 * Compresses and expands whole files with zlib, piece by piece. The in-place functions write their
 * result to a work file beside the original and rename it over the original only when every step
 * has succeeded, so a failure before that leaves the original's content alone.
 */
#include "database/FileCompression.h"
#include "database/FileHandle.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <zlib.h>

namespace {

constexpr unsigned CopyBufferSize = 16384;

using clyrdb::FilePtr;

// Copies `source` through gzip into `target`.
bool CompressCopy(const char* source, const char* target, const char* mode) {
    FilePtr in(std::fopen(source, "rb"));
    if (!in)
        return false;
    gzFile out = gzopen(target, mode);
    if (out == nullptr)
        return false;

    bool ok = true;
    char buffer[CopyBufferSize];
    for (;;) {
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, in.get());
        if (std::ferror(in.get())) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        // gzwrite returns 0 on an error, and a piece here is never empty, so any count other than
        // `read` is a failure.
        if (gzwrite(out, buffer, static_cast<unsigned>(read)) != static_cast<int>(read)) {
            ok = false;
            break;
        }
    }
    in.reset();
    // gzclose writes the last compressed data and the gzip trailer, so its result decides too; it
    // also runs after a failure, to free the stream.
    if (gzclose(out) != Z_OK)
        ok = false;
    return ok;
}

// True when the file begins with gzip's two magic bytes: zlib itself takes
// an empty file for an empty gzip stream.
bool StartsAsGzip(const char* path) {
    FilePtr in(std::fopen(path, "rb"));
    unsigned char magic[2] = {};
    // A file of one byte or none fails on the count before its bytes are compared.
    return in && std::fread(magic, 1, sizeof magic, in.get()) == sizeof magic && magic[0] == 0x1f &&
           magic[1] == 0x8b;
}

// Replaces `path` by the finished work file.
bool ReplaceByWorkFile(const std::string& path, const std::string& work) {
    return std::rename(work.c_str(), path.c_str()) == 0;
}

} // namespace

bool file_compress(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr)
        return false;
    const std::string work = std::string(path) + ".gz";
    if (!CompressCopy(path, work.c_str(), mode)) {
        std::remove(work.c_str());
        return false;
    }
    if (!ReplaceByWorkFile(path, work)) {
        std::remove(work.c_str());
        return false;
    }
    return true;
}

bool file_compress(const char* source, const char* target, const char* mode) {
    if (source == nullptr || target == nullptr || mode == nullptr)
        return false;
    return CompressCopy(source, target, mode);
}

bool file_uncompress(const char* path) {
    // No 64-bit count can exceed this limit, so the size check never stops the run.
    return file_uncompress(path, UINT64_MAX);
}

bool file_uncompress(const char* path, std::uint64_t limit) {
    if (path == nullptr || !StartsAsGzip(path))
        return false;
    gzFile in = gzopen(path, "rb");
    if (in == nullptr)
        return false;
    const std::string work = std::string(path) + ".gz";
    FilePtr out(std::fopen(work.c_str(), "wb"));
    if (!out) {
        gzclose(in);
        return false;
    }

    bool ok = true;
    std::uint64_t written = 0;
    char buffer[CopyBufferSize];
    for (;;) {
        const int read = gzread(in, buffer, sizeof buffer);
        if (read < 0) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        // Data that is not gzip would be passed through unchanged.
        if (gzdirect(in)) {
            ok = false;
            break;
        }
        // A few bytes of compressed data can stand for gigabytes.
        written += static_cast<std::uint64_t>(read);
        // Checked before the piece is written, so the work file never grows past the limit. With a
        // limit of 20000, the first 16384 bytes are written, and a second full piece makes 32768
        // and ends the loop. Content of exactly `limit` bytes passes.
        if (written > limit) {
            ok = false;
            break;
        }
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(read), out.get()) !=
            static_cast<std::size_t>(read)) {
            ok = false;
            break;
        }
    }
    // Closed before the rename, so that a failure to write out the buffered rest still keeps the
    // original in place.
    if (std::fclose(out.release()) != 0)
        ok = false;
    // gzclose reports an error when the last read ended in the middle of a gzip stream, which is
    // how a file cut short is told from a complete one.
    if (gzclose(in) != Z_OK)
        ok = false;

    if (!ok || !ReplaceByWorkFile(path, work)) {
        std::remove(work.c_str());
        return false;
    }
    return true;
}
