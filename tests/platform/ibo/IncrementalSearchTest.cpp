// Incremental search of the data-aware query over a patient list that is
// fetched a few rows at a time: the first row that begins with the typed
// text, or the nearest row in the ordering, in either direction, with
// accented letters; an ascending list read anew from the typed text (one
// page) and the rows before the answer read back on demand, in the list's
// order, a descending one fetching no further than the answer; and names
// whose stored order is not the search's own (mixed case) answered as a
// scan from the top would answer them.

#include "platform/ibo/IB_Grid.h"
#include "platform/ibo/IB_Query.h"
#include "tests/platform/ibo/IboTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using IBO::TIB_Query;
using IBO::TIB_Value;

constexpr int Page = 3;

class IncrementalSearchTest : public ibotest::ConnectedTest {
protected:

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

    // Patients with a last name and a practice identifier (none: NULL).
    void AddIdentified(const std::vector<std::pair<std::string, std::optional<std::string>>>& rows) {
        IBPP::Database db = database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(
            db, tr,
            "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATIENTID) "
            "values (?, '1960-01-01', 'X', 'F', ?, ?)");
        int patnum = 1;
        for (const auto& [name, id] : rows) {
            st->Set(1, static_cast<int32_t>(patnum++));
            st->Set(2, name);
            if (id)
                st->Set(3, *id);
            else
                st->SetNull(3);
            st->Execute();
        }
        tr->Commit();
    }

    // A freshly opened list by last name (or by practice identifier),
    // `page` rows fetched at a time.
    std::unique_ptr<TIB_Query> OpenList(int ordering, int page = Page,
                                        const std::string& column = "LNAME") {
        auto query = std::make_unique<TIB_Query>(connection);
        query->SetSQL("select PATNUM, LNAME, PATIENTID from PATIENT");
        query->OrderingItems = {{"Ordering", column, column + " DESC"}};
        query->OrderingLinks = {{column, 1}};
        query->KeyLinks = {"PATNUM"};
        query->PageSize = page;
        query->SetOrderingItemNo(ordering);
        query->Open();
        return query;
    }

    // The column of every row of the list read whole from its top.
    std::vector<std::string> WholeList(int ordering, const std::string& column = "LNAME") {
        auto query = OpenList(ordering, 1000, column);
        std::vector<std::string> values;
        for (int row = 0; row < query->RecordCount(); ++row)
            values.push_back(query->Value(row, query->FieldIndex(column)).AsString());
        return values;
    }

