// The data-aware query and grid against a real patient database of the
// embedded engine: parameters, orderings, master links, edits, bookmarks,
// Locate, Refresh, paging, incremental search and the column layout.

#include "platform/ibo/IB_Grid.h"
#include "platform/ibo/IB_Query.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "tests/platform/ibo/IboTestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using IBO::TIB_Query;
using IBO::TIB_Value;

// The patient list as the patient selection shows it.
const char* const PatientSql =
    "SELECT P.PATNUM , P.BIRTHDATE , P.FNAME , P.GENDER , P.INITIAL , P.LNAME , P.PATIENTID , "
    "P.PATIMAGE , T.PATNUM , (SELECT MAX( T.RECORDDATE ) FROM TRACE T WHERE P.PATNUM = "
    "T.PATNUM) AS LASTDATE , P.PATUSERDEFINED , P.PATINACTIVE FROM PATIENT P LEFT JOIN TRACE T "
    "ON P.PATNUM = T.PATNUM WHERE ((P.PATINACTIVE = 0) OR (P.PATINACTIVE != 0 AND "
    "(P.PATINACTIVE = ?DISPLAY_INACTIVE))) GROUP BY P.LNAME, P.PATNUM, P.FNAME, P.INITIAL, "
    "P.GENDER, P.BIRTHDATE, P.PATIENTID, P.PATIMAGE, P.PATUSERDEFINED, P.PATINACTIVE, T.PATNUM";

// Fixture over the PATIENT and TRACE tables. AddNamed writes its rows in a transaction of its own,
// and the query under test reads them back through `connection`, so it can see them once they are
// committed. PatientQuery hands out a query that is configured but not yet opened, which lets a
// test change the page size, parameters or layout lists before the first fetch.
class DataAwareTest : public ibotest::ConnectedTest {
protected:

    // The caller gives the number and PATNUM_GEN is not involved; a repeated number would make a
    // lookup by PATNUM ambiguous. Names are passed as code page 1252 bytes, not as UTF-8.
    void AddNamed(int patnum, const std::string& first, const std::string& last, int inactive = 0) {
        IBPP::Database db = database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(
            db, tr,
            "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATINACTIVE) "
            "values (?, '1960-01-01', ?, 'F', ?, ?)");
        // IBPP numbers parameters from 1 by their question marks. The birth date and gender are
        // literals and take no number, so LNAME, the fifth column, is parameter 3.
        st->Set(1, static_cast<int32_t>(patnum));
        st->Set(2, first);
        st->Set(3, last);
        st->Set(4, static_cast<int16_t>(inactive));
        st->Execute();
        // The transaction is local to this method, so an uncommitted row could not be seen by the
        // queries the tests open afterwards.
        tr->Commit();
    }

    // A patient query with the patient list's orderings and key.
    std::unique_ptr<TIB_Query> PatientQuery() {
        auto query = std::make_unique<TIB_Query>(connection);
        query->SetSQL(PatientSql);
        // Each item holds a title, its ascending order and its descending order. Item numbers
        // start at 1 and their sign picks the direction: 1 sorts by LNAME, -1 by LNAME DESC. The
        // "10" is a position in PatientSql's select list, so a column added or removed before
        // LASTDATE means changing it here too.
        query->OrderingItems = {{"Last Name", "LNAME", "LNAME DESC"},
                                {"First Name", "FNAME", "FNAME DESC"},
                                {"Last Appt.", "10", "10 DESC"}};
        // These numbers are the one-based positions in OrderingItems above; the two lists have to
        // be changed together.
        query->OrderingLinks = {{"LNAME", 1}, {"FNAME", 2}, {"LASTDATE", 3}};
        query->KeyLinks = {"PATNUM"};
        query->SetOrderingItemNo(1);
        // With 0 the second half of the WHERE clause asks for a flag that is both non-zero and
        // zero, so just the active patients remain. With 1 it adds the patients whose flag is 1.
        query->SetParam("DISPLAY_INACTIVE", TIB_Value::Integer(0));
        return query;
    }

