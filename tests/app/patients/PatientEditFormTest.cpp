// The patient edit form against a real database: adding and editing, the
// field checks, the duplicate warnings (with values bound, so names with
// apostrophes and SQL words are only names), control characters, awkward
// input stored exactly or cut at the column, keystrokes, month names,
// and its picture.

#include "app/patients/PatientEditForm.h"
#include "database/FileCompression.h"
#include "tests/app/patients/PatientFormsSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

using patientstest::PatientFormsTest;

// Opens forms on the database of the base fixture, so that what a form saves can be read back
// through a separate path, by query or through the database object.
class PatientEditFormTest : public PatientFormsTest {
protected:
    // The last argument of setenv replaces a value already there, so the dates expected below do
    // not depend on the locale of the machine.
    void SetUp() override {
        PatientFormsTest::SetUp();
        setenv("LC_ALL", "C", 1); // dates month/day/year
    }
    // An empty number opens the form for a new patient, any other loads that patient. The focus
    // handler is called by hand because the form is not run modally here; the modal test further
    // down goes without it.
    std::unique_ptr<TPatientEditForm> Form(const std::string& number = "") {
        auto form = std::make_unique<TPatientEditForm>(
            nullptr, number, "", path.string(), dbtest::User, dbtest::Password, false, false);
        form->PatientDataSourceGainFocus();
        return form;
    }
    // Sets the boxes directly, so neither the key filters nor the exit handler of the date box
    // run. That lets a test put in text that could not be typed. The ID box is always written:
    // leaving the argument out empties it.
    static void Fill(TPatientEditForm& form, const char* first, const char* last, const char* dob,
                     const char* gender, const char* id = "") {
        form.Edit_fname->setText(QString::fromUtf8(first));
        form.Edit_lname->setText(QString::fromUtf8(last));
        form.Edit_DOB->setText(QString::fromUtf8(dob));
        form.Edit_gender->setText(QString::fromUtf8(gender));
        form.Edit_id->setText(QString::fromUtf8(id));
    }
    std::string Prompt(TPatientEditForm& form) { return form.PromptText->text().toStdString(); }
};

TEST_F(PatientEditFormTest, AddsAPatientWithItsGeneratorNumber) {
    auto form = Form();
    EXPECT_EQ(form->GetCaption(), "Add a New Patient");
    EXPECT_TRUE(form->AddMode);
    // The number exists before anything is saved. The test stops here if it is empty, since the
    // queries below are built from it.
    ASSERT_FALSE(form->SavedPatientNumber.empty());
    // The sixteen characters are the fixed words with the blank after them; what follows is not
    // compared.
    EXPECT_EQ(form->Edit_Notes->toPlainText().left(16), QStringLiteral("Patient entered "));
    Fill(*form, "JOHN", "SMITH", "02/03/1971", "M", "A-1");
    form->Edit_init->setText(QStringLiteral("Q"));
    form->Edit_userdefined->setText(QStringLiteral("Dr. Who"));
    form->InactiveCheckbox->setChecked(true);
    form->OKButtonClick();
    EXPECT_EQ(form->GetModalResult(), mrOk);
    const std::string where = " from PATIENT where PATNUM = " + form->SavedPatientNumber;
    // In SQL a null anywhere in a concatenation makes the whole result null, so this match also
    // shows that all three columns were filled.
    EXPECT_EQ(QueryText("select FNAME || ' ' || INITIAL || ' ' || LNAME" + where), "JOHN Q SMITH");
    // The cast gives year-month-day whatever order the form uses, so 02/03 coming back as 02-03
    // after the year proves that the month was read first.
    EXPECT_EQ(QueryText("select cast(BIRTHDATE as varchar(10))" + where), "1971-02-03");
    EXPECT_EQ(QueryText("select PATIENTID" + where), "A-1");
    EXPECT_EQ(QueryText("select PATUSERDEFINED" + where), "Dr. Who");
    EXPECT_EQ(QueryInt("select PATINACTIVE" + where), 1);
    EXPECT_EQ(QueryBlob("select PATNOTES" + where).substr(0, 16), "Patient entered ");
    EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(PatientEditFormTest, FieldChecksStopTheSaveWithTheirMessage) {
    // An empty message marks a row that has to pass the check.
    struct Case {
        const char *first, *last, *dob, *gender;
        const char* message;
    };
    // A refused row has one thing wrong, so the message can be tied to it. 1971 is no leap year,
    // which rules out 29 February. 12/31/1899 and 01/01/1900 stand on either side of the earliest
    // date allowed.
    const Case cases[] = {
        {"", "SMITH", "02/03/1971", "M", "Enter patient's first name"},
        {"JOHN", "", "02/03/1971", "M", "Enter patient's last name"},
        {"JOHN", "SMITH", "", "M", "Enter a valid date"},
        {"JOHN", "SMITH", "02/30/1971", "M", "Enter a valid date"},
        {"JOHN", "SMITH", "02/29/1971", "M", "Enter a valid date"},
        {"JOHN", "SMITH", "13/01/1971", "M", "Enter a valid date"},
        {"JOHN", "SMITH", "12/31/1899", "M", "Enter a valid date"},
        {"JOHN", "SMITH", "01/01/2099", "M", "Enter a valid date"}, // not born yet
        {"JOHN", "SMITH", "02/03/1971", "", "Enter patient's gender (M or F)"},
        {"JO\nHN", "SMITH", "02/03/1971", "M", TPatientEditForm::ControlCharacterMessage},
        {"JOHN", "SM\tITH", "02/03/1971", "M", TPatientEditForm::ControlCharacterMessage},
        {"JOHN", "SMITH", "01/01/1900", "M", ""},
    };
    for (const Case& c : cases) {
        auto form = Form();
        Fill(*form, c.first, c.last, c.dob, c.gender);
        // The count runs on through the whole program, so only the difference across the call says
        // anything.
        const unsigned beeps = win::MessageBeepCount();
        EXPECT_EQ(form->CheckPatientFields(), std::string(c.message).empty()) << c.dob;
        EXPECT_EQ(Prompt(*form), c.message);
        EXPECT_EQ(win::MessageBeepCount() - beeps, std::string(c.message).empty() ? 0u : 1u);
    }
    // The check by itself writes nothing, not even for the row that passes.
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 0);
}

