#pragma once

// What the update tests share: an update key made for the test run (the
// key file the program reads, and signing with its secret half), manifests
// and ustar archives built in memory, and SHA-256 of bytes.

#include <QByteArray>

#include <filesystem>
#include <string>
#include <vector>

namespace updatestest {

// A fresh Ed25519 key pair; its public half is written as the program's
// update key file into `folder` and made the one the program reads.
class TestUpdateKey {
public:
    explicit TestUpdateKey(const std::filesystem::path& folder);
    ~TestUpdateKey();
    // The detached signature of `message` (64 bytes).
    QByteArray Sign(const QByteArray& message) const;
    const std::filesystem::path& KeyFile() const { return keyFile_; }

private:
    unsigned char public_[32];
    unsigned char secret_[64];
    std::filesystem::path keyFile_;
};

std::string Sha256Hex(const QByteArray& bytes);

// One ustar entry: `type` '0' file, '5' folder, '2' symbolic link, '1' hard
// link; `badChecksum` spoils its header.
struct TarItem {
    std::string name;
    char type = '0';
    QByteArray data;
    std::string link;
    bool badChecksum = false;
};
QByteArray Tar(const std::vector<TarItem>& items);

// A manifest naming a package (and version) and/or a documentation archive.
QByteArray ProgramManifest(const std::string& version, const std::string& package, const QByteArray& bytes,
                           bool service = false);
QByteArray DocumentsManifest(const std::string& archive, const QByteArray& bytes, const std::string& message,
                             const std::string& open);

} // namespace updatestest
