// The patient list against a real database: what it lists and in which
// order, Show All, the record filled by OK, multi-selection, Esc, delete,
// the column layout and label in the registry, and its picture.

#include "app/patients/PatientSelectForm.h"
#include "app/patients/PatientEditForm.h"
#include "app/shell/PromptForms.h"
#include "tests/app/patients/PatientFormsSupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using patientstest::PatientFormsTest;
using patientstest::Picture;

// The Windows virtual-key code of the Escape key, 27 in decimal, in the form FormKeyDown takes it.
constexpr UINT Esc = 0x1B;
constexpr const char* ColumnsKey = "Software\\Halvorstead\\Calyra\\PatientGridColumns";
// Here the value name is the position and the data is the field: "Col0" holds the field name of
// the leftmost column. ColumnsKey works the other way round, with the field name as the value name
// and the width as its data.
constexpr const char* PositionsKey = "Software\\Halvorstead\\Calyra\\PatientGridColumnPositions";
constexpr const char* DatabaseKey = "Software\\Halvorstead\\Calyra\\Database";

// The fixture runs the form without user input: tests call the button handlers directly and read
// the form's public queries and grid. Rows go into the database before Open, so the form's first
// read finds them. Message boxes are collected in boxes, which is why an empty collection at the
// end of a test shows that no message appeared on the way.
class PatientSelectFormTest : public PatientFormsTest {
protected:
    // Each call builds a new form on the same database file, so a second call shows what a
    // reopened form restores. The form is handed a pointer to the caller's record and fills it on
    // OK, so the record has to be declared before the form and outlive it. Ordering 1 lists by
    // last name.
    std::unique_ptr<TPatientSelectForm> Open(PatientRecord* record = nullptr, bool multi = false,
                                             int ordering = 1) {
        return std::make_unique<TPatientSelectForm>(nullptr, "", path.string(), dbtest::User,
                                                    dbtest::Password, false, multi, record,
                                                    ordering);
    }
    // Reads one field from top to bottom. FetchTo brings in rows on demand and returns false past
    // the last one, which ends the loop, so the result covers the whole list even if the form has
    // loaded just part of it. A null field comes back as an empty text.
    static std::vector<std::string> Column(TPatientSelectForm& form, const char* name) {
        std::vector<std::string> values;
        IBO::TIB_Query& q = *form.PatientQuery;
        const int field = q.FieldIndex(name);
        for (int row = 0; q.FetchTo(row); ++row) {
            values.push_back(q.Value(row, field).AsString());
        }
        return values;
    }
};

TEST_F(PatientSelectFormTest, ListsActivePatientsByLastNameWithTheirLastTraceDate) {
    AddRow(1, "ANN", "LEE");
    AddRow(2, "BOB", "ADAMS");
    // The final 1 marks this patient inactive, which keeps MOORE out of the list until Show All is
    // on.
    AddRow(3, "CAL", "MOORE", "1950-05-05", "M", "", 1);
    AddTrace(10, 1, "T1", "2011-03-07");
    AddTrace(11, 1, "T2", "2012-08-01");
    auto form = Open();
    EXPECT_EQ(form->GetCaption(), "Patients");
    EXPECT_EQ(Column(*form, "LNAME"), (std::vector<std::string>{"ADAMS", "LEE"}));
    // LEE has two traces and shows the later date. ADAMS has none and must still be listed, with
    // an empty date, rather than drop out for want of a trace.
    EXPECT_EQ(Column(*form, "LASTDATE"), (std::vector<std::string>{"", "2012-08-01"}));

    form->ShowAllCheckbox->setChecked(true);
    // In Qt setChecked does not emit clicked, so the handler is called by hand to make the list
    // reload.
    form->ShowAllCheckboxClick();
    EXPECT_EQ(Column(*form, "LNAME"), (std::vector<std::string>{"ADAMS", "LEE", "MOORE"}));

    // "Last Appt." orders by the latest trace date.
    form->PatientQuery->SetOrderingItemNo(-6);
    // The minus sign asks for descending order. LEE is the one patient with a trace, so the
    // patients without a date must sort after it.
    EXPECT_EQ(Column(*form, "LNAME").front(), "LEE");
    EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(PatientSelectFormTest, HeadingsFollowTheLayoutAndHiddenColumnsStayHidden) {
    AddRow(1, "ANN", "LEE");
    auto form = Open();
    IBO::TIB_GridModel& model = form->PatientGrid->Model();
    std::vector<std::string> headings;
    // The model's own columns are counted, so a hidden field that slipped into the model would add
    // a heading and break the comparison. With no layout stored, this is the default order, which
    // the registry test relies on when it moves section 5.
    for (int c = 0; c < model.columnCount(); ++c) {
        headings.push_back(
            model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Last Name", "First Name", "Initial",
                                                  "Birth Date", "Gender", "Patient ID",
                                                  "Last Appt.", "User Defined", "Inactive"}));
    EXPECT_EQ(form->PatientGrid->horizontalHeader()->sectionSize(0), 160);
}

