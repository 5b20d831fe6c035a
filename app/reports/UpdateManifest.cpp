// The update manifests: reading, signature check, file hashes and version
// comparison (libsodium's Ed25519 and SHA-256).

#include "app/reports/UpdateManifest.h"

#include "platform/win/Cp1252.h"

#include <sodium.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

#ifndef CALYRA_UPDATE_PUBLIC_KEY
// Turns manifest text into a TManifest and supplies the checks around it: signature, file hash,
// key file and version order. ParseManifest looks only at the form of the text, so a caller has to
// pass the same bytes through VerifySignature first. Both libsodium users go through SodiumReady
// before their first call. The path of the key file is the only changeable state shared between
// threads, and it has its own lock.
#define CALYRA_UPDATE_PUBLIC_KEY ""
#endif

namespace calyra::updates {

namespace {

bool SodiumReady() {
    // The static is initialised once, even when several threads arrive together, and a failure is
    // remembered for the rest of the process. sodium_init returns 1 when the library was already
    // set up, hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool ParseSize(const std::string& text, std::uint64_t& size) {
    // Nineteen digits give at most 9,999,999,999,999,999,999, which still fits in 64 bits, so the
    // loop below cannot overflow before the limit is checked. `size` is written only on success.
    if (text.empty() || text.size() > 19) {
        return false;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > kMaxDownloadSize) {
        return false;
    }
    size = value;
    return true;
}

bool ParseHash(const std::string& text, std::string& hash) {
    if (text.size() != 64) {
        return false;
    }
    hash.clear();
    for (const char c : text) {
        if (!IsHexDigit(c)) {
            return false;
        }
        // Lower case matters: FileSha256 writes lower-case digits and the two are compared as
        // plain strings.
        hash += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return true;
}

// A file name fetched beside the manifest: no folder part, no hidden or
// relative names, printable ASCII only.
bool IsPlainFileName(const std::string& name) {
    // Dots are allowed further on, so the test of the first character is what turns away "..". The
    // set below also lacks '/', '%', '?' and '#', so an accepted name can be appended to a URL as
    // it is.
    if (name.empty() || name.size() > 200 || name[0] == '.' || name[0] == '-') {
        return false;
    }
    for (const char c : name) {
        const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' ||
                             c == '-' || c == '+' || c == '~';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

bool IsVersion(const std::string& text) {
    if (text.empty() || text.size() > 32 || text.front() == '.' || text.back() == '.') {
        return false;
    }
    for (const char c : text) {
        if (!(c == '.' || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    // Together with the tests on both ends this leaves no empty part: "3.3.0" passes, "3..0" and
    // "3.3." do not.
    return text.find("..") == std::string::npos;
}

std::mutex KeyFileLock;
std::string KeyFileOverride;

} // namespace

std::optional<TManifest> ParseManifest(const std::string& text, std::string& error) {
    if (text.size() > kMaxManifestSize) {
        error = "the manifest is too large";
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
            line.clear();
        } else if (c == '\0') {
            error = "the manifest is not text";
            return std::nullopt;
        } else {
            line += c;
        }
    }
    // A last line without a line feed still counts. Text that ends in a line feed leaves `line`
    // empty here and adds nothing.
    if (!line.empty()) {
        if (line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    if (lines.empty() || lines.front() != "Calyra update manifest 1") {
        error = "the manifest has no valid heading";
        return std::nullopt;
    }

    TManifest manifest;
    // Unknown names are recorded too, so repeating one of those also refuses the manifest.
    std::vector<std::string> seen;
    // A missing size leaves Size at 0, the same as an announced "package-size 0". These flags tell
    // the two apart for the checks after the loop.
    bool packageSize = false;
    bool docsSize = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& entry = lines[i];
        if (entry.empty()) {
            continue;
        }
        const std::size_t blank = entry.find(' ');
        // Only the first blank separates, so a message keeps its own blanks. Without a blank,
        // substr takes the whole line as the name and the value is empty.
        const std::string name = entry.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : entry.substr(blank + 1);
        for (const std::string& earlier : seen) {
            if (earlier == name) {
                error = "the manifest names \"" + name + "\" twice";
                return std::nullopt;
            }
        }
        seen.push_back(name);
        bool valid = true;
        if (name == "version") {
            valid = IsVersion(value);
            manifest.Version = value;
        } else if (name == "package") {
            valid = IsPlainFileName(value);
            manifest.Package.File = value;
        } else if (name == "package-size") {
            valid = ParseSize(value, manifest.Package.Size);
            packageSize = valid;
        } else if (name == "package-sha256") {
            valid = ParseHash(value, manifest.Package.Sha256);
        } else if (name == "service") {
            valid = value == "0" || value == "1";
            manifest.ServiceUpdate = value == "1";
        } else if (name == "docs") {
            valid = IsPlainFileName(value);
            manifest.Documents.File = value;
        } else if (name == "docs-size") {
            valid = ParseSize(value, manifest.Documents.Size);
            docsSize = valid;
        } else if (name == "docs-sha256") {
            valid = ParseHash(value, manifest.Documents.Sha256);
        } else if (name == "docs-message") {
            // The manifest is UTF-8; the program's text is code page 1252.
            manifest.DocumentsMessage = win::Utf8ToCp1252(value);
        } else if (name == "docs-target") {
            // Only the start is checked here; RunDocuments checks the folder behind the prefix
            // before it uses it. The same goes for "docs-open", which is stored below unchecked.
            valid = value.rfind("{WEBDOCS}", 0) == 0;
            manifest.DocumentsTarget = value;
        } else if (name == "docs-open") {
            manifest.DocumentsOpen = value;
        }
        if (!valid) {
            error = "the manifest's \"" + name + "\" is not valid";
            return std::nullopt;
        }
    }
    // Checked after the loop because the lines may come in any order. Callers rely on it: a
    // package that is present has a version, a size and a hash.
    if (manifest.Package.Present() &&
        (manifest.Version.empty() || !packageSize || manifest.Package.Sha256.empty())) {
        error = "the manifest's package has no version, size or hash";
        return std::nullopt;
    }
    if (manifest.Documents.Present() && (!docsSize || manifest.Documents.Sha256.empty())) {
        error = "the manifest's documentation has no size or hash";
        return std::nullopt;
    }
    return manifest;
}

std::optional<TPublicKey> ReadPublicKey(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // 64 digits with room for white space around them; a longer file is
    // not a key file.
    constexpr std::size_t kMaxKeyFile = 256;
    // One byte more than the limit is asked for, so an oversized file shows itself by filling all
    // 257 bytes without its length being looked up. A shorter file ends the read early, and gcount
    // gives the real length.
    std::string text(kMaxKeyFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxKeyFile) {
        return std::nullopt;
    }
    std::string hex;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            continue;
        }
        if (!IsHexDigit(c)) {
            return std::nullopt;
        }
        hex += c;
    }
    if (hex.size() != 64) {
        return std::nullopt;
    }
    TPublicKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        // Two digits make one byte, "1f" becoming 31, so 64 digits fill the 32 bytes exactly.
        // std::stoi cannot throw here, since each character has already passed IsHexDigit.
        key[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    return key;
}

void SetPublicKeyFile(const std::string& path) {
    const std::lock_guard<std::mutex> lock(KeyFileLock);
    KeyFileOverride = path;
}

std::string PublicKeyFile() {
    const std::lock_guard<std::mutex> lock(KeyFileLock);
    // The path is copied while the lock is held; the file itself is read later, without the lock.
    return KeyFileOverride.empty() ? std::string(CALYRA_UPDATE_PUBLIC_KEY) : KeyFileOverride;
}

std::optional<TPublicKey> InstalledPublicKey() { return ReadPublicKey(PublicKeyFile()); }

bool VerifySignature(const std::string& message, const std::string& signature, const TPublicKey& key) {
    // The length has to be checked first: crypto_sign_verify_detached is given no signature length
    // and reads crypto_sign_BYTES bytes regardless.
    if (!SodiumReady() || signature.size() != crypto_sign_BYTES) {
        return false;
    }
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), key.data()) == 0;
}

std::string FileSha256(const std::string& path) {
    if (!SodiumReady()) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<char> buffer(64 * 1024);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        // The last block is usually short and sets the stream's fail state, yet its bytes still
        // count. A file of 100,000 bytes is hashed as 65,536 and then 34,464.
        if (got > 0) {
            crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                      static_cast<unsigned long long>(got));
        }
    }
    // Failing at the end of the file is normal, so only bad(), a real read error, discards the
    // result. Otherwise the hash of a partly read file would be returned.
    if (in.bad()) {
        return {};
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    std::string hex;
    char pair[3];
    for (const unsigned char b : digest) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    return hex;
}

int CompareVersions(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    // Runs until both texts are used up, and a text that has ended yields 0. "3.10" against "3.9"
    // gives 1, because 10 is greater than 9, and "3.3" against "3.3.0" gives 0.
    while (i < a.size() || j < b.size()) {
        // Each part's leading digits as a number (at most nine of them).
        auto part = [](const std::string& text, std::size_t& at) {
            unsigned long value = 0;
            int digits = 0;
            while (at < text.size() && text[at] != '.') {
                // Nine digits are at most 999,999,999, which fits an unsigned long of 32 bits as
                // well.
                if (text[at] >= '0' && text[at] <= '9' && digits < 9) {
                    value = value * 10 + static_cast<unsigned long>(text[at] - '0');
                    ++digits;
                }
                ++at;
            }
            if (at < text.size()) {
                // Steps over the dot, so that the next call begins with the next part.
                ++at;
            }
            return value;
        };
        const unsigned long left = part(a, i);
        const unsigned long right = part(b, j);
        if (left != right) {
            return left < right ? -1 : 1;
        }
    }
    return 0;
}

} // namespace calyra::updates