// Today is the latest birth date: tomorrow is refused as 1899 is.
TEST_F(PatientEditFormTest, ABirthDateAfterTodayIsRefused) {
    for (const int daysAhead : {0, 1}) {
        // Tomorrow is reached by adding 86400 seconds and then turned into a local date, because
        // the limit is today by the user's own clock.
        const std::time_t when = std::time(nullptr) + daysAhead * 24 * 60 * 60;
        std::tm local{};
        localtime_r(&when, &local);
        // Larger than the ten characters of a date, because %02d sets a least width and not a
        // greatest one.
        char dob[48];
        // tm_mon counts from 0 and tm_year from 1900, so January 1985 is held as 0 and 85 and
        // printed as 01 and 1985.
        std::snprintf(dob, sizeof dob, "%02d/%02d/%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
        auto form = Form();
        Fill(*form, "JOHN", "SMITH", dob, "M");
        EXPECT_EQ(form->CheckPatientFields(), daysAhead == 0) << dob;
        EXPECT_EQ(Prompt(*form), daysAhead == 0 ? "" : "Enter a valid date") << dob;
    }
}

TEST_F(PatientEditFormTest, NotesTheRowCannotHoldAreRefusedAndTheRestKeptExactly) {
    // Characters without a byte in code page 1252 would come back as '?':
    // the form refuses them with its message and writes nothing.
    for (QString notes : {QString::fromUtf8("Zo\u00EB \u00C6r\u00F8 \u03A9\u03BC\u03AD\u03B3\u03B1"),
                          QString::fromUtf8("\u65E5\u672C \u2713"), QString::fromUtf8("\U0001F600")}) {
        auto form = Form();
        Fill(*form, "ZOE", "BERG", "02/03/1971", "F");
        // The other fields are valid, so the refusal can come only from the notes.
        form->Edit_Notes->setPlainText(notes);
        const unsigned beeps = win::MessageBeepCount();
        form->OKButtonClick();
        EXPECT_NE(form->GetModalResult(), mrOk);
        EXPECT_EQ(Prompt(*form), TPatientEditForm::OutsideCp1252Message);
        EXPECT_EQ(win::MessageBeepCount() - beeps, 1u);
        EXPECT_EQ(form->Edit_Notes->toPlainText(), notes) << "kept for the user to mend";
    }
    // Checked once after the loop: none of the three refused forms has left a row behind.
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 0);

    // Accents, the euro sign and micro sign are stored and read back as typed.
    auto form = Form();
    Fill(*form, "ZOE", "BERG", "02/03/1971", "F");
    form->Edit_Notes->setPlainText(QString::fromUtf8("Zo\u00EB \u00C6r\u00F8 \u20AC5 \u00B5V"));
    form->OKButtonClick();
    ASSERT_EQ(form->GetModalResult(), mrOk);
    // The blob comes back as code page 1252 bytes: the euro sign is 0x80 and the micro sign 0xB5.
    // The literal is split before the 5 because a hex escape takes in all the hex digits that
    // follow it, and "\x805" would be read as one character.
    EXPECT_EQ(QueryBlob("select PATNOTES from PATIENT where PATNUM = " + form->SavedPatientNumber),
              "Zo\xEB \xC6r\xF8 \x80" "5 \xB5V");
}

