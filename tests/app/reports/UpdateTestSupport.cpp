/*
 * Builds signed update material in memory: a throwaway key pair, manifests as text and ustar
 * archives. A TestUpdateKey writes its public half as hex to a file and makes that the program's
 * key file until the object is destroyed, while Sign uses the secret half. Both manifest builders
 * take the bytes they describe and derive the size and digest from them through Sha256Hex, so
 * those lines agree with the bytes handed in.
 */
#include "tests/app/reports/UpdateTestSupport.h"

#include "app/reports/UpdateManifest.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace updatestest {

TestUpdateKey::TestUpdateKey(const std::filesystem::path& folder) : keyFile_(folder / "update-key.pub") {
    if (sodium_init() < 0) {
        std::abort();
    }
    crypto_sign_keypair(public_, secret_);
    std::ofstream out(keyFile_);
    char pair[3];
    for (const unsigned char b : public_) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        out << pair;
    }
    out << '\n';
    // Closing flushes the 64 hex digits and the newline to disk before the path is handed over.
    out.close();
    calyra::updates::SetPublicKeyFile(keyFile_.string());
}

// Clears the program's key file setting, whichever key set it last, so keys with overlapping
// lifetimes would disturb each other. The file itself stays in the folder.
TestUpdateKey::~TestUpdateKey() {
    calyra::updates::SetPublicKeyFile({});
    sodium_memzero(secret_, sizeof secret_);
}

QByteArray TestUpdateKey::Sign(const QByteArray& message) const {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()), secret_);
    return signature;
}

std::string Sha256Hex(const QByteArray& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));
    std::string hex;
    char pair[3];
    for (const unsigned char b : digest) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    return hex;
}

QByteArray Tar(const std::vector<TarItem>& items) {
    QByteArray out;
    for (const TarItem& item : items) {
        char header[512];
        std::memset(header, 0, sizeof header);
        std::strncpy(header, item.name.c_str(), 100);
        std::snprintf(header + 100, 8, "%07o", 0644);
        std::snprintf(header + 108, 8, "%07o", 0);
        std::snprintf(header + 116, 8, "%07o", 0);
        std::snprintf(header + 124, 12, "%011llo", static_cast<unsigned long long>(item.data.size()));
        std::snprintf(header + 136, 12, "%011o", 0);
        header[156] = item.type;
        std::strncpy(header + 157, item.link.c_str(), 100);
        std::memcpy(header + 257, "ustar", 6);
        std::memcpy(header + 263, "00", 2);
        // The checksum is taken with its own field read as spaces, so the other fields must be
        // filled in before this.
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (const char c : header) {
            sum += static_cast<unsigned char>(c);
        }
        if (item.badChecksum) {
            sum += 1;
        }
        // Six octal digits and a terminator take seven bytes; the eighth keeps its space from
        // above, as ustar expects.
        std::snprintf(header + 148, 8, "%06o", sum);
        out.append(header, sizeof header);
        out.append(item.data);
        // Pads the data to whole 512-byte blocks: 1000 bytes get 24 more. The outer remainder
        // turns 512 into 0 when the data already fits.
        out.append(QByteArray((512 - item.data.size() % 512) % 512, '\0'));
    }
    // Two zero blocks mark the end of the archive.
    out.append(QByteArray(1024, '\0'));
    return out;
}

QByteArray ProgramManifest(const std::string& version, const std::string& package, const QByteArray& bytes,
                           bool service) {
    std::string text = "Calyra update manifest 1\n";
    text += "version " + version + "\n";
    text += "package " + package + "\n";
    text += "package-size " + std::to_string(bytes.size()) + "\n";
    text += "package-sha256 " + Sha256Hex(bytes) + "\n";
    text += std::string("service ") + (service ? "1" : "0") + "\n";
    return QByteArray::fromStdString(text);
}

QByteArray DocumentsManifest(const std::string& archive, const QByteArray& bytes, const std::string& message,
                             const std::string& open) {
    std::string text = "Calyra update manifest 1\n";
    text += "docs " + archive + "\n";
    text += "docs-size " + std::to_string(bytes.size()) + "\n";
    text += "docs-sha256 " + Sha256Hex(bytes) + "\n";
    if (!message.empty()) {
        text += "docs-message " + message + "\n";
    }
    if (!open.empty()) {
        text += "docs-open " + open + "\n";
    }
    return QByteArray::fromStdString(text);
}

} // namespace updatestest
