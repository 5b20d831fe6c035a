// The import confirmation form, and the application's patient commands:
// the patient list command, the enablers, a patient handed over from
// outside (found, confirmed, refused or entered anew) and the import
// question's message.

#include "app/patients/ConfirmImportForm.h"
#include "app/patients/PatientEditForm.h"
#include "app/patients/PatientSelectForm.h"
#include "app/shell/CALYRAApp.h"
#include "tests/app/patients/PatientFormsSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using patientstest::PatientFormsTest;

// Builds an incoming patient without a patient number. The default birth date, 2 January 1970, is
// the same day as the "1970-01-02" given to the table rows below, so a record made without a date
// agrees with those rows on it.
PatientRecord Record(const char* first, const char* last, const char* sex, const char* id,
                     unsigned short year = 1970, unsigned short month = 1, unsigned short day = 2) {
    PatientRecord r;
    r.FirstName = first;
    r.LastName = last;
    r.Sex = sex;
    r.PatientId = id;
    r.SetBirthDate(year, month, day);
    return r;
}

class ConfirmImportFormTest : public PatientFormsTest {};

// The form holds pointers to both records. The three parts of this test share one incoming record,
// so Insert has to come last: it is the answer that changes the record, and the two parts before
// it expect JON unchanged.
TEST_F(ConfirmImportFormTest, InsertWritesTheEditsBackAndCopyOrSkipDoNot) {
    setenv("LC_ALL", "C", 1);
    PatientRecord incoming = Record("JON", "SMITH", "M", "X1", 1971, 2, 3);
    PatientRecord existing = Record("JOHN", "SMITH", "M", "X1", 1971, 2, 3);
    {
        TConfirmImportForm form(nullptr, "The patient IDs don't match.", &incoming, &existing);
        EXPECT_EQ(form.GetCaption(), "Confirm Patient Copy");
        EXPECT_EQ(form.DLName->text(), QStringLiteral("SMITH"));
        EXPECT_TRUE(form.DLName->isReadOnly());
        EXPECT_FALSE(form.DDOB->isEnabled());
        form.SFName->setText(QStringLiteral("CHANGED"));
        form.CopyButtonClick();
        EXPECT_EQ(form.GetModalResult(), IDYES);
        // SFName was edited before the click, so JON here shows that Copy drops the edit instead
        // of writing it into the incoming record.
        EXPECT_EQ(incoming.FirstName, "JON");
    }
    {
        TConfirmImportForm form(nullptr, "m", &incoming, &existing);
        form.SFName->setText(QStringLiteral("CHANGED"));
        form.SkipButtonClick();
        EXPECT_EQ(form.GetModalResult(), IDCANCEL);
        EXPECT_EQ(incoming.FirstName, "JON");
    }
    TConfirmImportForm form(nullptr, "m", &incoming, &existing);
    form.SLName->setText(QStringLiteral("SMYTHE"));
    form.SDOB->setDate(QDate(1972, 4, 5));
    // The picture is taken after the edits and before Insert closes the form with its result. Its
    // width is compared exactly, so a change of the form's layout width shows up here.
    const QImage image = patientstest::Picture(form, "confirm-import");
    EXPECT_EQ(image.width(), 434);
    form.AddButtonClick();
    EXPECT_EQ(form.GetModalResult(), IDRETRY);
    EXPECT_EQ(incoming.LastName, "SMYTHE");
    // The date box held 1972, 4, 5 (5 April), and the record stores it as text with the month
    // first: 04/05/1972.
    EXPECT_EQ(incoming.DOB, "04/05/1972");
}

TEST_F(ConfirmImportFormTest, TheNameBoxesTakeLettersOnly) {
    PatientRecord incoming = Record("A", "B", "M", "");
    PatientRecord existing = incoming;
    TConfirmImportForm form(nullptr, "m", &incoming, &existing);
    // The box starts with the record's last name, B, which would otherwise stand in front of the
    // typed letters.
    form.SLName->clear();
    for (char c : std::string("o'neil-x")) {
        // The key code is 0, so the box can judge the press by its text alone. Typing o'neil-x
        // gives ONEILX: the apostrophe and the hyphen are dropped and the letters are upper-cased.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(form.SLName, &press);
    }
    EXPECT_EQ(form.SLName->text(), QStringLiteral("ONEILX"));
}

class PatientCommandsTest : public PatientFormsTest {
protected:
    // The base set-up runs first because it provides the path used here. The application's
    // Database is not set, so each test decides when a database is open.
    void SetUp() override {
        PatientFormsTest::SetUp();
        app = std::make_unique<CALYRAApp>(calyra::TProgramArguments{{"calyra"}, SW_SHOWNORMAL});
        app->DatabasePath = path.string();
        app->DatabaseUser = dbtest::User;
        app->DatabasePassword = dbtest::Password;
        app->DatabaseServer.clear();
        app->DatabaseType = 2;
    }
    // The borrowed pointer is detached first, then the application goes, and the base fixture,
    // which owns the database, is torn down last.
    void TearDown() override {
        app->Database = nullptr; // the fixture's object
        app.reset();
        PatientFormsTest::TearDown();
    }
    // Asks the application about a command the way a menu would. Both the routing and the enabler
    // must say yes, so an id that nobody answers counts as greyed too.
    bool Enabled(UINT id) {
        OWL::TCommandEnabler enabler(id);
        return app->RouteCommandEnable(enabler) && enabler.GetEnabled();
    }
    std::unique_ptr<CALYRAApp> app;
};