    // The column of every row fetched so far, in their order.
    static std::vector<std::string> Fetched(TIB_Query& query, const std::string& column) {
        std::vector<std::string> values;
        for (int row = 0; row < query.FetchedCount(); ++row)
            values.push_back(query.Value(row, query.FieldIndex(column)).AsString());
        return values;
    }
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
        const int row = query->SearchIncremental(c.typed);
        EXPECT_EQ(query->RowNum(), row) << c.typed;
        EXPECT_EQ(query->FieldByName("LNAME").AsString(), c.expected) << c.typed;
        if (c.ordering > 0) {
            // Ascending: the first page or the page read from the text, and
            // the page before the answer when nothing comes after it.
            EXPECT_LE(query->FetchedCount(), 2 * Page) << c.typed;
            EXPECT_EQ(query->AtStart(), c.row < Page) << c.typed;
        } else {
            // Descending: pages only as far as the answer (all of them when
            // the text is past the end).
            const int pages = c.row / Page + 1;
            EXPECT_EQ(query->FetchedCount(),
                      std::min(pages * Page, static_cast<int>(Names.size())))
                << c.typed;
        }
        // With the rows before it read back, the answer stands at its place
        // in the list and is still current.
        query->FetchAll();
        EXPECT_TRUE(query->AtStart());
        EXPECT_EQ(query->FetchedCount(), static_cast<int>(Names.size()));
        EXPECT_EQ(query->RowNum(), c.row) << c.typed;
        EXPECT_EQ(query->FieldByName("LNAME").AsString(), c.expected) << c.typed;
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

TEST_F(IncrementalSearchTest, RowsBeforeAndAfterTheAnswerComeInTheListsOrder) {
    // By last name, and by a practice identifier that some patients lack
    // (an ascending list shows those first).
    AddIdentified({{"SMITH", "C7"},
                   {"ADAMS", std::nullopt},
                   {"MUNRO", "A1"},
                   {"BROWN", "D2"},
                   {"CLARK", std::nullopt},
                   {"YOUNG", "B5"},
                   {"BAKER", "C2"},
                   {"M\xDCLLER", "E9"},
                   {"EVANS", std::nullopt},
                   {"DAVIS", "C5"},
                   {"MILLER", "A4"}});
    struct Case {
        std::string column;
        std::string typed;
        const char* expected;
    };
    const Case cases[] = {
        {"LNAME", "mi", "MILLER"},  {"LNAME", "m\xFC", "M\xDCLLER"}, {"LNAME", "y", "YOUNG"},
        {"LNAME", "zz", "YOUNG"},   {"PATIENTID", "c", "C2"},         {"PATIENTID", "c6", "C7"},
        {"PATIENTID", "zz", "E9"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> whole = WholeList(1, c.column);
        auto query = OpenList(1, 2, c.column);
        query->SearchIncremental(c.typed);
        ASSERT_FALSE(query->AtStart()) << c.typed;
        const std::string answer = query->FieldByName(c.column).AsString();
        EXPECT_EQ(answer, c.expected) << c.typed;
        // Page by page backwards: the current row stays the answer.
        while (query->FetchPriorPage())
            EXPECT_EQ(query->FieldByName(c.column).AsString(), answer) << c.typed;
        query->FetchAll();
        EXPECT_EQ(Fetched(*query, c.column), whole) << c.typed;
        EXPECT_EQ(whole[static_cast<size_t>(query->RowNum())], answer) << c.typed;
    }
}

TEST_F(IncrementalSearchTest, RowsFoundAfterASearchReadTheListFromTheirPlace) {
    AddNames(Names); // PATNUM 1 SMITH, 2 ADAMS, ..., 13 MILLER
    auto query = OpenList(1);
    query->DeleteSQL = "delete from PATIENT where PATNUM = :OLD_PATNUM";
    query->ConfirmDelete = [](const std::string&) { return true; };
    query->SearchIncremental("smiths");
    ASSERT_EQ(query->FieldByName("LNAME").AsString(), "SMITHSON");
    const std::string smithson = query->Bookmark();

    // Refresh comes back to the row, reading from its name on.
    query->Refresh();
    EXPECT_EQ(query->FieldByName("LNAME").AsString(), "SMITHSON");
    EXPECT_FALSE(query->AtStart());
    EXPECT_LE(query->FetchedCount(), 2 * Page);

    // Locate and bookmarks reach rows before the fetched ones.
    EXPECT_TRUE(query->Locate("PATNUM", TIB_Value::Integer(2)));
    EXPECT_EQ(query->FieldByName("LNAME").AsString(), "ADAMS");
    EXPECT_TRUE(query->GotoBookmark(smithson));
    EXPECT_EQ(query->FieldByName("LNAME").AsString(), "SMITHSON");

    // Nothing typed: the list's first row.
    query->SearchIncremental("");
    EXPECT_EQ(query->FieldByName("LNAME").AsString(), "ADAMS");
    EXPECT_TRUE(query->AtStart());

    // Deleting a row found by a search makes the next one current.
    query = OpenList(1);
    query->DeleteSQL = "delete from PATIENT where PATNUM = :OLD_PATNUM";
    query->ConfirmDelete = [](const std::string&) { return true; };
    query->SearchIncremental("mil");
    ASSERT_EQ(query->FieldByName("LNAME").AsString(), "MILLER");
    ASSERT_FALSE(query->AtStart());
    EXPECT_TRUE(query->Delete());
    EXPECT_EQ(query->FieldByName("LNAME").AsString(), "MUNRO");
    query->FetchAll();
    EXPECT_EQ(query->RowNum(), 6);
    EXPECT_EQ(query->RecordCount(), static_cast<int>(Names.size()) - 1);

    // The last row deleted after a search past the end: the new last row.
    query->SearchIncremental("\xFF");
    ASSERT_EQ(query->FieldByName("LNAME").AsString(), "\xC9TIENNE");
    EXPECT_TRUE(query->Delete());
    EXPECT_EQ(query->FieldByName("LNAME").AsString(), "YOUNG");
}

// What the grid shows while the user types, scrolls and moves: the same
// as a grid whose list was read whole from its top.
class TypeAheadGridTest : public IncrementalSearchTest {
protected:
    // The steps, each a key typed or pressed or the view scrolled, and the
    // rows in view after it.
    std::vector<QImage> Walk(TIB_Query& query) {
        IBO::TIB_Grid grid(query);
        grid.setGeometry(0, 0, 260, 200);
        grid.show();
        QApplication::processEvents();
        const std::pair<int, QString> keys[] = {
            {Qt::Key_M, "m"},       {Qt::Key_U, "u"},       {Qt::Key_Up, {}},
            {Qt::Key_Up, {}},       {Qt::Key_PageUp, {}},   {Qt::Key_PageUp, {}},
            {0, {}},                {0, {}},                {0, {}},
            {0, {}},                {0, {}},                {0, {}},
            {0, {}},                {0, {}},                {0, {}},
            {Qt::Key_Backspace, {}}, {Qt::Key_Z, "z"},      {Qt::Key_Z, "z"},
            {Qt::Key_Down, {}},     {Qt::Key_B, "b"},       {Qt::Key_R, "r"},
            {Qt::Key_PageDown, {}}, {Qt::Key_W, "w"},       {Qt::Key_Home, {}},
        };
        std::vector<QImage> shots;
        for (const auto& [key, text] : keys) {
            if (key == 0) {
                // The wheel: the view three rows up, the current row left.
                grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->value() - 3);
                QApplication::processEvents();
                shots.push_back(grid.viewport()->grab().toImage());
                continue;
            }
            const Qt::KeyboardModifiers modifiers =
                key == Qt::Key_Home ? Qt::ControlModifier : Qt::NoModifier;
            QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
            QApplication::sendEvent(&grid, &press);
            QApplication::processEvents();
            shots.push_back(grid.viewport()->grab().toImage());
        }
        return shots;
    }
};

TEST_F(TypeAheadGridTest, TheViewShowsAndScrollsAsAListReadFromItsTop) {
    // 160 names in 26 groups of initials, and two with accents.
    std::vector<std::string> names = {"M\xDCLLER", "\xC9TIENNE"};
    for (int i = 0; i < 160; ++i) {
        names.push_back(std::string{static_cast<char>('A' + (i * 7) % 26),
                                    static_cast<char>('A' + i % 26)} +
                        "SON" + std::to_string(1000 + i));
    }
    AddNames(names);
    auto whole = OpenList(1, 1000); // every row in its first page
    ASSERT_TRUE(whole->AllFetched());
    const std::vector<QImage> expected = Walk(*whole);
    auto paged = OpenList(1, 10);
    const std::vector<QImage> shown = Walk(*paged);
    EXPECT_FALSE(paged->AtStart() && paged->AllFetched()); // it read only pages

    const char* root = std::getenv("CALYRA_TEST_OUTPUT");
    const std::filesystem::path folder =
        std::filesystem::path(root ? root : "test-output") / "shell";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t step = 0; step < shown.size(); ++step) {
        shown[step].save(QString::fromStdString(
            (folder / ("typeahead-grid-step" + std::to_string(step) + ".png")).string()));
        if (!(shown[step] == expected[step]))
            expected[step].save(QString::fromStdString(
                (folder / ("typeahead-grid-expected" + std::to_string(step) + ".png")).string()));
        EXPECT_TRUE(shown[step] == expected[step]) << "step " << step;
    }
}