    // Reads one column over the whole result in the current ordering, as text. A NULL comes back
    // as an empty string, which the test of the last appointment dates relies on.
    std::vector<std::string> Column(TIB_Query& query, const std::string& name) {
        std::vector<std::string> values;
        const int field = query.FieldIndex(name);
        for (int row = 0; row < query.RecordCount(); ++row)
            values.push_back(query.Value(row, field).AsString());
        return values;
    }

    // Four active patients and one inactive one (DORA ADAMS), so the list has four rows by default
    // and five with DISPLAY_INACTIVE at 1. The names include a letter above ASCII and an
    // apostrophe, to exercise sorting and quoting.
    void AddSample() {
        AddNamed(1, "ANN", "LEE");
        AddNamed(2, "BOB", "MILLER");
        // A hex escape in a literal runs on over all hex digits that follow it. This one ends at
        // the L; a name with a letter from A to F after the escape would need its literal split in
        // two.
        AddNamed(3, "CARL", "M\xDCLLER"); // MÜLLER
        AddNamed(4, "DORA", "ADAMS", 1);
        AddNamed(5, "EVE", "O'BRIEN");
    }
};

TEST_F(DataAwareTest, ParametersAreBoundAndAChangedParameterFetchesAgain) {
    AddSample();
    auto query = PatientQuery();
    query->Open();
    EXPECT_EQ(Column(*query, "LNAME"),
              (std::vector<std::string>{"LEE", "MILLER", "M\xDCLLER", "O'BRIEN"}));
    // The query stays open and is not reopened by the test: the next read has to show the rows for
    // the new value, still in last-name order, which puts ADAMS at row 0.
    query->SetParam("DISPLAY_INACTIVE", TIB_Value::Integer(1));
    EXPECT_EQ(query->RecordCount(), 5);
    EXPECT_EQ(query->Value(0, query->FieldIndex("LNAME")).AsString(), "ADAMS");

    // A text parameter is a value, never SQL: quotes and SQL words match
    // nothing and break nothing.
    TIB_Query byName(connection);
    // Both ways of marking a parameter, the colon and the question mark, are used in one
    // statement.
    byName.SetSQL("select PATNUM, LNAME from PATIENT where LNAME = :LNAME or FNAME = ?NAME");
    for (const char* text : {"O'BRIEN", "x' OR '1'='1", "'; DELETE FROM PATIENT; --"}) {
        byName.SetParam("LNAME", TIB_Value::Text(text));
        // Set in lower case although the statement says ?NAME: parameter names match without
        // regard to case.
        byName.SetParam("name", TIB_Value::Text(text));
        byName.Open();
        EXPECT_EQ(byName.RecordCount(), std::string(text) == "O'BRIEN" ? 1 : 0) << text;
    }
    // Counts in the table itself, inactive patient included, so a DELETE that had been run from
    // the third text would show here.
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 5);
}

TEST_F(DataAwareTest, SignedOrderingItemsSortAscendingAndDescending) {
    AddSample();
    // Patient 2 gets the older trace and patient 1 the newer one, so the order by date differs
    // from the order in which the traces were added.
    AddTrace(10, 2, "T1", "2011-03-07");
    AddTrace(11, 1, "T2", "2012-05-01");
    auto query = PatientQuery();
    query->Open();
    // Changing the item on an open query is enough to reorder it; the reads below follow without
    // another Open.
    query->SetOrderingItemNo(-1);
    EXPECT_EQ(Column(*query, "LNAME"),
              (std::vector<std::string>{"O'BRIEN", "M\xDCLLER", "MILLER", "LEE"}));
    query->SetOrderingItemNo(2);
    EXPECT_EQ(Column(*query, "FNAME"), (std::vector<std::string>{"ANN", "BOB", "CARL", "EVE"}));
    // Item 3 orders by column 10 of the select list, the latest trace date.
    query->SetOrderingItemNo(-3);
    // Four active rows: LEE with 2012, MILLER with 2011, then the two patients without traces,
    // whose MAX over no rows is NULL.
    const std::vector<std::string> dates = Column(*query, "LASTDATE");
    EXPECT_EQ(dates[0], "2012-05-01");
    EXPECT_EQ(dates[1], "2011-03-07");
    EXPECT_EQ(dates[2], ""); // patients without traces have no last date
}

