/*
 * Gives each online test a clean, local environment and offers golden-file comparison. Setup
 * isolates the registry before the server's address is written to it, and trusts only the test
 * authority before any call is made. Timeouts and trusted authorities outlive a test object, so
 * teardown puts them back for whichever test runs next.
 */
#include "tests/app/reports/OnlineTestSupport.h"

#include "app/reports/OnlineEndpoints.h"
#include "platform/win/Registry.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <fstream>

namespace onlinetest {

void EnsureApplication() {
    if (QCoreApplication::instance() == nullptr) {
        // QCoreApplication keeps references to argc and argv, so they are static and outlive this
        // call.
        static int argc = 1;
        static char name[] = "calyra-online-tests";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

void SetServerUrls(const std::string& reportUrl, const std::string& usageUrl) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, online::UpdatesKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A REG_SZ length counts the terminating null, hence size() + 1: a 22-character address is
    // stored as 23 bytes.
    RegSetValueEx(key, online::kReportServerUrlValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(reportUrl.c_str()),
                  static_cast<DWORD>(reportUrl.size() + 1));
    RegSetValueEx(key, online::kUsageServerUrlValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(usageUrl.c_str()),
                  static_cast<DWORD>(usageUrl.size() + 1));
    RegCloseKey(key);
}

void OnlineTest::SetUp() {
    EnsureApplication();
    registry_ = std::make_unique<calytest::RegistryScope>(scratch_.Path() / "registry");
    online::ClearTrustedCaCertificates();
    ASSERT_TRUE(online::AddTrustedCaFile(testsupport::TestReportServer::TestCaFile()));
    online::SetTimeouts({2000, 2000, 800});
    Restart(testsupport::ServerCertificate::Localhost);
}

void OnlineTest::TearDown() {
    server_.reset();
    online::SetTimeouts(online::TransportTimeouts{});
    online::ClearTrustedCaCertificates();
}

void OnlineTest::Restart(testsupport::ServerCertificate certificate) {
    // The old server goes first, so references obtained from Server() before a restart are invalid
    // afterwards. The replacement needs its account, prices and registry addresses set again.
    server_.reset();
    server_ = std::make_unique<testsupport::TestReportServer>(certificate);
    ASSERT_TRUE(server_->Start());
    server_->AddAccount("10001", "secret");
    server_->SetPrices("25.00", "40.00", "95.00");
    SetServerUrls(server_->BaseUrl().toStdString(), server_->BaseUrl().toStdString());
}

std::string OnlineTest::WriteFile(const std::string& name, const QByteArray& bytes) const {
    const std::filesystem::path path = scratch_.Path() / name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.constData(), bytes.size());
    return path.string();
}

QByteArray Golden(const std::string& name) {
    QFile file(QString::fromStdString(std::string(CALYRA_SOURCE_ROOT) + "/tests/app/reports/golden/" + name));
    // A file that cannot be opened gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ExpectGolden(const std::string& name, const QByteArray& actual) {
    const std::string path = std::string(CALYRA_SOURCE_ROOT) + "/tests/app/reports/golden/" + name;
    // Only the variable's presence counts, so a value of 0 also rewrites the file, and nothing is
    // compared in that run.
    if (std::getenv("CALYRA_UPDATE_GOLDEN") != nullptr) {
        std::ofstream out(path, std::ios::binary);
        out.write(actual.constData(), actual.size());
        return;
    }
    const QByteArray expected = Golden(name);
    // An empty golden file therefore fails here as if it were absent.
    ASSERT_FALSE(expected.isEmpty()) << "no golden file " << path;
    EXPECT_EQ(actual.toStdString(), expected.toStdString()) << "differs from " << path;
}

} // namespace onlinetest