// The state is built up in steps: 141 needs a database, while 142 stays grey until a patient is
// selected as well.
TEST_F(PatientCommandsTest, PatientCommandsAreGreyedWithoutDatabaseOrPatient) {
    EXPECT_FALSE(Enabled(141));
    EXPECT_FALSE(Enabled(142));
    app->Database = database.get();
    EXPECT_TRUE(Enabled(141));
    EXPECT_FALSE(Enabled(142));
    app->PatientSelected = true;
    EXPECT_TRUE(Enabled(142));
}

TEST_F(PatientCommandsTest, ThePatientListMakesTheChosenPatientCurrent) {
    AddRow(1, "ANN", "LEE");
    AddRow(2, "BOB", "ADAMS");
    app->Database = database.get();
    // The list is answered from inside CmPatientList, so the driver has to exist before the
    // command runs. By last name ADAMS would come first, so getting LEE, number 1, proves that the
    // new order was in force when the row was chosen.
    PatientFormsTest::Driver driver([](TShellForm& shown) {
        auto& list = dynamic_cast<TPatientSelectForm&>(shown);
        list.PatientQuery->SetOrderingItemNo(2); // by first name: ANN first
        list.PatientQuery->First();
        list.PatientGridCellDblClick();
    });
    app->CmPatientList();
    EXPECT_EQ(app->CurrentPatient.LastName, "LEE");
    EXPECT_EQ(app->CurrentPatient.PatNum, 1);
    EXPECT_TRUE(app->PatientSelected);
    EXPECT_EQ(app->PatientSortOrder, 2);
}

TEST_F(PatientCommandsTest, AnExternalPatientWithACutShortIdGetsTheLongerOne) {
    AddRow(4, "JOHN", "SMITH", "1970-01-02", "M", "12345678");
    app->Database = database.get();
    // The stored id 12345678 is the first eight characters of 1234567890, and name, sex and birth
    // date agree. The patient is therefore taken as the same person, and the row itself gets the
    // full id.
    app->SelectExternalPatient(Record("JOHN", "SMITH", "M", "1234567890"));
    EXPECT_EQ(app->CurrentPatient.PatNum, 4);
    EXPECT_EQ(QueryText("select PATIENTID from PATIENT where PATNUM = 4"), "1234567890");
}

TEST_F(PatientCommandsTest, AnIdOfAPatientWithAnotherNameSelectsNobody) {
    AddRow(4, "JOHN", "SMITH", "1970-01-02", "M", "ID9");
    // MARY JONES has a row of her own that agrees in name, sex and birth date. It is still not
    // chosen, because the id she arrives with belongs to JOHN SMITH.
    AddRow(5, "MARY", "JONES", "1970-01-02", "F", "");
    app->Database = database.get();
    app->SelectExternalPatient(Record("MARY", "JONES", "F", "ID9"));
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Duplicate Patient");
    EXPECT_EQ(boxes->Boxes()[0].text,
              "There is already a patient (JOHN SMITH) with the Patient Id 'ID9'.");
    EXPECT_FALSE(app->PatientSelected);
}

TEST_F(PatientCommandsTest, AnUnknownPatientIsEnteredThroughThePrefilledForm) {
    app->Database = database.get();
    setenv("LC_ALL", "C", 1);
    PatientFormsTest::Driver driver([](TShellForm& shown) {
        auto& edit = dynamic_cast<TPatientEditForm&>(shown);
        EXPECT_EQ(edit.Edit_lname->text(), QStringLiteral("NEWMAN"));
        // The test types nothing: OK accepts the form as it was filled from the record, and the id
        // N-1 found in the table afterwards came along with it.
        edit.OKButton->click();
    });
    app->SelectExternalPatient(Record("ALMA", "NEWMAN", "F", "N-1", 1988, 3, 4));
    EXPECT_EQ(app->CurrentPatient.LastName, "NEWMAN");
    EXPECT_TRUE(app->PatientSelected);
    EXPECT_EQ(QueryText("select PATIENTID from PATIENT where LNAME = 'NEWMAN'"), "N-1");
}

TEST_F(PatientCommandsTest, TheImportQuestionSaysWhyThePatientsWerePaired) {
    struct Case {
        PatientRecord incoming, existing;
        const char* message;
    };
    // The four pairs differ in one respect each: two filled ids that differ, one id under two
    // first names, no ids with everything else equal, and no ids with different last names.
    const Case cases[] = {
        {Record("A", "B", "M", "1"), Record("A", "B", "M", "2"), "The patient IDs don't match."},
        {Record("A", "B", "M", "1"), Record("C", "B", "M", "1"),
         "The new patient's ID has already been assigned to the patient below."},
        {Record("A", "B", "M", ""), Record("A", "B", "M", ""),
         "The new patient matches an existing patient."},
        {Record("A", "B", "M", ""), Record("A", "C", "M", ""), "Patient information mis-match."},
    };
    // Each case is copied because the table is const, while the form is given records it can write
    // to.
    for (Case c : cases) {
        std::string shownMessage;
        PatientFormsTest::Driver driver([&](TShellForm& shown) {
            auto& form = dynamic_cast<TConfirmImportForm&>(shown);
            shownMessage = form.Message->text().toStdString();
            form.SkipButtonClick();
        });
        EXPECT_EQ(app->ConfirmPatientImport(c.incoming, c.existing), IDCANCEL);
        EXPECT_EQ(shownMessage, c.message);
    }
}

} // namespace