TEST_F(DataAwareTest, DetailQueriesFollowTheMastersCurrentRow) {
    AddSample();
    // Patient 2 has two traces, but the list still shows one row for that patient, because the
    // GROUP BY folds joined rows with the same T.PATNUM together.
    AddTrace(10, 2, "T1");
    AddTrace(11, 2, "T2");
    AddTrace(12, 1, "T3");
    auto patients = PatientQuery();
    patients->Open();

    // A master link onto a parameter of the detail.
    TIB_Query info(connection);
    info.SetSQL("SELECT COUNT(ALL TRACENUM) AS TRACECOUNT FROM TRACE WHERE PATNUM = :PATNUM");
    // The link is a plain pointer into `patients`, which is declared before both detail queries
    // and therefore destroyed after them.
    info.MasterSource = patients.get();
    // The master selects two PATNUM columns, and the one from TRACE is NULL for a patient without
    // traces. The link therefore names the table as well as the column.
    info.MasterLinks = {{"PATNUM", "PATIENT.PATNUM"}};
    info.Open();
    // A master link that adds a condition to the detail's WHERE clause.
    TIB_Query traces(connection);
    traces.SetSQL("select TRACENUM, TRACEID from TRACE where TRACEID <> 'none'");
    traces.MasterSource = patients.get();
    traces.MasterLinks = {{"TRACE.PATNUM", "PATIENT.PATNUM"}};
    traces.Open();

    // Moving the master is the only step taken here; the detail queries are read straight
    // afterwards, without being reopened.
    ASSERT_TRUE(patients->Locate("PATNUM", TIB_Value::Integer(2)));
    EXPECT_EQ(info.FieldByName("TRACECOUNT").AsInteger(), 2);
    EXPECT_EQ(traces.RecordCount(), 2);
    ASSERT_TRUE(patients->Locate("LNAME", TIB_Value::Text("LEE")));
    EXPECT_EQ(info.FieldByName("TRACECOUNT").AsInteger(), 1);
    EXPECT_EQ(traces.FieldByName("TRACEID").AsString(), "T3");
    // A master row without traces leaves the detail open and empty, which is not an error.
    ASSERT_TRUE(patients->Locate("PATNUM", TIB_Value::Integer(5)));
    EXPECT_EQ(traces.RecordCount(), 0);
}

