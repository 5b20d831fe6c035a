// Patients stored in and found from the PATIENT table.

#include "tests/database/DatabaseFixture.h"

#include <gtest/gtest.h>

namespace dbtest {
namespace {

// Stores patients through InsertPatient and looks at the outcome both with the Find methods and
// with plain SQL on the PATIENT table. InsertPatient returns the new patient number, or 0 when it
// fails, and does not write the number into the record, so tests carry it along themselves. The
// Find methods return a raw pointer that the tests take over in a unique_ptr, or null when there
// is no match. Message boxes are recorded in boxes, which separates quiet outcomes from reported
// ones.
class PatientTest : public DatabaseTest {
protected:
    // Sex, birth date, user field and notes are the same for all records, so tests tell patients
    // apart by name and identifier alone.
    static PatientRecord Record(const char* first, const char* initial, const char* last,
                                const char* id) {
        PatientRecord record;
        record.FirstName = first;
        record.Initial = initial;
        record.LastName = last;
        record.Sex = "F";
        record.PatientId = id;
        record.UserDefined = "chart 7";
        record.Notes = "Clicking on the left side.";
        record.SetBirthDate(1961, 3, 7);
        return record;
    }

    // Takes ownership of the record that FindPatientByNumber returns, so it is freed when the
    // result goes out of scope.
    std::unique_ptr<PatientRecord> ByNumber(int patnum) {
        return std::unique_ptr<PatientRecord>(
            database->FindPatientByNumber(std::to_string(patnum).c_str()));
    }
};

TEST_F(PatientTest, InsertedPatientIsFoundByNumberIdAndName) {
    PatientRecord record = Record("Ann", "B", "Lee", "P-17");
    const int patnum = database->InsertPatient(&record);
    ASSERT_GT(patnum, 0);
    EXPECT_EQ(record.PatNum, 0); // the caller takes the number from the result

    auto found = ByNumber(patnum);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(*found == record);
    // Equality of records ignores the number, the notes and the date text, so these are compared
    // one by one.
    EXPECT_EQ(found->PatNum, patnum);
    EXPECT_EQ(found->Notes, "Clicking on the left side.");
    EXPECT_EQ(found->DOB, "03/07/1961");
    EXPECT_EQ(found->PatImage, 0);

    auto byId = std::unique_ptr<PatientRecord>(database->FindPatientById("P-17"));
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->PatNum, patnum);

    // The last name stays empty and must not become a condition, or the search would miss "Lee".
    PatientRecord names;
    names.FirstName = "Ann";
    names.Initial = "B";
    auto byName = std::unique_ptr<PatientRecord>(database->FindPatientByName(&names));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->PatNum, patnum);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(PatientTest, NumbersFollowTheGenerator) {
    PatientRecord record = Record("Ann", "", "Lee", "");
    const int first = database->InsertPatient(&record);
    // The same record goes in twice and makes two rows: neither the name nor the identifier has to
    // be unique.
    const int second = database->InsertPatient(&record);
    EXPECT_EQ(second, first + 1);
}

TEST_F(PatientTest, EmptyInitialIsStoredAsNullAndReadBackEmpty) {
    PatientRecord record = Record("Ann", "", "Lee", "");
    record.Notes.clear();
    const int patnum = database->InsertPatient(&record);
    ASSERT_GT(patnum, 0);
    // The two empty fields are held to different rules: the initial must be NULL in the table, the
    // identifier must read as empty text.
    EXPECT_TRUE(
        QueryIsNull("select INITIAL from PATIENT where PATNUM = " + std::to_string(patnum)));
    EXPECT_EQ(QueryText("select PATIENTID from PATIENT where PATNUM = " + std::to_string(patnum)),
              "");
    auto found = ByNumber(patnum);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Initial, "");
    EXPECT_EQ(found->Notes, "");
}

TEST_F(PatientTest, RowWithNullPictureAndNotesReadsAsZeroAndEmpty) {
    // Inserted by SQL because the gateway would fill in these columns. The initial, the identifier
    // and PATNOTES are not named at all, and number 40 is chosen here without the generator.
    Execute("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATIMAGE) values (40, "
            "'1990-12-31', "
            "'Bo', 'M', 'May', null)");
    auto found = ByNumber(40);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->PatImage, 0);
    EXPECT_EQ(found->Notes, "");
    EXPECT_EQ(found->Sex, "M");
    EXPECT_EQ(found->BirthDate.wYear, 1990);
    EXPECT_EQ(found->BirthDate.wMonth, 12);
    EXPECT_EQ(found->BirthDate.wDay, 31);
}

TEST_F(PatientTest, RefusedInsertShowsThePatientAndStoresNothing) {
    PatientRecord noSex = Record("Ann", "B", "Lee", "P-1");
    noSex.Sex = "";
    EXPECT_EQ(database->InsertPatient(&noSex), 0);
    PatientRecord noDate = Record("Bo", "", "May", "P-2");
    // Zeros clear the date numbers but leave the text 03/07/1961 set by Record, so the refusal
    // depends on the numbers.
    noDate.SetBirthDate(0, 0, 0);
    EXPECT_EQ(database->InsertPatient(&noDate), 0);
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 0);
    ASSERT_EQ(boxes->Count(), 2u);
    EXPECT_EQ(boxes->Boxes()[0].text, "Error inserting patient: Ann B. Lee, Patient ID: P-1\n");
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Error");
    // The dot after the initial is printed even when there is none, which gives "Bo . May".
    EXPECT_EQ(boxes->Boxes()[1].text, "Error inserting patient: Bo . May, Patient ID: P-2\n");
}