TEST_F(PatientEditFormTest, AFirstNameWithALineBreakCannotForgeAPatientListLine) {
    auto form = Form();
    // Pasted text passes no key filter.
    Fill(*form, "ANN\r\n99\tPatID: FORGED", "LEE", "02/03/1971", "F");
    // The list ends a patient's line with a line break and parts its columns with tabs, so a name
    // holding both could pass for another patient's line. The save has to stop it.
    form->OKButtonClick();
    EXPECT_NE(form->GetModalResult(), mrOk);
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 0);

    // A row written by something else still gives one line per patient.
    Execute("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) values "
            "(5, '1970-01-01', 'ANN' || ASCII_CHAR(13) || ASCII_CHAR(10) || '99' || ASCII_CHAR(9) "
            "|| 'PatID: FORGED', 'F', 'LEE')");
    // The form cannot vouch for rows it did not write, so the list has to deal with control
    // characters itself when it is read.
    const std::string list = database->GetPatientList(0);
    // The one line break left is the end of the patient's line; the one inside the name is gone.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1) << list;
    EXPECT_EQ(list.find("\r\n99"), std::string::npos);
    // Six tabs part the columns. A seventh would be the one from inside the name.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\t'), 6) << list;
}

TEST_F(PatientEditFormTest, AwkwardTextIsStoredExactlyOrCutAtTheColumn) {
    struct Case {
        std::string first; // UTF-8 as the box holds it
        std::string storedCp1252;
    };
    // Far longer than the first-name column, which keeps 80 characters of it.
    const std::string longName(2000, 'A');
    // The box takes UTF-8 and the row holds code page 1252, so the two bytes C3 A9 come back as
    // the single byte E9. Quotes and SQL words have to come back unchanged.
    const Case cases[] = {
        {"O'NEIL", "O'NEIL"},
        {"A;B'); DROP TABLE PATIENT;--", "A;B'); DROP TABLE PATIENT;--"},
        {"SELECT * FROM", "SELECT * FROM"},
        {"\"QUOTED\"", "\"QUOTED\""},
        {"J\xC3\xA9R\xC3\xB4ME", "J\xE9R\xF4ME"},
        {longName, std::string(80, 'A')},
    };
    // Gives the patients the last names LAST0, LAST1 and so on. They share a birth date, and the
    // differing names keep the duplicate question away.
    int n = 0;
    for (const Case& c : cases) {
        auto form = Form();
        Fill(*form, c.first.c_str(), ("LAST" + std::to_string(n++)).c_str(), "02/03/1971", "F");
        // 2000 letters and the five characters after them make the 2005 expected below, so the
        // notes are not cut as the name is.
        form->Edit_Notes->setPlainText(QString::fromStdString(std::string(2000, 'n') + "'; --"));
        form->OKButtonClick();
        ASSERT_EQ(form->GetModalResult(), mrOk) << c.first;
        // The record found belongs to the caller, and the unique_ptr frees it at the end of the
        // turn.
        std::unique_ptr<PatientRecord> stored(
            database->FindPatientByNumber(form->SavedPatientNumber.c_str()));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->FirstName, c.storedCp1252);
        EXPECT_EQ(stored->Notes.size(), 2005u);
    }
    EXPECT_TRUE(boxes->Boxes().empty());
    // Six cases give six rows: the table is still there after the DROP TABLE text, and no save was
    // lost.
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 6);
}