TEST_F(TypeAheadGridTest, MarksOfSeveralRowsStayShownAcrossSearches) {
    std::vector<std::string> names = Names;
    for (int i = 0; i < 40; ++i)
        names.push_back("K" + std::to_string(100 + i));
    AddNames(names);
    auto query = OpenList(1);
    IBO::TIB_Grid grid(*query);
    grid.SetIndicateSelected(true);
    grid.setGeometry(0, 0, 260, 200);
    grid.show();
    auto mark = [&] {
        grid.selectionModel()->select(grid.Model().index(query->RowNum(), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    grid.selectionModel()->clearSelection(); // the current row, shown before marks were on
    mark();                                  // ADAMS
    grid.SearchKey('y');
    ASSERT_EQ(query->FieldByName("LNAME").AsString(), "YOUNG");
    ASSERT_FALSE(query->AtStart());
    mark();
    EXPECT_EQ(query->SelectedBookmarks().size(), 2u);

    // Back at the top and at YOUNG again, each read anew: both still marked.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &home);
    ASSERT_EQ(query->FieldByName("LNAME").AsString(), "ADAMS");
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(query->RowNum(), {}));
    EXPECT_FALSE(grid.selectionModel()->isRowSelected(query->RowNum() + 1, {}));
    grid.SearchKey('y');
    ASSERT_EQ(query->FieldByName("LNAME").AsString(), "YOUNG");
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(query->RowNum(), {}));
    EXPECT_EQ(query->SelectedBookmarks().size(), 2u);
}

} // namespace