TEST_F(PatientSelectFormTest, OkFillsTheRecordAndNullColumnsGiveEmptyTexts) {
    AddRow(7, "ANN", "LEE", "1971-02-03", "F");
    Execute("update PATIENT set PATNOTES = 'allergic to latex' where PATNUM = 7");
    PatientRecord record;
    // Stale values go in first, so the empty texts and the zero expected below prove that OK
    // overwrites a field whose column is null instead of skipping it.
    record.Initial = "X";
    record.PatientId = "OLD";
    record.UserDefined = "OLD";
    record.PatImage = 5;
    auto form = Open(&record);
    form->OkButtonClick();
    // Patient numbers are returned as texts here, while the record carries the same number as an
    // integer.
    EXPECT_EQ(form->SelectedPatients, (std::vector<std::string>{"7"}));
    EXPECT_EQ(record.PatNum, 7);
    EXPECT_EQ(record.FirstName, "ANN");
    EXPECT_EQ(record.LastName, "LEE");
    EXPECT_EQ(record.Sex, "F");
    EXPECT_EQ(record.Initial, "");
    EXPECT_EQ(record.PatientId, "");
    EXPECT_EQ(record.UserDefined, "");
    EXPECT_EQ(record.PatImage, 0);
    EXPECT_EQ(record.Notes, "allergic to latex");
    unsigned short y = 0, m = 0, d = 0;
    record.GetBirthDate(y, m, d);
    EXPECT_EQ(y, 1971);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 3);
    // The ordering in use is handed back to the caller; nothing changed it here, so it is the 1
    // passed by Open.
    EXPECT_EQ(form->OrderingChosen, 1);
}

