// Patient texts survive the database: the program's code page 1252 text is
// stored and read back exactly (or cut at the column's length) over a UTF8
// and over a WIN1252 connection, and characters other clients stored that
// code page 1252 cannot hold read as '?' without failing a list.

#include "tests/database/DatabaseFixture.h"

#include <gtest/gtest.h>

namespace dbtest {
namespace {

struct TextCase {
    const char* name;
    std::string firstName;
    std::string lastName;
    std::string notes;
    std::string expectedFirst; // as read back
    std::string expectedLast;
};

const std::string Long2000(2000, 'x');

const TextCase Cases[] = {
    {"Accents", "J\xFCrgen", "M\xFCller-\xC5str\xF6m", "Pain \xB5V \x80 \xE9t\xE9", "J\xFCrgen",
     "M\xFCller-\xC5str\xF6m"},
    {"Quotes", "O'Brien", "\"Mac\" D'Arcy", "it's \"quoted\" ''", "O'Brien", "\"Mac\" D'Arcy"},
    {"SqlWords", "Robert'); DROP TABLE PATIENT;--", "SELECT * FROM TRACE; --",
     "'; DELETE FROM PATIENT WHERE 1=1; --", "Robert'); DROP TABLE PATIENT;--",
     "SELECT * FROM TRACE; --"},
    // FNAME holds 80 characters and LNAME 120; notes have no limit.
    {"TooLong", Long2000, std::string(2000, '\xE9'), Long2000, std::string(80, 'x'),
     std::string(120, '\xE9')},
};

class PatientTextTest : public DatabaseTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The gateway on this test's database with the character set of the
    // parameter.
    std::unique_ptr<FirebirdDatabase> Gateway() {
        auto gateway =
            std::make_unique<FirebirdDatabase>("", path.string(), User, Password, GetParam());
        gateway->Connect();
        return gateway;
    }

    static PatientRecord Record(const TextCase& c) {
        PatientRecord record;
        record.FirstName = c.firstName;
        record.LastName = c.lastName;
        record.Sex = "M";
        record.PatientId = std::string(c.name) + "-id";
        record.UserDefined = c.lastName;
        record.Notes = c.notes;
        record.SetBirthDate(1970, 5, 6);
        return record;
    }

    // Writes a patient as another client does that sends UTF-8 of its own.
    void InsertForeignPatient(int patnum, const std::string& utf8LastName) {
        IBPP::Database other =
            IBPP::DatabaseFactory("", path.string(), User, Password, "", "NONE", "");
        other->Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(other);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(
            other, tr,
            "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATNOTES) "
            "values (?, '1950-01-02', 'Ann', 'F', ?, ?)");
        IBPP::Blob notes = IBPP::BlobFactory(other, tr);
        notes->Save("Notiz: " + utf8LastName);
        st->Set(1, static_cast<int32_t>(patnum));
        st->Set(2, utf8LastName);
        st->Set(3, notes);
        st->Execute();
        tr->Commit();
        other->Disconnect();
    }
};

TEST_P(PatientTextTest, TextsAreStoredAndReadBackExactlyOrCutAtTheColumn) {
    auto gateway = Gateway();
    for (const TextCase& c : Cases) {
        SCOPED_TRACE(c.name);
        PatientRecord record = Record(c);
        const int patnum = gateway->InsertPatient(&record);
        ASSERT_GT(patnum, 0);

        std::unique_ptr<PatientRecord> found(
            gateway->FindPatientByNumber(std::to_string(patnum).c_str()));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->FirstName, c.expectedFirst);
        EXPECT_EQ(found->LastName, c.expectedLast);
        EXPECT_EQ(found->UserDefined, c.expectedLast.substr(0, 80));
        EXPECT_EQ(found->Notes, c.notes);

        const std::string list = gateway->GetPatientList(patnum);
        EXPECT_NE(list.find(c.expectedLast + ",\t" + c.expectedFirst), std::string::npos);
        EXPECT_NE(list.find(c.notes), std::string::npos);

        // A search by the stored name finds the row again.
        PatientRecord names;
        names.FirstName = c.expectedFirst;
        names.LastName = c.expectedLast;
        std::unique_ptr<PatientRecord> byName(gateway->FindPatientByName(&names));
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->PatNum, patnum);
    }
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 4);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_P(PatientTextTest, CharactersOutsideTheCodePageReadAsQuestionMarks) {
    // "Łódź" and "Ωμέγα": ó and é exist in code page 1252, the others do not.
    InsertForeignPatient(501, "\xC5\x81\xC3\xB3"
                              "d\xC5\xBA");
    InsertForeignPatient(502, "\xCE\xA9\xCE\xBC\xC3\xA9\xCE\xB3\xCE\xB1");
    auto gateway = Gateway();
    PatientRecord mine;
    mine.FirstName = "Eva";
    mine.LastName = "Nilss\xF6n";
    mine.Sex = "F";
    mine.SetBirthDate(1980, 1, 1);
    ASSERT_GT(gateway->InsertPatient(&mine), 0);

    const std::string all = gateway->GetPatientList(0);
    EXPECT_NE(all.find("?\xF3"
                       "d?,\tAnn"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("??\xE9??,\tAnn"), std::string::npos) << all;
    EXPECT_NE(all.find("Nilss\xF6n,\tEva"), std::string::npos) << all;

    std::unique_ptr<PatientRecord> found(gateway->FindPatientByNumber("501"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->LastName, "?\xF3"
                               "d?");
    EXPECT_EQ(found->Notes, "Notiz: ?\xF3"
                            "d?");
    EXPECT_EQ(boxes->Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Charsets, PatientTextTest, ::testing::Values("UTF8", "WIN1252"));

} // namespace
} // namespace dbtest
