#pragma once

// The data-aware query's tests: a patient database of the embedded engine
// (as the database tests make it) with the connection the query reads it
// through, and the process's QApplication the grid needs.

#include "platform/ibo/IB_Connection.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/QtApp.h"

namespace ibotest {

class ConnectedTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        calytest::EnsureQApplication("ibo_tests");
        DatabaseTest::SetUp();
        connection.DatabaseName = path.string();
        connection.Username = dbtest::User;
        connection.Password = dbtest::Password;
        connection.Connect();
    }
    void TearDown() override {
        connection.Disconnect();
        DatabaseTest::TearDown();
    }

    IBO::TIB_Connection connection;
};

} // namespace ibotest