TEST_F(PatientSelectFormTest, AnEmptyListChoosesNothingAndDeletesNothing) {
    PatientRecord record;
    // A marker value: with no current row, OK must leave the caller's record as it was, not blank
    // it.
    record.LastName = "KEPT";
    auto form = Open(&record);
    form->OkButtonClick();
    EXPECT_TRUE(form->SelectedPatients.empty());
    EXPECT_EQ(record.LastName, "KEPT");
    form->DeleteButtonClick();
    EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(PatientSelectFormTest, MultiSelectionReturnsEveryMarkedPatient) {
    for (int i = 1; i <= 4; ++i) {
        // The names sort in the order of insertion, so row n holds patient n + 1 and rows 0, 2 and
        // 3 are patients 1, 3 and 4.
        AddRow(i, "P" + std::to_string(i), "NAME" + std::to_string(i));
    }
    PatientRecord record;
    auto form = Open(&record, true);
    IBO::TIB_Query& q = *form->PatientQuery;
    for (int row : {0, 2, 3}) {
        // Rows are marked through their bookmarks, so the row number has to be turned into one
        // first.
        q.SetSelected(q.BookmarkOf(row), true);
    }
    form->OkButtonClick();
    EXPECT_EQ(form->SelectedPatients, (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(record.PatNum, 4) << "the record describes the row visited last";
}

TEST_F(PatientSelectFormTest, TwoEscapesWithinASecondCancel) {
    struct Case {
        // Times of the presses in milliseconds. They are passed to FormKeyDown as arguments, so no
        // case has to wait.
        std::vector<unsigned> ticks;
        bool closes;
    };
    // The gap must be under 1000 ms: 1000 to 1999 is 999 and closes, 1000 to 2000 is exactly 1000
    // and does not. A press that comes too late uses up the pair instead of opening the next one.
    // So in the last case 2500 fails against 1000, 2600 counts as a first press, and 2700 closes
    // the form 100 ms later.
    const Case cases[] = {
        {{1000}, false},
        {{1000, 1999}, true},
        {{1000, 2000}, false},
        {{1000, 2500, 2600}, false}, // the third press starts a new pair
        {{1000, 2500, 2600, 2700}, true},
    };
    for (const Case& c : cases) {
        auto form = Open();
        for (unsigned tick : c.ticks) {
            form->FormKeyDown(Esc, tick);
        }
        // The number of presses is printed on failure to help tell which case broke.
        EXPECT_EQ(form->GetModalResult() == mrCancel, c.closes) << c.ticks.size();
    }
}

TEST_F(PatientSelectFormTest, DeleteAsksAndRemovesThePatientWithItsTraces) {
    AddRow(1, "ANN", "LEE");
    AddRow(2, "BOB", "ADAMS");
    AddTrace(10, 1);
    auto form = Open();
    // Delete acts on the current row, and ADAMS sorts first, so the test has to move to LEE.
    ASSERT_TRUE(form->PatientQuery->Locate("LNAME", IBO::TIB_Value::Text("LEE")));
    std::string asked;
    // This callback stands in for the question to the user. It keeps the prompt for checking and
    // answers no, after which both patients must still be there.
    form->PatientQuery->ConfirmDelete = [&](const std::string& prompt) {
        asked = prompt;
        return false;
    };
    form->DeleteButtonClick();
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 2);
    EXPECT_EQ(asked, TPatientSelectForm::DeletePrompt);

    form->PatientQuery->ConfirmDelete = [](const std::string&) { return true; };
    form->DeleteButtonClick();
    EXPECT_EQ(QueryInt("select count(*) from PATIENT where PATNUM = 1"), 0);
    // The one trace belonged to LEE, so an empty table shows that the delete reached the dependent
    // rows too.
    EXPECT_EQ(QueryInt("select count(*) from TRACE"), 0);
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 1);
}

// A patient's report requests go with the patient: the question before the
// patient is deleted counts the billed reports still to come (received
// ones and other patients' requests do not count). Yes removes the
// patient's requests only.
TEST_F(PatientSelectFormTest, TheDeleteQuestionCountsTheBilledReportsStillToCome) {
    AddRow(1, "ANN", "LEE");
    AddRow(2, "BOB", "ADAMS");
    AddRow(3, "CAL", "MOORE");
    AddTrace(10, 1);
    AddTrace(11, 1);
    AddTrace(20, 2);
    AddTrace(30, 3);
    // Status 0 is a report still to come and 1 a received one. Through their traces, LEE has two
    // open and one received (R-1, R-2, R-3), ADAMS one received (R-4) and MOORE one open (R-5).
    const struct {
        int trace;
        const char* id;
        int status;
    } requests[] = {{10, "R-1", 0}, {11, "R-2", 0}, {10, "R-3", 1}, {20, "R-4", 1}, {30, "R-5", 0}};
    int number = 0;
    for (const auto& r : requests) {
        Execute("insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, REQUESTID, STATUS) values (" +
                std::to_string(++number) + ", " + std::to_string(r.trace) + ", '" + r.id + "', " +
                std::to_string(r.status) + ")");
    }
    const std::string plain = TPatientSelectForm::DeletePrompt;
    // The open counts are 0, 1 and 2, which covers the plain prompt, the singular wording and the
    // plural wording.
    const struct {
        const char* name;
        std::string asked;
    } cases[] = {
        {"ADAMS", plain},
        {"MOORE", plain + "\n\n1 billed report for this patient has not arrived yet. It will not be received once "
                          "the patient is deleted."},
        {"LEE", plain + "\n\n2 billed reports for this patient have not arrived yet. They will not be received "
                        "once the patient is deleted."},
    };
    // One form serves all the cases, so the count must be worked out for the current patient at
    // each delete and not once on opening.
    auto form = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(form->PatientQuery->Locate("LNAME", IBO::TIB_Value::Text(c.name)));
        std::string asked;
        // Answering no keeps the data unchanged for the next case; the count of 5 after the loop
        // confirms it.
        form->PatientQuery->ConfirmDelete = [&](const std::string& prompt) {
            asked = prompt;
            return false;
        };
        form->DeleteButtonClick();
        EXPECT_EQ(asked, c.asked);
    }
    EXPECT_EQ(QueryInt("select count(*) from REPORT_REQUEST"), 5);

    ASSERT_TRUE(form->PatientQuery->Locate("LNAME", IBO::TIB_Value::Text("LEE")));
    form->PatientQuery->ConfirmDelete = [](const std::string&) { return true; };
    form->DeleteButtonClick();
    EXPECT_EQ(QueryInt("select count(*) from PATIENT where PATNUM = 1"), 0);
    // All three of LEE's requests go, the received R-3 included, which leaves R-4 and R-5 of the
    // other patients.
    EXPECT_EQ(QueryInt("select count(*) from REPORT_REQUEST"), 2);
}