TEST_F(PatientEditFormTest, ADuplicateIsAskedAboutOnceAndAnApostropheIsOnlyAName) {
    // Two rows match the new patient, yet one question is expected and not one per match.
    AddRow(1, "MARY", "O'NEIL", "1971-02-03", "F");
    AddRow(2, "MARY", "O'NEIL", "1971-02-03", "F");
    for (int answer : {IDNO, IDYES}) {
        boxes->Clear();
        // The answer has to be waiting before OK is clicked, because the question is asked during
        // the click.
        boxes->QueueAnswer(answer);
        auto form = Form();
        Fill(*form, "MARY", "O'NEIL", "02/03/1971", "F");
        form->OKButtonClick();
        ASSERT_EQ(boxes->Boxes().size(), 1u) << boxes->Boxes().back().text;
        EXPECT_EQ(boxes->Boxes()[0].caption, "Duplicate Patient Warning");
        EXPECT_EQ(boxes->Boxes()[0].text, TPatientEditForm::DuplicatePatientQuestion);
        // Yes saves and No does not, so after both turns the table holds the two first rows and
        // one more.
        EXPECT_EQ(form->GetModalResult() == mrOk, answer == IDYES);
    }
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 3);
}

TEST_F(PatientEditFormTest, APatientIdOfAnotherPatientIsRefusedAndItsOwnAccepted) {
    AddRow(1, "ANN", "LEE", "1960-01-01", "F", "ID'7");
    {
        auto form = Form();
        // Name and date differ from those of patient 1, so the ID is the only thing that clashes.
        Fill(*form, "BOB", "ADAMS", "02/03/1971", "M", "ID'7");
        form->OKButtonClick();
        ASSERT_EQ(boxes->Boxes().size(), 1u);
        EXPECT_EQ(boxes->Boxes()[0].caption, "Duplicate Patient ID");
        EXPECT_EQ(boxes->Boxes()[0].text, "The Patient ID ID'7 has already been used.");
        EXPECT_NE(form->GetModalResult(), mrOk);
    }
    // Empties the record of boxes, so that the check at the end speaks for the second form alone.
    boxes->Clear();
    // Changing only the notes of the patient who has the ID: no question.
    auto own = Form("1");
    EXPECT_EQ(own->GetCaption(), "Edit Patient");
    EXPECT_EQ(own->Edit_id->text(), QStringLiteral("ID'7"));
    own->Edit_Notes->setPlainText(QStringLiteral("new notes"));
    own->OKButtonClick();
    EXPECT_EQ(own->GetModalResult(), mrOk);
    // An edit keeps the patient's number and changes the row in place, so the count below stays at
    // 1.
    EXPECT_EQ(own->SavedPatientNumber, "1");
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_EQ(QueryBlob("select PATNOTES from PATIENT where PATNUM = 1"), "new notes");
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 1);
}