TEST_F(DataAwareTest, EditInsertAndDeleteRunTheirStatementsAndKeepTheRow) {
    AddSample();
    // AddSample chose the numbers 1 to 5 itself, so the generator is moved well past them.
    // Otherwise an inserted row could be given a number already in use.
    Execute("SET GENERATOR PATNUM_GEN TO 100");
    TIB_Query query(connection);
    query.SetSQL("select * from patient where patnum >= ?FROMNUM");
    // From number 0 upwards takes in all five patients, the inactive one too, since this statement
    // has no condition on PATINACTIVE.
    query.SetParam("FROMNUM", TIB_Value::Integer(0));
    query.KeyLinks = {"PATNUM"};
    query.OrderingItems = {{"Last Name", "LNAME", "LNAME DESC"}};
    query.SetOrderingItemNo(1);
    query.GeneratorLinks = {{"PATNUM", "PATNUM_GEN"}};
    query.DefaultValues = {{"PATINACTIVE", TIB_Value::Integer(0)}};
    // The OLD_ prefix binds the value the row had before the edit, so the WHERE clause finds the
    // stored row whatever the buffer holds by then.
    query.EditSQL = "UPDATE PATIENT SET FNAME = :FNAME, LNAME = :LNAME WHERE PATNUM = :OLD_PATNUM";
    query.InsertSQL = "INSERT INTO PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATINACTIVE) "
                      "VALUES (:PATNUM, :BIRTHDATE, :FNAME, :GENDER, :LNAME, :PATINACTIVE)";
    query.DeleteSQL = "DELETE FROM PATIENT WHERE PATNUM = :OLD_PATNUM";
    query.DeletePrompt = "This will permanently remove this patient's information.";
    query.Open();

    // Edit: a name with quotes, a semicolon and 2,000 characters is cut at
    // the column (LNAME holds 120) and the row stays current.
    ASSERT_TRUE(query.Locate("PATNUM", TIB_Value::Integer(2)));
    // Edit opens a buffer, SetFieldValue changes that buffer, and Post runs EditSQL with it; the
    // calls have to come in this order.
    query.Edit();
    query.SetFieldValue("FNAME", TIB_Value::Text("J\xFCrgen 'Jay'; DROP TABLE PATIENT"));
    query.SetFieldValue("LNAME", TIB_Value::Text(std::string(2000, 'Z')));
    query.Post();
    // The new last name moves the row to another place in the ordering, so Post has to find it
    // again by its key rather than stay at the old row number.
    EXPECT_EQ(query.FieldByName("PATNUM").AsInteger(), 2);
    EXPECT_EQ(query.FieldByName("FNAME").AsString(), "J\xFCrgen 'Jay'; DROP TABLE PATIENT");
    EXPECT_EQ(query.FieldByName("LNAME").AsString(), std::string(120, 'Z'));
    // Row numbers start at 0: with five rows the last one is 4.
    EXPECT_EQ(query.RowNum(), query.RecordCount() - 1); // ZZZ... sorts last

    // Insert: the generator numbers the row; the new row becomes current.
    query.Insert();
    // The number can be read before Post, so the generator has already been asked when Insert
    // returns.
    const int64_t patnum = query.FieldByName("PATNUM").AsInteger();
    EXPECT_GT(patnum, 0);
    query.SetFieldValue("BIRTHDATE", TIB_Value::Date(IBPP::Date(1971, 2, 3)));
    query.SetFieldValue("FNAME", TIB_Value::Text("NEW"));
    query.SetFieldValue("GENDER", TIB_Value::Text("M"));
    query.SetFieldValue("LNAME", TIB_Value::Text("BAKER"));
    query.Post();
    // BAKER sorts between ADAMS and the rest, yet the query stands on it after Post, again found
    // by key and not by position.
    EXPECT_EQ(query.FieldByName("LNAME").AsString(), "BAKER");
    EXPECT_EQ(query.FieldByName("PATNUM").AsInteger(), patnum);
    // PATINACTIVE was not set by the test; the 0 comes from DefaultValues.
    EXPECT_EQ(QueryInt("select PATINACTIVE from PATIENT where LNAME = 'BAKER'"), 0);

    // Delete: a refused prompt deletes nothing; a yes deletes the current row.
    std::vector<std::string> asked;
    // The handler captures this flag by reference, so the same handler refuses the first Delete
    // and allows the second.
    bool answer = false;
    query.ConfirmDelete = [&](const std::string& prompt) {
        asked.push_back(prompt);
        return answer;
    };
    EXPECT_FALSE(query.Delete());
    // Five sample patients plus BAKER.
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 6);
    answer = true;
    EXPECT_TRUE(query.Delete());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "This will permanently remove this patient's information.");
    EXPECT_EQ(QueryInt("select count(*) from PATIENT where LNAME = 'BAKER'"), 0);
    EXPECT_EQ(query.RecordCount(), 5);

    // Cancel drops the buffer.
    query.First();
    query.Edit();
    query.SetFieldValue("FNAME", TIB_Value::Text("GONE"));
    query.Cancel();
    // After Cancel the field is read from the fetched row again; no statement has run.
    EXPECT_NE(query.FieldByName("FNAME").AsString(), "GONE");
}

