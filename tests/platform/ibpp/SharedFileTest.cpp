// Several processes attach one database file through their embedded
// engines at the same time.

#include "tests/platform/ibpp/TestDatabase.h"
#include "tests/support/ChildProcess.h"

namespace ibpp_test {
namespace {

using calytest::ChildProcess;

class IbppSharedFileTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Run("create table T (ID integer)");
    }
};

TEST_F(IbppSharedFileTest, ThreeProcessesWorkOnOneFileAtOnce) {
    // This process stays attached while two helpers attach, each insert a
    // row and then wait; everyone sees everyone's committed rows.
    ChildProcess first(IBPP_TEST_HELPER, {"attach", path_});
    ASSERT_EQ("attached", first.ReadLine());
    ChildProcess second(IBPP_TEST_HELPER, {"attach", path_});
    ASSERT_EQ("attached", second.ReadLine());

    EXPECT_EQ(2, CountOf("select count(*) from T"));
    Run("insert into T (ID) values (0)");

    first.CloseInput();
    EXPECT_EQ("3", first.ReadLine());
    EXPECT_EQ(0, first.Wait());
    second.CloseInput();
    EXPECT_EQ("3", second.ReadLine());
    EXPECT_EQ(0, second.Wait());
    EXPECT_EQ(3, CountOf("select count(*) from T"));
}

} // namespace
} // namespace ibpp_test
