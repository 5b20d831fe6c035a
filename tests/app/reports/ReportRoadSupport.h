#pragma once

// What the online report tests share: a world of their own (registry hives
// in a scratch folder, the report server's address set to a local test
// server that the client trusts, short time-outs) and a wait that keeps
// the GUI thread's events flowing.

#include "platform/ibpp/ibpp.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestReportServer.h"

#include <QByteArray>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace onlinetest {

constexpr const char* kAccount = "A-17";
constexpr const char* kPassword = "s3cret";

class ReportServerWorld {
public:
    // `ownRegistry` false: the registry hives are the caller's (a program
    // environment made before this world).
    explicit ReportServerWorld(bool ownRegistry = true);
    ~ReportServerWorld();

    testsupport::TestReportServer& Server() { return *server_; }
    const std::filesystem::path& Folder() const { return scratch_.Path(); }
    // Points the report server's address at `url` (a closed port for "down").
    void SetServerUrl(const std::string& url);

private:
    calytest::ScratchFolder scratch_;
    std::optional<calytest::RegistryScope> registry_;
    std::unique_ptr<testsupport::TestReportServer> server_;
};

// A small PDF document.
QByteArray SmallPdf();

// Handles the GUI thread's events until `done` holds; false when it did not
// within a minute (a hang guard, not a time limit of the behaviour).
bool WaitFor(const std::function<bool()>& done);

// A local https address where nothing listens.
std::string ClosedServerUrl();

// The first column of the first row `sql` gives on `database` (a count),
// read in a transaction of its own; -1 when the query gives no row.
int CountOf(IBPP::Database database, const std::string& sql);

} // namespace onlinetest