// Run modally as the user meets it: the form steps aside for the warning
// and comes back still open with everything typed, so that the ID can be
// changed or the patient added after all; only the second OK saves.
TEST_F(PatientEditFormTest, AfterADuplicateWarningTheFormStaysOpenWithWhatWasTyped) {
    // Patient 1 clashes with the first case by ID, patient 2 with the second case by name and
    // birth date.
    AddRow(1, "ANN", "LEE", "1960-01-01", "F", "A-7");
    AddRow(2, "MARY", "O'NEIL", "1971-02-03", "F");
    struct Case {
        const char* first;
        const char* last;
        const char* id;
        const char* caption;             // of the warning after the first OK
        std::vector<int> answers;        // to every box, in order
        const char* secondId;            // typed before the second OK
        std::vector<std::string> asked;  // every box's caption
    };
    // In the first case the new ID B-1 removes the clash, so the second OK asks nothing. In the
    // second case nothing is changed, so the same question comes again and its Yes lets the
    // patient in.
    const Case cases[] = {
        {"BOB", "ADAMS", "A-7", "Duplicate Patient ID", {IDOK}, "B-1", {"Duplicate Patient ID"}},
        {"MARY", "O'NEIL", "C-3", "Duplicate Patient Warning", {IDNO, IDYES}, "C-3",
         {"Duplicate Patient Warning", "Duplicate Patient Warning"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TPatientEditForm form(nullptr, "", "", path.string(), dbtest::User, dbtest::Password, false,
                              false);
        // The boxes as the user sees them, joined.
        const auto typed = [&form] {
            // One string for all the boxes makes a single comparison cover them, and a failure
            // shows which one was lost.
            return QStringList{form.Edit_fname->text(),
                               form.Edit_init->text(),
                               form.Edit_lname->text(),
                               form.Edit_DOB->text(),
                               form.Edit_gender->text(),
                               form.Edit_id->text(),
                               form.Edit_userdefined->text(),
                               form.InactiveCheckbox->isChecked() ? QStringLiteral("inactive")
                                                                  : QStringLiteral("active"),
                               form.Edit_Notes->toPlainText()}
                .join(QStringLiteral("|"))
                .toStdString();
        };
        const std::string expected = std::string(c.first) + "|Q|" + c.last + "|02/03/1971|F|" +
                                     c.id + "|Dr. Who|inactive|typed notes";
        std::vector<std::string> asked;
        std::vector<bool> formShownWhileAsked;
        std::size_t next = 0;
        // The recorder goes before the test sets its own handler, and a new one is made only after
        // the earlier handler is back. Keep that order, or the two would replace each other.
        boxes.reset();
        // A handler of its own is needed to see whether the form is visible at the moment of the
        // question. It refers to locals of this turn, so it has to be taken out before they go.
        const win::MessageBoxHandler previous = win::SetMessageBoxHandler(
            [&](HWND, const std::string&, const std::string& caption, UINT type) {
                asked.push_back(caption);
                formShownWhileAsked.push_back(form.GetDialog()->isVisible());
                // A box beyond the planned answers gets the default one. The form can then go on,
                // and the extra caption makes the comparison of asked fail.
                return next < c.answers.size() ? c.answers[next++]
                                               : win::DefaultMessageBoxAnswer(type);
            });
        // Counted afresh on each turn, since the patient saved by the first case is still there in
        // the second.
        const int64_t rowsBefore = QueryInt("select count(*) from PATIENT");
        bool openAfterWarning = false;
        std::string typedAfterWarning;
        // Stays at -1 if the second timer never fires, which no real count could be mistaken for.
        int64_t rowsAfterWarning = -1;
        QTimer first;
        QTimer second;
        QTimer watchdog; // a form that never ends fails the test instead of hanging it
        // Single shots: a timer that repeated would fill in the form or click OK again.
        for (QTimer* timer : {&first, &second, &watchdog}) {
            timer->setSingleShot(true);
        }
        QObject::connect(&first, &QTimer::timeout, [&] {
            Fill(form, c.first, c.last, "02/03/1971", "F", c.id);
            form.Edit_init->setText(QStringLiteral("Q"));
            form.Edit_userdefined->setText(QStringLiteral("Dr. Who"));
            form.InactiveCheckbox->setChecked(true);
            form.Edit_Notes->setPlainText(QStringLiteral("typed notes"));
            // The click returns only when the OK handler is done, warning and answer included. The
            // second step is therefore started after the warning, never during it.
            form.OKButton->click();
            second.start(20);
        });
        // Runs only while the form's modal loop still runs.
        QObject::connect(&second, &QTimer::timeout, [&] {
            // Everything is noted before the ID is changed and OK clicked again, as that click may
            // save and end the form.
            openAfterWarning = form.GetDialog()->isVisible();
            typedAfterWarning = typed();
            rowsAfterWarning = QueryInt("select count(*) from PATIENT");
            form.Edit_id->setText(QString::fromUtf8(c.secondId));
            form.OKButton->click();
        });
        // Rejecting the dialog ends the modal loop, so ShowModal returns something other than mrOk
        // and the check below fails.
        QObject::connect(&watchdog, &QTimer::timeout, [&] { form.GetDialog()->reject(); });
        // A delay of 0 means as soon as an event loop runs, and that is the loop inside ShowModal.
        // The boxes are thus filled while the form is up.
        first.start(0);
        watchdog.start(20000);
        const int result = form.ShowModal();
        // Both timers may still be waiting if the form ended early; stopped here, they cannot act
        // on it afterwards.
        second.stop();
        watchdog.stop();
        win::SetMessageBoxHandler(previous);
        boxes = std::make_unique<win::MessageBoxRecorder>();

        EXPECT_EQ(asked, c.asked);
        // One false for each question expected: the form was hidden each time. A differing number
        // of questions fails here as well.
        EXPECT_EQ(formShownWhileAsked, std::vector<bool>(c.asked.size(), false))
            << "the form steps aside for the question";
        EXPECT_TRUE(openAfterWarning) << "the form ended with the warning";
        EXPECT_EQ(typedAfterWarning, expected);
        EXPECT_EQ(rowsAfterWarning, rowsBefore) << "nothing is saved by the refused OK";
        ASSERT_EQ(result, mrOk);
        // One row more than before the turn, although OK was clicked twice.
        ASSERT_EQ(QueryInt("select count(*) from PATIENT"), rowsBefore + 1);
        const std::string where = " from PATIENT where PATNUM = " + form.SavedPatientNumber;
        EXPECT_EQ(QueryText("select FNAME || '|' || INITIAL || '|' || LNAME || '|' || "
                            "cast(BIRTHDATE as varchar(10)) || '|' || GENDER || '|' || "
                            "PATIENTID || '|' || PATUSERDEFINED || '|' || PATINACTIVE" +
                            where),
                  std::string(c.first) + "|Q|" + c.last + "|1971-02-03|F|" + c.secondId +
                      "|Dr. Who|1");
        EXPECT_EQ(QueryBlob("select PATNOTES" + where), "typed notes");
    }
    // The patients that were there before are untouched.
    EXPECT_EQ(QueryText("select PATIENTID from PATIENT where PATNUM = 1"), "A-7");
    EXPECT_EQ(QueryText("select FNAME || ' ' || LNAME from PATIENT where PATNUM = 2"),
              "MARY O'NEIL");
}

TEST_F(PatientEditFormTest, KeystrokesAreFilteredAndMonthNamesConverted) {
    auto form = Form();
    // Sends one key press for each character straight to the box, carrying only its text and no
    // key code. Unlike setText this goes through the key filter, and the event is handled before
    // sendEvent returns.
    auto type = [&](QLineEdit* box, const char* keys) {
        for (const char* k = keys; *k; ++k) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*k)));
            QApplication::sendEvent(box, &press);
        }
    };
    const unsigned beeps = win::MessageBeepCount();
    // Letters become capitals and the hyphen stays, while the blank and the 2 are dropped with a
    // beep each.
    type(form->Edit_fname, "mary-ann 2");
    EXPECT_EQ(form->Edit_fname->text(), QStringLiteral("MARY-ANN"));
    EXPECT_EQ(win::MessageBeepCount() - beeps, 2u) << "the blank and the digit";
    type(form->Edit_gender, "xf");
    EXPECT_EQ(form->Edit_gender->text(), QStringLiteral("F"));
    // The ID takes digits and the semicolon but no blank.
    type(form->Edit_id, "ab 12;");
    EXPECT_EQ(form->Edit_id->text(), QStringLiteral("AB12;"));

    // A month name is written again in the user's order (month/day/year
    // here), so the date box reads back the date that was typed.
    form->Edit_DOB->setText(QStringLiteral("3 february 1971"));
    // No focus moves in this test, so the exit handler is called by hand after the text is set.
    form->Edit_DOBExit();
    EXPECT_EQ(form->Edit_DOB->text(), QStringLiteral("02/03/1971"));
    EXPECT_TRUE(form->IsBirthDateValid());
    form->Edit_DOB->setText(QStringLiteral("12-JAN-1960"));
    form->Edit_DOBExit();
    EXPECT_EQ(form->Edit_DOB->text(), QStringLiteral("01/12/1960"));
    // What could be read two ways stays as typed, with a word and a beep.
    const unsigned before = win::MessageBeepCount();
    // 12 could be the day and 10 the year, or the other way round. With the month first in the
    // user's order, a month name in the middle does not settle it.
    form->Edit_DOB->setText(QStringLiteral("12-JAN-10"));
    form->Edit_DOBExit();
    EXPECT_EQ(form->Edit_DOB->text(), QStringLiteral("12-JAN-10"));
    EXPECT_EQ(Prompt(*form), "Enter the year with four digits: the day and the year of this "
                             "date can be read either way.");
    EXPECT_EQ(win::MessageBeepCount() - before, 1u);
    // The date left as typed does not count as a birth date either, so it cannot slip through to a
    // save.
    EXPECT_FALSE(form->IsBirthDateValid());
    // No month name here, so nothing is converted, but leaving the box still reports the
    // impossible date. This message ends in a full stop; the one from the check on saving does
    // not.
    form->Edit_DOB->setText(QStringLiteral("99/99/1971"));
    form->Edit_DOBExit();
    EXPECT_EQ(Prompt(*form), "Enter a valid date.");
}

