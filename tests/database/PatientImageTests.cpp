// Patient pictures stored from files, and deleted.

#include "tests/database/DatabaseFixture.h"
#include "tests/database/Recordings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <sys/stat.h>
#include <zlib.h>

namespace dbtest {
namespace {

// Stores one generated picture file through StorePatientImage and reads the IMAGE row back with
// plain SQL, so the result is checked against the table itself. SetUp extends the base fixture
// with patient 1 and fills bytes; a test then has WriteFile put those bytes into the temporary
// folder and passes the path to the database. Failures are judged by the return value, the rows
// left in IMAGE and the message boxes recorded in boxes. The queries mostly have no where clause,
// so they count on IMAGE holding just the rows of the running test.
class PatientImageTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        AddPatient(1);
        // Mostly zeros, so the content compresses well and is cut short by code that treats it as
        // a C string. Every 13th byte is i % 251: index 13 holds 13 (a carriage return), index 260
        // holds 9 and index 1014 holds 10 (a line feed), so a text-mode conversion would show too.
        for (int i = 0; i < 5000; ++i)
            bytes += static_cast<char>(i % 13 == 0 ? i % 251 : 0);
    }

    std::string WriteFile(const char* name) {
        const std::string file = (folder->Path() / name).string();
        // The stream is a temporary: its destructor flushes and closes the file at the end of this
        // statement, before the caller gets the path.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    std::string bytes;
};

struct ImageNameCase {
    const char* name;
    bool compressed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ImageNameCase.
void PrintTo(const ImageNameCase& c, std::ostream* out) {
    *out << c.name;
}

class ImageFileNameTest : public PatientImageTest,
                          public ::testing::WithParamInterface<ImageNameCase> {};

TEST_P(ImageFileNameTest, BitmapsAreCompressedOtherFilesStoredAsTheyAre) {
    // The string from WriteFile lives until the whole call has ended, so its c_str() stays valid
    // inside StorePatientImage.
    ASSERT_TRUE(
        database->StorePatientImage(WriteFile(GetParam().name).c_str(), 1, "Profile", "Left side"));
    EXPECT_EQ(QueryInt("select IMAGECOMPRESSED from IMAGE"), GetParam().compressed ? 1 : 0);
    const std::string stored = QueryBlob("select IMAGEDATA from IMAGE");
    EXPECT_EQ(GetParam().compressed ? Gunzip(stored) : stored, bytes);
    EXPECT_EQ(QueryText("select IMAGETITLE from IMAGE"), "Profile");
    EXPECT_EQ(QueryText("select IMAGEDESC from IMAGE"), "Left side");
    EXPECT_EQ(QueryInt("select PATNUM from IMAGE"), 1);
    EXPECT_TRUE(TempFilesLeft().empty());
    EXPECT_EQ(boxes->Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ImageFileNameTest,
    ::testing::Values(ImageNameCase{"scan.bmp", true}, ImageNameCase{"scan.BMP", true},
                      ImageNameCase{"scan.Bmp", true}, ImageNameCase{"scan.png", false},
                      ImageNameCase{"scan", false}, ImageNameCase{"scan.bmp.png", false}));

TEST_F(PatientImageTest, NumbersComeFromTheGeneratorAndEmptyDescriptionIsNull) {
    const std::string file = WriteFile("a.png");
    ASSERT_TRUE(database->StorePatientImage(file.c_str(), 1, "One", ""));
    ASSERT_TRUE(database->StorePatientImage(file.c_str(), 1, "Two", ""));
    // A difference of 1 also shows that both rows exist, since a single row would give 0.
    EXPECT_EQ(QueryInt("select max(IMAGENUM) - min(IMAGENUM) from IMAGE"), 1);
    // GEN_ID with a step of 0 reads the generator without advancing it, and RDB$DATABASE is
    // Firebird's system table with exactly one row.
    EXPECT_EQ(QueryInt("select GEN_ID(IMAGENUM_GEN, 0) from RDB$DATABASE"),
              QueryInt("select max(IMAGENUM) from IMAGE"));
    EXPECT_TRUE(QueryIsNull("select IMAGEDESC from IMAGE"));
}

TEST_F(PatientImageTest, ReadOnlyFileIsStored) {
    const std::string file = WriteFile("locked.bmp");
    // Leaves only read permission for the owner, so opening the file for writing would be refused
    // to an ordinary user.
    chmod(file.c_str(), 0400);
    ASSERT_TRUE(database->StorePatientImage(file.c_str(), 1, "Locked", "d"));
    EXPECT_EQ(Gunzip(QueryBlob("select IMAGEDATA from IMAGE")), bytes);
}

TEST_F(PatientImageTest, MissingFileFailsWithTheMessageAndStoresNothing) {
    EXPECT_FALSE(database->StorePatientImage((folder->Path() / "none.png").string().c_str(), 1,
                                             "Ghost", ""));
    EXPECT_EQ(QueryInt("select count(*) from IMAGE"), 0);
    // ASSERT rather than EXPECT: the test has to stop here if there is no box, because the next
    // line indexes the first one.
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text, "Could not insert image Ghost in database.");
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(PatientImageTest, RefusedInsertFailsWithTheMessage) {
    // A title longer than the column's 120 characters.
    EXPECT_FALSE(
        database->StorePatientImage(WriteFile("a.png").c_str(), 1, std::string(200, 't'), ""));
    // The file is readable, so the refusal comes from the insert itself, and it must leave no
    // partial row behind.
    EXPECT_EQ(QueryInt("select count(*) from IMAGE"), 0);
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text,
              "Could not insert image " + std::string(200, 't') + " in database.");
}

TEST_F(PatientImageTest, DeleteRemovesOnlyThatPicture) {
    const std::string file = WriteFile("a.png");
    database->StorePatientImage(file.c_str(), 1, "One", "");
    database->StorePatientImage(file.c_str(), 1, "Two", "");
    // Numbers rise with each insert, so the smallest belongs to "One" and "Two" has to survive.
    const int64_t first = QueryInt("select min(IMAGENUM) from IMAGE");
    EXPECT_TRUE(database->DeletePatientImage(std::to_string(first).c_str()));
    // A number that no row has still counts as a successful delete.
    EXPECT_TRUE(database->DeletePatientImage("9999"));
    EXPECT_EQ(QueryText("select IMAGETITLE from IMAGE"), "Two");

    // Read as part of the SQL condition, this text would match every row. It is refused as a
    // whole, and the message shows 0 in place of the text.
    EXPECT_FALSE(database->DeletePatientImage("0 or 1=1"));
    EXPECT_EQ(QueryInt("select count(*) from IMAGE"), 1);
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text, "Could not delete image 0.");
}

TEST_F(PatientImageTest, WithoutAConnectionStoringFailsQuietlyAndDeletingWithTheMessage) {
    const std::string file = WriteFile("a.png");
    database->Disconnect();
    EXPECT_FALSE(database->StorePatientImage(file.c_str(), 1, "One", ""));
    // Checked between the two calls, so that the single box counted below can only come from the
    // delete.
    EXPECT_EQ(boxes->Count(), 0u);
    EXPECT_FALSE(database->DeletePatientImage("3"));
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text, "Could not delete image 3.");
}

} // namespace
} // namespace dbtest
