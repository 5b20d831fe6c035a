// The files the update code reads from paths: the update key file
// (ReadPublicKey) and, in the elevated helper, the manifest and signature
// (ReadSmallFile) and the package it copies while hashing (CopyPackage).
// Any bytes in the file: the key is taken only from 64 hex digits with
// white space around them; a small file is read whole or refused when
// longer than its limit; the copy is the file, counted and hashed, or
// refused when longer than the size asked for; a manifest read so is
// parsed without harm.
//
// Input: a byte choosing the limits, then the file's bytes.

#include "app/reports/UpdateHelperFiles.h"
#include "app/reports/UpdateManifest.h"
#include "tests/fuzz/import/ScratchFolder.h"

#include <sodium.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string hex;
    char pair[3];
    for (const unsigned char b : digest) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    return hex;
}

bool IsKeyText(const std::string& bytes) {
    if (bytes.size() > 256)
        return false;
    std::size_t digits = 0;
    for (const char c : bytes) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            ++digits;
        else if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    }
    return digits == 64;
}

} // namespace

// Every copy takes a buffer of 64 KiB, which the sanitizer's quarantine of
// freed memory (256 MiB by default) would keep out of use for thousands of
// inputs, so that each copy touched fresh pages: a smaller quarantine, still
// hundreds of copies deep, keeps the inputs fast.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Files on a memory file system where there is one: nothing here is
    // about the disk.
    static const bool memory = setenv("TMPDIR", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp", 1) == 0;
    static const bool sodium = sodium_init() >= 0;
    static const ScratchFolder folder("calyra-update-files-");
    if (!memory || !sodium || folder.Path().empty() || size == 0)
        return 0;
    const std::size_t limit = std::size_t{data[0]} * 4;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string path = folder.Write("file", bytes);
    if (path.empty())
        return 0;

    const auto key = calyra::updates::ReadPublicKey(path);
    Check(key.has_value() == IsKeyText(bytes));

    std::string read;
    const bool small = calyra::updates::ReadSmallFile(path.c_str(), limit, read);
    Check(small == (bytes.size() <= limit));
    if (small) {
        Check(read == bytes);
        std::string error;
        const auto manifest = calyra::updates::ParseManifest(read, error);
        Check(manifest.has_value() || !error.empty());
    }

    const std::string copy = folder.File("copy");
    std::string sha256;
    std::uint64_t copied = 0;
    const bool whole = calyra::updates::CopyPackage(path.c_str(), copy, limit, sha256, copied);
    Check(whole == (bytes.size() <= limit));
    if (whole) {
        Check(copied == bytes.size() && sha256 == Sha256Hex(bytes));
    }
    unlink(copy.c_str());
    return 0;
}