TEST_F(PatientEditFormTest, EscapeAndCancelWriteNothing) {
    auto form = Form();
    // These values would pass the checks, so the empty table at the end is owed to Escape and not
    // to a refused field.
    Fill(*form, "JOHN", "SMITH", "02/03/1971", "M");
    // 0x1B is the code of the Escape key.
    form->FormKeyDown(0x1B);
    EXPECT_EQ(form->GetModalResult(), mrCancel);
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 0);
}

TEST_F(PatientEditFormTest, ARecordPrefillsTheNewRow) {
    PatientRecord record;
    record.FirstName = "EVA";
    record.LastName = "NORD";
    record.Sex = "F";
    record.SetBirthDate(1985, 6, 7);
    record.PatientId = "TS-9";
    record.Notes = "from the partner program";
    // The form is given a pointer to the record. Declared first, the record is destroyed after the
    // form, so the pointer stays good throughout.
    TPatientEditForm form(nullptr, &record, "", path.string(), dbtest::User, dbtest::Password,
                          false, false);
    // As in Form, the handler is called by hand before the boxes are read.
    form.PatientDataSourceGainFocus();
    EXPECT_EQ(form.Edit_DOB->text(), QStringLiteral("06/07/1985"));
    EXPECT_EQ(form.Edit_Notes->toPlainText(), QStringLiteral("from the partner program"));
    form.OKButtonClick();
    // Nothing was typed, so the prefilled values alone have to pass the checks on saving.
    ASSERT_EQ(form.GetModalResult(), mrOk);
    std::unique_ptr<PatientRecord> stored(
        database->FindPatientByNumber(form.SavedPatientNumber.c_str()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->PatientId, "TS-9");
    EXPECT_EQ(stored->FirstName, "EVA");
}

TEST_F(PatientEditFormTest, PictureShowsTheFieldsAndThePatientPictureScaledToFit) {
    AddRow(3, "ANN", "LEE", "1960-01-01", "F", "ID-3");
    // A wide red picture, stored compressed, as the patient's picture.
    QImage red(400, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string file = (folder->Path() / "pic.png").string();
    red.save(QString::fromStdString(file));
    // The compressed data takes the place of the file under the same name, which is why that name
    // is opened again below.
    ASSERT_TRUE(file_compress(file.c_str(), "wb6 "));
    std::ifstream in(file, std::ios::binary);
    // The extra brackets round the first iterator matter: without them the line could be read as
    // the declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The picture's bytes go in as a bound value; the 1 marks them as compressed.
    ExecuteWithBlob("insert into IMAGE (IMAGENUM, IMAGECOMPRESSED, IMAGEDATA, IMAGETITLE, PATNUM) "
                    "values (41, 1, ?, 'face', 3)",
                    bytes);
    // The picture's row has to be there before the patient can point to it and the form can load
    // it.
    Execute("update PATIENT set PATIMAGE = 41, PATNOTES = 'Bruxism at night' where PATNUM = 3");
    auto form = Form("3");
    // No check has failed in this test, so the prompt gets its text by hand to have something to
    // draw.
    form->PromptText->setText(QStringLiteral("Enter a valid date"));
    const QImage image = patientstest::Picture(*form, "patient-edit");
    // The corner of the picture box in the coordinates of the whole dialog, which are those of the
    // image.
    const QPoint box = form->ImageBox->mapTo(form->GetDialog(), QPoint());
    // 400 x 100 in 245 x 178: drawn 245 wide and 61 high from the top left.
    EXPECT_EQ(image.pixelColor(box + QPoint(240, 30)), QColor(Qt::red));
    // The width sets the scale: 245 / 400 of a height of 100 is about 61, so a point 100 down lies
    // below the picture though still inside its box.
    EXPECT_NE(image.pixelColor(box + QPoint(120, 100)), QColor(Qt::red));
    // The prompt is red text.
    const QPoint prompt = form->PromptText->mapTo(form->GetDialog(), QPoint());
    // Where the letters fall depends on the font, so an area at the start of the prompt is
    // searched until one red point turns up.
    bool redInk = false;
    for (int x = 0; x < 120 && !redInk; ++x) {
        for (int y = 0; y < 16 && !redInk; ++y) {
            const QColor c = image.pixelColor(prompt + QPoint(x, y));
            // Limits instead of pure red, because the smoothed edges of letters mix with the
            // background.
            redInk = c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    }
    EXPECT_TRUE(redInk);
}

} // namespace