TEST_F(DataAwareTest, BookmarksLocateAndRefreshFindRowsBeyondTheFirstPage) {
    // Adding 1000 gives all the names four digits, so they sort as text in the same order as their
    // numbers. Patient i therefore stands at row i - 1.
    for (int i = 1; i <= 250; ++i)
        AddNamed(i, "N" + std::to_string(i), "NAME" + std::to_string(1000 + i));
    auto query = PatientQuery();
    // Set before Open, because Open already fetches the first page.
    query->PageSize = 50;
    query->Open();
    // Paging: only the first page is fetched until more is asked for.
    EXPECT_EQ(query->FetchedCount(), 50);
    EXPECT_FALSE(query->AllFetched());

    // The last argument makes the comparison ignore case, so "name1200" finds NAME1200. That row
    // is number 199, so the search has to fetch four pages of 50, which gives the count of 200
    // below.
    ASSERT_TRUE(query->Locate("LNAME", TIB_Value::Text("name1200"), true));
    EXPECT_EQ(query->FieldByName("PATNUM").AsInteger(), 200);
    EXPECT_EQ(query->FetchedCount(), 200);
    const std::string mark = query->Bookmark();
    query->First();
    EXPECT_TRUE(query->GotoBookmark(mark));
    EXPECT_EQ(query->FieldByName("PATNUM").AsInteger(), 200);
    // A search that finds nothing returns false and leaves the current row where it was.
    EXPECT_FALSE(query->Locate("LNAME", TIB_Value::Text("NOBODY")));
    EXPECT_EQ(query->FieldByName("PATNUM").AsInteger(), 200);

    // Refresh sees rows written elsewhere and keeps the current row.
    AddNamed(999, "A", "AAAA");
    query->Refresh();
    EXPECT_EQ(query->FieldByName("PATNUM").AsInteger(), 200);
    // AAAA sorts before the NAME rows and pushes patient 200 from row 199 to row 200: the row is
    // kept by its key, not by its position.
    EXPECT_EQ(query->RowNum(), 200);
    EXPECT_EQ(query->RecordCount(), 251);
}