TEST_F(PatientSelectFormTest, LayoutShowAllAndLabelComeBackFromTheRegistry) {
    AddRow(1, "ANN", "LEE", "1960-01-01", "F", "ID1");
    AddRow(2, "CAL", "MOORE", "1950-05-05", "M", "ID2", 1);
    // Writing any value creates the Database key. The form stores ShowAll there if the key exists,
    // and the next test covers the case where it does not.
    patientstest::SetInteger(HKEY_CURRENT_USER, DatabaseKey, "log", 0);
    {
        auto form = Open();
        // The user drags the Patient ID column to the front and widens it.
        QHeaderView* header = form->PatientGrid->horizontalHeader();
        // The two calls count differently: moveSection takes visual positions, resizeSection the
        // logical index. Patient ID starts at 5 in both, and after the move it is at visual
        // position 0 but still logical section 5.
        header->moveSection(5, 0);
        header->resizeSection(5, 210);
        form->ShowAllCheckbox->setChecked(true);
        form->ShowAllCheckboxClick();
        // A right click on any heading renames the user-defined column.
        PatientFormsTest::Driver driver([](TShellForm& shown) {
            auto& text = dynamic_cast<TTextForm&>(shown);
            EXPECT_EQ(text.GetCaption(), "Change Label");
            text.Edit->setText(QStringLiteral("Referred by"));
            text.OKButton->click();
        });
        // The label form is modal, so the driver has to be in place before this call, which
        // returns once the driver has clicked OK. The true stands for the right button.
        form->PatientGridTitleClick(0, true);
        EXPECT_EQ(form->UserColumnLabel, "Referred by");
    }
    // The first form is destroyed by now, so these values come from what it stored and not from
    // its live state.
    EXPECT_EQ(patientstest::GetString(HKEY_CURRENT_USER, PositionsKey, "Col0"), "PATIENTID");
    EXPECT_EQ(patientstest::GetInteger(HKEY_CURRENT_USER, ColumnsKey, "PATIENTID"), 210);
    EXPECT_EQ(patientstest::GetInteger(HKEY_CURRENT_USER, DatabaseKey, "ShowAll"), 1);

    auto again = Open();
    EXPECT_TRUE(again->ShowAllCheckbox->isChecked());
    // The inactive MOORE is listed without a click, so the restored check mark also took effect on
    // the query and not just on the box.
    EXPECT_EQ(Column(*again, "LNAME").size(), 2u);
    IBO::TIB_GridModel& model = again->PatientGrid->Model();
    // The model is asked by logical index, so the saved order is rebuilt in the model's columns:
    // Patient ID is now logical column 0, where it was 5 in the first form.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Patient ID"));
    EXPECT_EQ(again->PatientGrid->horizontalHeader()->sectionSize(0), 210);
    bool labelShown = false;
    for (int c = 0; c < model.columnCount(); ++c) {
        labelShown |=
            model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "Referred by";
    }
    EXPECT_TRUE(labelShown);
}