TEST_F(PatientTest, LongNotesAreStored) {
    PatientRecord record = Record("Ann", "B", "Lee", "P-1");
    // More than a Firebird VARCHAR can hold (32765 bytes) and more than one blob segment (65535
    // bytes), so the notes must be written and read in several pieces.
    record.Notes.assign(100000, 'n');
    const int patnum = database->InsertPatient(&record);
    ASSERT_GT(patnum, 0);
    EXPECT_EQ(ByNumber(patnum)->Notes.size(), 100000u);
}

TEST_F(PatientTest, MissingNumberGivesNullQuietly) {
    // Finding nobody is an ordinary answer and not an error, so no box may appear.
    EXPECT_EQ(ByNumber(999), nullptr);
    EXPECT_EQ(database->FindPatientById("nobody"), nullptr);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(PatientTest, NumberTextThatIsNotANumberIsRefusedWithTheMessage) {
    PatientRecord record = Record("Ann", "B", "Lee", "P-1");
    // Stored so that there is a row to find if the text were taken as a condition.
    database->InsertPatient(&record);
    EXPECT_EQ(database->FindPatientByNumber("1 or 1=1"), nullptr);
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text, "Could not open patient 1 or 1=1 in database.");
}

// Names and identifiers travel as parameters: quotes are ordinary characters.
TEST_F(PatientTest, QuotesInNamesAndIdentifiersFindTheRightPatient) {
    // The identifier itself contains quotes and has to match as a whole. The second Mary is there
    // so that a condition true for all rows could return the wrong patient.
    PatientRecord oneil = Record("Mary", "", "O'Neil", "X' or '1'='1");
    PatientRecord other = Record("Mary", "", "Smith", "Q");
    const int patnum = database->InsertPatient(&oneil);
    database->InsertPatient(&other);

    auto byId = std::unique_ptr<PatientRecord>(database->FindPatientById("X' or '1'='1"));
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->PatNum, patnum);
    // Pasted between quotes this would be true for every row; as a parameter it is just an
    // identifier nobody has.
    EXPECT_EQ(database->FindPatientById("' or ''='"), nullptr);

    PatientRecord names;
    names.LastName = "O'Neil";
    auto byName = std::unique_ptr<PatientRecord>(database->FindPatientByName(&names));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->LastName, "O'Neil");
    names.LastName = "x' or '1'='1";
    EXPECT_EQ(database->FindPatientByName(&names), nullptr);
}

TEST_F(PatientTest, FindByNameUsesOnlyTheGivenNames) {
    PatientRecord john = Record("John", "J", "Doe", "1");
    PatientRecord jane = Record("Jane", "J", "Doe", "2");
    // John goes in first and shares the initial and last name with Jane, so a search that ignored
    // the first name could return him.
    database->InsertPatient(&john);
    const int janeNumber = database->InsertPatient(&jane);

    PatientRecord query;
    query.FirstName = "Jane";
    query.Initial = "J";
    auto found = std::unique_ptr<PatientRecord>(database->FindPatientByName(&query));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->PatNum, janeNumber);

    // With no name given the search returns null and does not pick some patient.
    PatientRecord nothing;
    EXPECT_EQ(database->FindPatientByName(&nothing), nullptr);
}

TEST_F(PatientTest, UpdatesOfIdentifierAndNotes) {
    PatientRecord record = Record("Ann", "B", "Lee", "old");
    // The update methods choose the row by number, so the result of the insert has to be put into
    // the record first.
    record.PatNum = database->InsertPatient(&record);
    record.PatientId = "new";
    EXPECT_TRUE(database->UpdatePatientID(&record));
    EXPECT_TRUE(database->UpdatePatientNotes("Second visit.", record.PatNum));
    auto found = ByNumber(record.PatNum);
    EXPECT_EQ(found->PatientId, "new");
    EXPECT_EQ(found->Notes, "Second visit.");

    EXPECT_TRUE(database->UpdatePatientNotes("", record.PatNum));
    // Empty notes are stored as an empty value and not as NULL. The query needs no where clause
    // because the table holds one row.
    EXPECT_FALSE(QueryIsNull("select PATNOTES from PATIENT"));
    EXPECT_EQ(ByNumber(record.PatNum)->Notes, "");

    PatientRecord nobody = record;
    nobody.PatNum = 999;
    // Updating a number that no row has still returns true; the next line shows that the existing
    // patient was left alone.
    EXPECT_TRUE(database->UpdatePatientID(&nobody));
    EXPECT_EQ(ByNumber(record.PatNum)->PatientId, "new");
}

TEST_F(PatientTest, WithoutAConnectionEverythingFailsQuietly) {
    // Each call below has its own failure value, 0, null or false, and the arguments are valid, so
    // the missing connection is the only cause.
    database->Disconnect();
    PatientRecord record = Record("Ann", "B", "Lee", "P-1");
    EXPECT_EQ(database->InsertPatient(&record), 0);
    EXPECT_EQ(database->FindPatientByNumber("1"), nullptr);
    EXPECT_EQ(database->FindPatientById("P-1"), nullptr);
    EXPECT_EQ(database->FindPatientByName(&record), nullptr);
    EXPECT_FALSE(database->UpdatePatientID(&record));
    EXPECT_FALSE(database->UpdatePatientNotes("x", 1));
    EXPECT_EQ(boxes->Count(), 0u);
}

} // namespace
} // namespace dbtest
