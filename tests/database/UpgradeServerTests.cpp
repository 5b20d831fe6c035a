// The last upgrade step through a real Firebird server: a private server of
// this program's own on a loopback port, whose administrator has a random
// password.

#include "database/FirebirdDatabase.h"
#include "platform/win/MessageBox.h"
#include "tests/support/FirebirdTestServer.h"
#include "tests/support/OldDatabases.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

TEST(UpgradeOnServer, CopiesThroughTheServerAndKeepsThePasswordOutOfTheLog) {
    calytest::ScratchFolder folder;
    calytest::PrivateFirebirdServer server;
    const std::string error = server.Start(folder.Path() / "server");
    ASSERT_TRUE(error.empty()) << "the test server did not start: " << error;
    win::MessageBoxRecorder boxes;

    // Made by the embedded engine, then opened by the server only.
    const fs::path source = folder.Path() / "old.fdb";
    const fs::path destination = folder.Path() / "new.fdb";
    calytest::CreateOldDatabase(source, 3, 1);
    calytest::CreateNewDatabase(destination);

    {
        FirebirdDatabase db(server.Name(), destination.string(),
                            calytest::PrivateFirebirdServer::Administrator, server.Password(),
                            "UTF8");
        ASSERT_TRUE(db.Convert31to32(source.string(), ""));
    }
    FirebirdDatabase db(server.Name(), destination.string(),
                        calytest::PrivateFirebirdServer::Administrator, server.Password(), "UTF8");
    EXPECT_NO_THROW(db.Connect()); // version 3.2
    EXPECT_EQ(0u, boxes.Count());

    std::ifstream in(folder.Path() / "db_upgrade_results.txt");
    std::ostringstream log;
    log << in.rdbuf();
    EXPECT_NE(std::string::npos, log.str().find("The data were copied.")) << log.str();
    EXPECT_NE(std::string::npos, log.str().find(server.Name())) << log.str();
    EXPECT_EQ(std::string::npos, log.str().find(server.Password())) << log.str();
}

} // namespace
