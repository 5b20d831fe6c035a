#pragma once

// What the tests of the online services share: a Qt core application, a
// registry of the test's own holding the servers' addresses, the tests'
// own HTTPS server trusted through its test authority, and short waits.

#include "app/reports/OnlineTransport.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestReportServer.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace onlinetest {

// Makes the process's QCoreApplication once.
void EnsureApplication();

// Sets "Report Server URL" and "Usage Server URL" under the Updates key.
void SetServerUrls(const std::string& reportUrl, const std::string& usageUrl);

// A test with its own registry, a running server (certificate as asked)
// whose addresses are configured, the test authority trusted and waits of
// a second or less.
class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Replaces the server by one showing `certificate`.
    void Restart(testsupport::ServerCertificate certificate);

    testsupport::TestReportServer& Server() { return *server_; }
    const std::filesystem::path& Scratch() const { return scratch_.Path(); }
    // Writes `bytes` to a file of the scratch folder and returns its path.
    std::string WriteFile(const std::string& name, const QByteArray& bytes) const;

private:
    calytest::ScratchFolder scratch_;
    std::unique_ptr<calytest::RegistryScope> registry_;
    std::unique_ptr<testsupport::TestReportServer> server_;
};

// The bytes of the golden file `name` under tests/app/reports/golden.
QByteArray Golden(const std::string& name);
// Compares `actual` with the golden file byte for byte; with the
// environment variable CALYRA_UPDATE_GOLDEN set, writes it instead.
void ExpectGolden(const std::string& name, const QByteArray& actual);

} // namespace onlinetest