TEST_F(DataAwareTest, GridFetchesPagesAndMarksSeveralRowsByBookmark) {
    for (int i = 1; i <= 120; ++i)
        AddNamed(i, "N", "NAME" + std::to_string(1000 + i));
    auto query = PatientQuery();
    query->PageSize = 50;
    query->Open();
    IBO::TIB_Grid grid(*query);
    grid.SetIndicateSelected(true);
    EXPECT_EQ(grid.Model().rowCount(), 50);
    // In Qt a model announces further rows with canFetchMore and adds them in fetchMore. Here the
    // test plays the view's part: 50 rows become 100, and 20 of the 120 are still to come.
    ASSERT_TRUE(grid.Model().canFetchMore(QModelIndex()));
    grid.Model().fetchMore(QModelIndex());
    EXPECT_EQ(grid.Model().rowCount(), 100);

    // Three marked rows; the chosen numbers come from their bookmarks.
    auto* selection = grid.selectionModel();
    // Select without a clearing flag adds to the rows already marked, and Rows widens the one cell
    // to its full row.
    for (int row : {3, 60, 99})
        selection->select(grid.Model().index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const std::vector<std::string> marks = query->SelectedBookmarks();
    ASSERT_EQ(marks.size(), 3u);
    std::vector<int64_t> chosen;
    for (const std::string& mark : marks) {
        ASSERT_TRUE(query->GotoBookmark(mark));
        chosen.push_back(query->FieldByName("PATNUM").AsInteger());
    }
    // Rows count from 0 and patients from 1, so rows 3, 60 and 99 are patients 4, 61 and 100. The
    // bookmarks come in row order.
    EXPECT_EQ(chosen, (std::vector<int64_t>{4, 61, 100}));
    EXPECT_EQ(grid.currentIndex().row(), 99); // the row of the last bookmark
    // Going to the bookmarks moved the current row three times without clearing the marks; taking
    // one away leaves two.
    selection->select(grid.Model().index(60, 0),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_EQ(query->SelectedBookmarks().size(), 2u);
}

TEST_F(DataAwareTest, IncrementalSearchFindsThePrefixOrTheNearestRow) {
    AddSample();
    // MUNRO sits between MILLER and MÜLLER, so a second letter "u" and a second letter "ü" must
    // lead to different rows.
    AddNamed(6, "FAY", "MUNRO");
    auto query = PatientQuery();
    query->Open();
    IBO::TIB_Grid grid(*query);
    struct Step {
        std::string typed;
        const char* expected;
    };
    // Ascending by last name: LEE, MILLER, MUNRO, MÜLLER, O'BRIEN.
    for (const Step& step :
         {Step{"m", "MILLER"}, Step{"mu", "MUNRO"}, Step{"m\xFC", "M\xDCLLER"},
          Step{"mz", "M\xDCLLER"}, Step{"n", "O'BRIEN"}, Step{"zz", "O'BRIEN"}, Step{"a", "LEE"}}) {
        // Keys add up to one prefix until the search is cleared, so each step starts with an empty
        // buffer. Without a match the search lands on the first row after the text, "mz" on MÜLLER
        // and "n" on O'BRIEN, or on the last row when nothing follows, as with "zz".
        grid.ClearSearch();
        for (char c : step.typed)
            grid.SearchKey(c);
        EXPECT_EQ(query->FieldByName("LNAME").AsString(), step.expected) << step.typed;
        EXPECT_EQ(grid.currentIndex().row(), query->RowNum()) << step.typed;
    }
    // A click on the heading reverses the ordering; typing searches it.
    grid.ClearSearch();
    grid.TitleClick(grid.Model().Fields().size() > 0 ? 5 : 0); // LNAME is column 5 without a layout
    // LNAME was already the ordering, so the click turns item 1 into -1.
    EXPECT_EQ(query->OrderingItemNo(), -1);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, "m");
    QApplication::sendEvent(&grid, &key);
    // The order is now O'BRIEN, MÜLLER, MUNRO, MILLER, LEE: "m" meets MÜLLER first, and the "i"
    // that follows moves on to MILLER.
    EXPECT_EQ(query->FieldByName("LNAME").AsString(), "M\xDCLLER");
    QKeyEvent key2(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, "i");
    QApplication::sendEvent(&grid, &key2);
    EXPECT_EQ(query->FieldByName("LNAME").AsString(), "MILLER");
    EXPECT_EQ(grid.SearchBuffer(), "mi");
}

// Capitals typed with Shift pressed before each letter, as a user (or a
// keyboard tool) does: the Shift presses leave the typed text as it was.
TEST_F(DataAwareTest, IncrementalSearchGoesOnAcrossShiftPresses) {
    AddSample();
    AddNamed(6, "FAY", "MUNRO");
    auto query = PatientQuery();
    query->Open();
    IBO::TIB_Grid grid(*query);
    for (const char* letter : {"M", "U", "N"}) {
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QApplication::sendEvent(&grid, &shift);
        // Qt's key codes for letters run in alphabetical order, so "U" becomes Key_A + 20, which
        // is Key_U.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A + (letter[0] - 'A'), Qt::ShiftModifier, letter);
        QApplication::sendEvent(&grid, &key);
    }
    EXPECT_EQ(grid.SearchBuffer(), "MUN");
    EXPECT_EQ(query->FieldByName("LNAME").AsString(), "MUNRO");
    // Any other key that is no text still ends the search.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Down carries no text, and neither does the Shift press above, so the grid has to tell them
    // apart by key and not by an empty text.
    QApplication::sendEvent(&grid, &down);
    EXPECT_EQ(grid.SearchBuffer(), "");
}

TEST_F(DataAwareTest, ColumnLayoutFollowsTheGridAndComesBack) {
    AddSample();
    // Holds the settings both queries share; the order and the widths the user changed are copied
    // separately below.
    auto layout = [](TIB_Query& q) {
        // PATNUM is listed twice because the select list has it twice, from PATIENT and from
        // TRACE. Hiding it by name takes out both, so with PATIMAGE three of the twelve entries
        // disappear and nine columns remain.
        q.FieldsIndex = {"LNAME",  "FNAME",     "INITIAL",        "BIRTHDATE",
                         "GENDER", "PATIENTID", "PATNUM",         "PATIMAGE",
                         "PATNUM", "LASTDATE",  "PATUSERDEFINED", "PATINACTIVE"};
        q.FieldsHidden = {"PATNUM", "PATIMAGE"};
        q.FieldsDisplayLabel = {"LNAME=Last Name",     "FNAME=First Name",
                                "INITIAL=Initial",     "BIRTHDATE=Birth Date",
                                "GENDER=Gender",       "PATIENTID=Patient ID",
                                "LASTDATE=Last Appt.", "PATUSERDEFINED=User Defined",
                                "PATINACTIVE=Inactive"};
        q.FieldsUpperCase = {"FNAME", "LNAME"};
        q.FieldsBoolean = {"PATINACTIVE"};
        q.FieldsCentred = {"GENDER"};
    };
    auto query = PatientQuery();
    layout(*query);
    query->FieldsDisplayWidth = {"LNAME=160", "FNAME=110", "PATIENTID=172"};
    query->Open();
    IBO::TIB_Grid grid(*query);
    ASSERT_EQ(grid.Model().columnCount(), 9);
    EXPECT_EQ(grid.Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Last Name");
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 160);

    // The user drags Patient ID to the front and widens First Name.
    QHeaderView* header = grid.horizontalHeader();
    header->moveSection(header->visualIndex(5), 0);
    // resizeSection counts columns by their place in the model, while moveSection counts them by
    // their place on screen. After the move, 1 is therefore still First Name.
    header->resizeSection(1, 140);
    // Dragging and resizing in the header are written back to the query's own lists, which is
    // where the second grid takes them from.
    EXPECT_EQ(query->FieldsIndex[0], "PATIENTID");
    EXPECT_EQ(query->FieldsIndex[6], "PATNUM"); // hidden columns keep their place
    EXPECT_EQ(query->FieldsIndex[7], "PATIMAGE");

    // A new query and grid from the stored lists show the same layout.
    auto again = PatientQuery();
    layout(*again);
    // Both lists are replaced before Open and before the grid is built, so the second grid starts
    // out in the stored order.
    again->FieldsIndex = query->FieldsIndex;
    again->FieldsDisplayWidth = query->FieldsDisplayWidth;
    again->Open();
    IBO::TIB_Grid second(*again);
    EXPECT_EQ(second.Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Patient ID");
    EXPECT_EQ(second.Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Last Name");
    // The second model has its columns in the new order from the start, so First Name is now
    // section 2 and Patient ID section 0.
    EXPECT_EQ(second.horizontalHeader()->sectionSize(2), 140); // First Name
    EXPECT_EQ(second.horizontalHeader()->sectionSize(0), 172);
}

TEST_F(DataAwareTest, GridShowsTheRowsWithAccentsChecksAndTheCurrentRow) {
    AddSample();
    // Both names carry accented letters, but only FNAME is set to upper case below, so ZOË shows
    // that the conversion covers the accented letter too.
    AddNamed(7, "zo\xEB", "\xC5NGSTR\xD6M"); // zoë ÅNGSTRÖM
    auto query = PatientQuery();
    query->SetParam("DISPLAY_INACTIVE", TIB_Value::Integer(1));
    query->FieldsIndex = {"LNAME", "FNAME", "GENDER", "PATINACTIVE"};
    query->FieldsHidden = {"PATNUM",   "BIRTHDATE", "INITIAL",       "PATIENTID",
                           "PATIMAGE", "LASTDATE",  "PATUSERDEFINED"};
    query->FieldsDisplayLabel = {"LNAME=Last Name", "FNAME=First Name", "GENDER=Gender",
                                 "PATINACTIVE=Inactive"};
    query->FieldsDisplayWidth = {"LNAME=160", "FNAME=110", "GENDER=63", "PATINACTIVE=60"};
    query->FieldsUpperCase = {"FNAME"};
    query->FieldsBoolean = {"PATINACTIVE"};
    query->FieldsCentred = {"GENDER"};
    query->Open();
    IBO::TIB_Grid grid(*query);
    grid.resize(420, 200);
    grid.show();
    ASSERT_TRUE(query->Locate("LNAME", TIB_Value::Text("LEE")));
    // Lets the pending show, layout and paint events run before the picture is taken.
    QApplication::processEvents();

    // The database orders by code point: ADAMS, LEE, MILLER, MÜLLER,
    // O'BRIEN, ÅNGSTRÖM.
    const auto& model = grid.Model();
    EXPECT_EQ(model.data(model.index(5, 0), Qt::DisplayRole).toString(),
              QString::fromUtf8("ÅNGSTRÖM"));
    EXPECT_EQ(model.data(model.index(5, 1), Qt::DisplayRole).toString(), QString::fromUtf8("ZOË"));
    EXPECT_EQ(model.data(model.index(0, 3), Qt::CheckStateRole).toInt(), Qt::Checked); // ADAMS
    EXPECT_EQ(model.data(model.index(2, 3), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    const QImage image = grid.grab().toImage();
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("CALYRA_TEST_OUTPUT")) / "platform";
    std::filesystem::create_directories(folder);
    image.save(QString::fromStdString((folder / "ibo_patient_grid.png").string()));

    // The current row (LEE, the second) is drawn in the highlight colour.
    const int y = grid.rowViewportPosition(1) + grid.rowHeight(1) / 2 +
                  grid.horizontalHeader()->height() + grid.frameWidth();
    // The highlight colour differs between active and inactive windows, and the test window may be
    // either, so the expected colour is taken from the matching palette group.
    const QColor highlight = grid.palette().color(
        grid.isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    int highlighted = 0;
    // About a hundred points across the middle of the row. Letters, the check mark and grid lines
    // cover some of them, so a good part of them matching is enough.
    for (int x = grid.frameWidth() + 2; x < 400; x += 4)
        highlighted += image.pixelColor(x, y) == highlight ? 1 : 0;
    EXPECT_GT(highlighted, 40);
    // Other rows are not.
    const int y0 =
        grid.rowViewportPosition(0) + 2 + grid.horizontalHeader()->height() + grid.frameWidth();
    // Taken two pixels below the top edge of the row and not at its middle, to stay clear of the
    // text.
    EXPECT_NE(image.pixelColor(300, y0), highlight);
}

} // namespace

// A cell edited in place with characters the row cannot keep is refused
// with the message instead of reaching its handler as question marks; text
// of code page 1252 reaches it as typed.
TEST_F(DataAwareTest, AnEditedCellOutsideCodePage1252IsRefusedWithItsMessage) {
    AddSample();
    auto query = PatientQuery();
    query->Open();
    IBO::TIB_Grid grid(*query);
    std::vector<std::string> written;
    // The handler just collects what it is given, so the vector shows which edits got through; the
    // patient table is not changed.
    grid.SetEditableField("LNAME", [&written](const std::string& text) { written.push_back(text); });
    int column = -1;
    // Looks the column up through the model, so the test does not depend on where LNAME stands.
    // Without an editable column the value stays -1 and the assertion below ends the test.
    for (int c = 0; c < grid.Model().columnCount(); ++c) {
        if (grid.Model().IsEditable(c)) {
            column = c;
        }
    }
    ASSERT_GE(column, 0);
    const QModelIndex cell = grid.Model().index(0, column);
    // Must be in place before the first edit, so that the refusal's message box is recorded for
    // the checks below.
    win::MessageBoxRecorder boxes;
    // The Greek mu is a different character from the micro sign, which code page 1252 does have,
    // so none of these letters can be kept.
    EXPECT_FALSE(grid.Model().setData(cell, QString::fromUtf8("\u03A9\u03BC \u65E5\u672C"), Qt::EditRole));
    EXPECT_TRUE(written.empty());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, win::OutsideCp1252Message);

    EXPECT_TRUE(grid.Model().setData(cell, QString::fromUtf8("Zo\u00EB \u20AC"), Qt::EditRole));
    // The handler gets single bytes: ë is EB and the euro sign is 80 in code page 1252. It is the
    // only entry, as the refused text did not reach the handler.
    EXPECT_EQ(written, std::vector<std::string>{"Zo\xEB \x80"});
    EXPECT_EQ(boxes.Count(), 1u);
}