TEST_F(PatientSelectFormTest, WithoutTheDatabaseKeyShowAllIsNotStored) {
    {
        auto form = Open();
        // The box differs from its default when the form is destroyed, so there is a state to
        // store, yet closing must not create the key for it.
        form->ShowAllCheckbox->setChecked(true);
    }
    EXPECT_FALSE(patientstest::KeyExists(HKEY_CURRENT_USER, DatabaseKey));
}

TEST_F(PatientSelectFormTest, AConnectionFailureIsShownAndTheFormStillOpens) {
    TPatientSelectForm form(nullptr, "", (folder->Path() / "missing.fdb").string(), dbtest::User,
                            dbtest::Password, false, false, nullptr, 1);
    // An assertion that stops the test, because the next line indexes the first box.
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Error");
    EXPECT_EQ(form.PatientGrid->Model().rowCount(), 0);
}

TEST_F(PatientSelectFormTest, AddAndEditGoThroughTheEditFormAndShowTheSavedRow) {
    AddRow(1, "ANN", "LEE");
    auto form = Open();
    {
        PatientFormsTest::Driver driver([](TShellForm& shown) {
            auto& edit = dynamic_cast<TPatientEditForm&>(shown);
            // The same edit form serves both buttons; this caption shows it was opened to add.
            EXPECT_EQ(edit.GetCaption(), "Add a New Patient");
            edit.Edit_fname->setText(QStringLiteral("ZOE"));
            edit.Edit_lname->setText(QStringLiteral("BAKER"));
            edit.Edit_DOB->setText(QStringLiteral("04/05/1980"));
            edit.Edit_gender->setText(QStringLiteral("F"));
            edit.OKButton->click();
        });
        form->NewButtonClick();
    }
    // After the save the list must stand on the new row, though it was not there when the list
    // opened. The edit below depends on this, as it opens the current row without a Locate.
    EXPECT_EQ(form->PatientQuery->FieldByName("LNAME").AsString(), "BAKER");
    {
        PatientFormsTest::Driver driver([](TShellForm& shown) {
            auto& edit = dynamic_cast<TPatientEditForm&>(shown);
            EXPECT_EQ(edit.Edit_fname->text(), QStringLiteral("ZOE"));
            edit.Edit_lname->setText(QStringLiteral("BAKER-SMITH"));
            edit.OKButton->click();
        });
        form->EditButtonClick();
    }
    EXPECT_EQ(form->PatientQuery->FieldByName("LNAME").AsString(), "BAKER-SMITH");
    // The renamed patient appears once, in its sorted place, so the edit changed the row and did
    // not add a second one.
    EXPECT_EQ(Column(*form, "LNAME"), (std::vector<std::string>{"BAKER-SMITH", "LEE"}));
    EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(PatientSelectFormTest, PictureShowsTheRowsAndTheHighlightedCurrentRow) {
    AddRow(1, "ANN", "LEE", "1960-01-01", "F", "ID-77");
    AddRow(2, "BOB", "ADAMS", "1955-07-08", "M", "ID-12");
    AddRow(3, "CARLA", "ZIMMER", "1980-11-30", "F", "");
    AddTrace(10, 1, "T1", "2011-03-07");
    // One analysis hung on LEE's only trace, so both summary counts checked at the end are 1.
    Execute("insert into ANALYSIS (ANALYSISNUM, TRACENUM, ANALYSISTYPE, ANALYSISDATE, "
            "ANALYSISTITLE) values "
            "(1, 10, 'EMG', '2011-03-07', 'S')");
    auto form = Open();
    ASSERT_TRUE(form->PatientQuery->Locate("LNAME", IBO::TIB_Value::Text("LEE")));
    const QImage image = Picture(*form, "patient-selection");
    // The pixel positions below are dialog coordinates, so a picture of another size would make
    // them point at the wrong places.
    ASSERT_EQ(image.width(), 934);
    // The current row (LEE, the second) is drawn in the highlight colour;
    // the first row is not.
    IBO::TIB_Grid& grid = *form->PatientGrid;
    // visualRect answers in viewport coordinates, so the rectangle is shifted by the viewport's
    // place in the dialog to match the picture.
    const QRect second = grid.visualRect(grid.Model().index(1, 0))
                             .translated(grid.viewport()->mapTo(form->GetDialog(), QPoint()));
    const QRect first = grid.visualRect(grid.Model().index(0, 0))
                            .translated(grid.viewport()->mapTo(form->GetDialog(), QPoint()));
    const QColor highlight = grid.palette().color(QPalette::Active, QPalette::Highlight);
    // Compares the summed differences of red, green and blue, which allows for small drawing
    // differences: 20 + 20 + 19 = 59 still counts as near, 60 does not.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <
               60;
    };
    // Samples 3 pixels in from the cell's right edge at mid height, to meet the row's background
    // rather than the letters of a short name.
    EXPECT_TRUE(near(image.pixelColor(second.right() - 3, second.center().y()), highlight));
    EXPECT_FALSE(near(image.pixelColor(first.right() - 3, first.center().y()), highlight));
    // The summary grids show the current patient's counts.
    EXPECT_EQ(form->PatientInfoQuery->FieldByName("TRACECOUNT").AsInteger(), 1);
    EXPECT_EQ(form->AnalysisQuery->FieldByName("EMGACOUNT").AsInteger(), 1);
}

} // namespace

