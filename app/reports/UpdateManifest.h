#pragma once

// The update site's manifests and their signatures.
//
// A manifest is a small UTF-8/ASCII text, one "name value" pair a line
// (LF or CR LF), that opens with the line "Calyra update manifest 1":
//
//   version 3.3.0                 the program version on offer
//   package calyra_3.3.0.deb      its package file, beside the manifest
//   package-size 1234567          its exact size in bytes
//   package-sha256 <64 hex>       its SHA-256
//   service 1                     the package replaces the backup service
//   docs webdocs-2026-12.tar      the documentation archive, beside it
//   docs-size 40960
//   docs-sha256 <64 hex>
//   docs-message <text>           what is said when it was installed
//   docs-target {WEBDOCS}\Videos  where it is unpacked (default {WEBDOCS},
//                                 the documents folder)
//   docs-open Guide.pdf           the document offered for opening, relative
//                                 to the documents folder
//
// Names not listed are ignored; a name given twice, a size that is no
// number, a hash that is not 64 hex digits, a file name with a folder part
// or a manifest larger than kMaxManifestSize refuses the whole manifest.
// Each manifest comes with a detached Ed25519 signature (64 bytes, the file
// named like the manifest with ".sig" appended), checked against the
// update key installed with the program before any line of it is used.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace calyra::updates {

constexpr std::size_t kMaxManifestSize = 16 * 1024;
// The largest package or archive a manifest may announce.
constexpr std::uint64_t kMaxDownloadSize = 1024ull * 1024 * 1024;

struct TDownloadItem {
    std::string File;        // plain file name, no folder part
    std::uint64_t Size = 0;  // exact size
    std::string Sha256;      // 64 lower-case hex digits
    bool Present() const { return !File.empty(); }
};

struct TManifest {
    std::string Version;
    TDownloadItem Package;
    bool ServiceUpdate = false;
    TDownloadItem Documents;
    std::string DocumentsMessage;
    std::string DocumentsTarget = "{WEBDOCS}";
    std::string DocumentsOpen;
};

// The manifest in `text`, or nothing with `error` telling why.
std::optional<TManifest> ParseManifest(const std::string& text, std::string& error);

using TPublicKey = std::array<unsigned char, 32>;

// The key in `path`: 64 hex digits (surrounding white space allowed).
std::optional<TPublicKey> ReadPublicKey(const std::string& path);
// The update key installed with the program (the file named when the
// program was built, or the one set by SetPublicKeyFile); nothing when
// there is none.
std::optional<TPublicKey> InstalledPublicKey();
// Replaces the file InstalledPublicKey reads (tests; empty: the built-in
// path again).
void SetPublicKeyFile(const std::string& path);
std::string PublicKeyFile();

// True when `signature` (64 bytes) is `key`'s Ed25519 signature of `message`.
bool VerifySignature(const std::string& message, const std::string& signature, const TPublicKey& key);

// The SHA-256 of the file at `path` in lower-case hex; empty when it
// cannot be read.
std::string FileSha256(const std::string& path);

// -1, 0 or 1 as dotted version `a` is older than, equal to or newer than
// `b` (each part compared as a number; missing parts are 0).
int CompareVersions(const std::string& a, const std::string& b);

} // namespace calyra::updates
