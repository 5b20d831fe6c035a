// Incremental search of the data-aware query over a patient list that is
// fetched a few rows at a time: the first row that begins with the typed
// text, or the nearest row in the ordering, in either direction, with
// accented letters, fetching no further than the answer; and names whose
// stored order is not the search's own (mixed case) answered as a scan
// from the top would answer them.

#include "platform/ibo/IB_Query.h"
#include "tests/database/DatabaseFixture.h"

#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using IBO::TIB_Query;
using IBO::TIB_Value;

constexpr int Page = 3;

class IncrementalSearchTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "ibo_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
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

    void AddNames(const std::vector<std::string>& names) {
        IBPP::Database db = database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st =
            IBPP::StatementFactory(db, tr,
                                   "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) "
                                   "values (?, '1960-01-01', 'X', 'F', ?)");
        int patnum = 1;
        for (const std::string& name : names) {
            st->Set(1, static_cast<int32_t>(patnum++));
            st->Set(2, name);
            st->Execute();
        }
        tr->Commit();
    }

    // A freshly opened list by last name, `Page` rows fetched at a time.
    std::unique_ptr<TIB_Query> OpenList(int ordering) {
        auto query = std::make_unique<TIB_Query>(connection);
        query->SetSQL("select PATNUM, LNAME from PATIENT");
        query->OrderingItems = {{"Last Name", "LNAME", "LNAME DESC"}};
        query->OrderingLinks = {{"LNAME", 1}};
        query->PageSize = Page;
        query->SetOrderingItemNo(ordering);
        query->Open();
        return query;
    }

    IBO::TIB_Connection connection;
};

// Upper-case names in the database's order: ADAMS, BAKER, BROWN, CLARK,
// DAVIS, EVANS, MILLER, MUNRO, MÜLLER, SMITH, SMITHSON, YOUNG, ÉTIENNE.
const std::vector<std::string> Names = {"SMITH", "ADAMS",    "MUNRO", "BROWN",     "\xC9TIENNE",
                                        "CLARK", "YOUNG",    "BAKER", "M\xDCLLER", "EVANS",
                                        "DAVIS", "SMITHSON", "MILLER"};

TEST_F(IncrementalSearchTest, FindsThePrefixOrTheNearestRowFetchingNoFurther) {
    AddNames(Names);
    struct Case {
        int ordering; // 1 ascending, -1 descending
        std::string typed;
        const char* expected;
        int row;
    };
    const Case cases[] = {
        {1, "", "ADAMS", 0},   // nothing typed: the first row
        {1, "a", "ADAMS", 0},  // the first row
        {1, "b", "BAKER", 1},  // the first of two
        {1, "br", "BROWN", 2}, // end of the first page
        {1, "c", "CLARK", 3},  // first row of the second page
        {1, "cz", "DAVIS", 4}, // absent: the next row
        {1, "mi", "MILLER", 6},
        {1, "mu", "MUNRO", 7},        // U before Ü
        {1, "m\xFC", "M\xDCLLER", 8}, // lower-case ü finds Ü
        {1, "m\xDCL", "M\xDCLLER", 8},
        {1, "smith", "SMITH", 9},        // the shorter name begins with it too
        {1, "smiths", "SMITHSON", 10},   // a longer prefix
        {1, "smithsonian", "YOUNG", 11}, // longer than every name: the next one
        {1, "zz", "\xC9TIENNE", 12},     // Z before É: the last row
        {1, "\xE9t", "\xC9TIENNE", 12},  // é finds É, the last row
        {1, "\xFF", "\xC9TIENNE", 12},   // after every row: the last row
        {-1, "", "\xC9TIENNE", 0},       // descending: the first row
        {-1, "\xE9", "\xC9TIENNE", 0},
        {-1, "smith", "SMITHSON", 2}, // the first that begins with it
        {-1, "m", "M\xDCLLER", 4},
        {-1, "mj", "MILLER", 6}, // absent: the next row down
        {-1, "a", "ADAMS", 12},  // the last row
        {-1, "aa", "ADAMS", 12}, // before every row: the last row
    };
    for (const Case& c : cases) {
        auto query = OpenList(c.ordering);
        ASSERT_EQ(query->FetchedCount(), Page);
        EXPECT_EQ(query->SearchIncremental(c.typed), c.row) << c.typed;
        EXPECT_EQ(query->RowNum(), c.row) << c.typed;
        EXPECT_EQ(query->FieldByName("LNAME").AsString(), c.expected) << c.typed;
        // Pages are fetched only as far as the answer (all of them when the
        // text is past the end).
        const int pages = c.row / Page + 1;
        EXPECT_EQ(query->FetchedCount(), std::min(pages * Page, static_cast<int>(Names.size())))
            << c.typed;
    }
}

TEST_F(IncrementalSearchTest, TypingKeyByKeyContinuesFromTheShorterTextsRow) {
    AddNames(Names);
    auto query = OpenList(1);
    const std::pair<const char*, const char*> steps[] = {
        {"s", "SMITH"}, {"sm", "SMITH"}, {"smithso", "SMITHSON"}, {"smithsz", "YOUNG"}};
    for (const auto& [typed, expected] : steps) {
        query->SearchIncremental(typed);
        EXPECT_EQ(query->FieldByName("LNAME").AsString(), expected) << typed;
    }
    // A different text starts again from the top.
    query->SearchIncremental("b");
    EXPECT_EQ(query->FieldByName("LNAME").AsString(), "BAKER");
}

TEST_F(IncrementalSearchTest, RowsOutOfTheSearchOrderAreSearchedFromTheTop) {
    // The database orders by character code, so lower-case names come after
    // every upper-case one: Adams, Zed, adler, brown. Ignoring case the
    // order breaks at "adler", and the answers are those of a scan from the
    // top: "b" finds Zed (a halving over all four rows would find brown).
    AddNames({"brown", "adler", "Zed", "Adams"});
    struct Case {
        std::string typed;
        const char* expected;
    };
    const Case cases[] = {{"a", "Adams"}, {"b", "Zed"}, {"c", "Zed"}, {"zf", "brown"}};
    for (const Case& c : cases) {
        auto query = OpenList(1);
        query->SearchIncremental(c.typed);
        EXPECT_EQ(query->FieldByName("LNAME").AsString(), c.expected) << c.typed;
    }
}

} // namespace