namespace {

// A file that cannot be opened gives an empty text, so a missing log fails the checks on its
// heading instead of raising an error.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(PatientSelectFormTest, TheLogSwitchMakesBothFormsWriteTheirLogs) {
    const std::filesystem::path data = folder->Path() / "data";
    // This must come before FolderPath is asked, so that the logs land in the test's own folder.
    const patientstest::EnvironmentScope dataHome("XDG_DATA_HOME", data.string());
    const std::string folderPath = IBO::TIB_SqlLog::FolderPath();
    // rfind from position 0 is a "starts with" test. It stops the test here if the log folder lies
    // elsewhere, before a form can write to it.
    ASSERT_EQ(folderPath.rfind(data.string() + "/", 0), 0u) << folderPath;
    // The file name is appended without a separator, so FolderPath has to end with one.
    const std::filesystem::path listLog = folderPath + "patsel.txt";
    const std::filesystem::path editLog = folderPath + "patedit.txt";
    AddRow(1, "ANN", "LEE");

    // Switched off: the forms write no log.
    patientstest::SetInteger(HKEY_CURRENT_USER, DatabaseKey, "log", 0);
    {
        auto form = Open();
        // The edit form is opened and cancelled so that its log is tested in the off state as
        // well.
        PatientFormsTest::Driver driver([](TShellForm& shown) {
            dynamic_cast<TPatientEditForm&>(shown).CancelButton->click();
        });
        form->EditButtonClick();
    }
    EXPECT_FALSE(std::filesystem::exists(listLog));
    EXPECT_FALSE(std::filesystem::exists(editLog));

    // Switched on: the list and the edit form it opens each write theirs.
    patientstest::SetInteger(HKEY_CURRENT_USER, DatabaseKey, "log", 1);
    {
        auto form = Open();
        EXPECT_TRUE(form->LogEnabled);
        PatientFormsTest::Driver driver([](TShellForm& shown) {
            auto& edit = dynamic_cast<TPatientEditForm&>(shown);
            EXPECT_TRUE(edit.LogEnabled);
            // A real change makes the edit form run a save, and the new name is distinctive enough
            // to search for in the log afterwards.
            edit.Edit_lname->setText(QStringLiteral("LEE-SMITH"));
            edit.OKButton->click();
        });
        form->EditButtonClick();
    }
    const std::string list = ReadText(listLog);
    EXPECT_EQ(list.rfind("Patient Select", 0), 0u) << list;
    EXPECT_NE(list.find("PATIENT"), std::string::npos) << list;
    const std::string edit = ReadText(editLog);
    EXPECT_EQ(edit.rfind("Patient Edit", 0), 0u) << edit;
    EXPECT_NE(edit.find("PATIENT"), std::string::npos) << edit;
    // The log holds statements, not the values typed.
    EXPECT_EQ(edit.find("LEE-SMITH"), std::string::npos) << edit;
}

TEST_F(PatientSelectFormTest, TypingANameFarDownTheListFindsItWithItsDetails) {
    // 300 names before the one typed, more than the list fetches at once.
    Execute("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 300) DO BEGIN "
            "INSERT INTO PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) VALUES "
            "(:I, '1960-01-01', 'X', 'F', 'A' || (1000 + :I)); I = I + 1; END END");
    AddRow(500, "MIA", "MILLER", "1970-04-05", "F");
    // A name after the one searched for, so MILLER is not simply the last row.
    AddRow(501, "ZOE", "ZANE");
    AddTrace(10, 500, "T1", "2014-05-06");
    PatientRecord record;
    auto form = Open(&record);
    IBO::TIB_Query& q = *form->PatientQuery;
    // Keys arrive one at a time, so the search has to build up "m", "mi", "mil", and lower case
    // must find the upper-case name.
    for (const char c : std::string("mil"))
        form->PatientGrid->SearchKey(c);
    EXPECT_EQ(q.FieldByName("LNAME").AsString(), "MILLER");
    EXPECT_EQ(q.FieldByName("LASTDATE").AsString(), "2014-05-06");
    EXPECT_FALSE(q.AtStart()); // read from the name, not through the 300 before it
    EXPECT_LT(q.FetchedCount(), 300);
    // The summary query must follow the jump too, not just the list.
    EXPECT_EQ(form->PatientInfoQuery->FieldByName("TRACECOUNT").AsInteger(), 1);
    // OK is pressed while the list is still partly read and must return the row found, not one
    // counted from the top.
    form->OkButtonClick();
    EXPECT_EQ(form->SelectedPatients, (std::vector<std::string>{"500"}));
    EXPECT_EQ(record.LastName, "MILLER");
    // The list read back to its top is whole and in order.
    q.FetchAll();
    EXPECT_EQ(q.FetchedCount(), 302);
    // Row numbers start at 0 and A1001 to A1300 fill rows 0 to 299, so MILLER is row 300. Reading
    // in the earlier rows must renumber the current row without moving off it.
    EXPECT_EQ(q.RowNum(), 300);
    EXPECT_EQ(q.Value(0, q.FieldIndex("LNAME")).AsString(), "A1001");
    EXPECT_TRUE(boxes->Boxes().empty());
}

} // namespace
