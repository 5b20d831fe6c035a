// The old flat-file patient database: opening its data folder, rebuilding
// the index from the patient folders (mixed-case, damaged and truncated
// ones among them) and the birth-date rule of its records.

#include "app/patients/OldPatientDatabase.h"

#include "app/shell/ProgramStrings.h"
#include "database/TOldPatientRecord.h"
#include "platform/owl/Module.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/UmaskScope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace calyra;
namespace fs = std::filesystem;

namespace {

// The module is a function-local static: it is built once, on the first call, and its handle stays
// usable until the program ends. A plain local would be gone on return and leave the databases
// with a dead handle.
HINSTANCE Strings() {
    static OWL::TModule module("OLDDB-TEST", [](win::ResourceModule& resources) {
        AddProgramStrings(resources);
    });
    return module.GetResources().Handle();
}

// Gives one whole record as raw bytes. Sex and patient ID are fixed, so a test that needs to tell
// records apart does it by name, date or number.
std::string RecordBytes(const char* first, const char* last, const char* dob, const char* number) {
    TOldPatientRecord record;
    record.FirstName(first);
    record.LastName(last);
    record.Sex("F");
    record.DOB(dob);
    record.PatientId("ID7");
    record.ClyPatientNumber(number);
    // The explicit length keeps the record whole; a string made from the pointer alone would stop
    // at the first zero byte.
    return std::string(record.Bytes(), TOldPatientRecord::Size);
}

// The parent folders are made first because a stream does not create them. The unnamed stream
// closes at the end of its statement, so the file is complete before the database reads it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Records lie end to end with no header, so record 1 starts at byte Size. The caller must make
// sure that the bytes hold (i + 1) * Size, as nothing is checked here.
TOldPatientRecord RecordAt(const std::string& bytes, std::size_t i) {
    TOldPatientRecord record;
    record.Assign(bytes.data() + i * TOldPatientRecord::Size, TOldPatientRecord::Size);
    return record;
}

class OldPatientDatabaseTest : public ::testing::Test {
protected:
    patientstest::ScratchFolder scratch;
    // Members are set up in the order they are declared, so scratch has to stand above this line.
    // Only the path is formed; the folder itself appears with the first WriteFile below it.
    fs::path data = scratch.Path() / "OLDDATA";
    win::MessageBoxRecorder boxes;
};

TEST_F(OldPatientDatabaseTest, RebuildIndexesEveryReadablePatientFolderUnderItsNumber) {
    // The record says 99 but lies in folder 12, so the number found in the index shows which of
    // the two was used.
    WriteFile(data / "12" / "PATIENT.INF", RecordBytes("Ann", "Berg", "3/4/05", "99"));
    // An old disk's lower-case name, and a record cut short.
    WriteFile(data / "7" / "patient.inf", RecordBytes("Carl", "Dahl", "3/4/45", "1").substr(0, 60));
    // A numbered folder without a record is reported as skipped; the folder named Letters is
    // passed over without a report.
    WriteFile(data / "30" / "NOTES.TXT", "no patient record here");
    WriteFile(data / "Letters" / "PATIENT.INF", RecordBytes("Eve", "Falk", "1/1/1990", "5"));
    WriteFile(data / "9.TRC", "a file, not a patient folder");
    // Junk in place of an index: the exact size check further down shows that the rebuild replaces
    // it and does not append to it.
    WriteFile(data / "Patients.db", std::string(78, 'x'));

    TClyDataBase db(data.string(), false, false, Strings());
    ASSERT_TRUE(db.IsOpen());
    // The path keeps the spelling found on the disk, not the upper-case name a new index gets.
    EXPECT_EQ(db.GetIndexPath(), (data / "Patients.db").string());
    // Starts at a value no count can have, so that the 2 must come from the rebuild.
    int count = -1;
    ASSERT_TRUE(db.RebuildPatientIndex(count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(db.SkippedFolders(), std::vector<std::string>{"30"});
    EXPECT_EQ(boxes.Count(), 0u);

    const std::string index = calytest::ReadWholeFile(data / "Patients.db");
    // Two bare records and nothing else. Folder 12 comes before folder 7, which is the order of
    // the names as text, not as numbers.
    ASSERT_EQ(index.size(), 2 * TOldPatientRecord::Size);
    const TOldPatientRecord first = RecordAt(index, 0);
    EXPECT_EQ(first.FirstName(), "Ann");
    EXPECT_EQ(first.ClyPatientNumber(), "12");
    // Two-digit years are split between the centuries: 05 becomes 2005 here, while 45 in the next
    // record becomes 1945.
    EXPECT_EQ(first.DOB(), "03/04/2005");
    const TOldPatientRecord second = RecordAt(index, 1);
    EXPECT_EQ(second.FirstName(), "Carl");
    EXPECT_EQ(second.ClyPatientNumber(), "7");
    // The truncated record keeps what it had; the rest reads as zero.
    EXPECT_EQ(second.DOB(), "03/04/1945");
    // The record was cut after 60 bytes, and the ID lies beyond them; the names and the date lie
    // before.
    EXPECT_EQ(second.PatientId(), "");
    // Each patient's own record is rewritten with its number.
    EXPECT_EQ(RecordAt(calytest::ReadWholeFile(data / "7" / "patient.inf"), 0).ClyPatientNumber(), "7");
    // A second index must not appear beside the mixed-case one. The check needs a file system that
    // tells upper from lower case.
    EXPECT_FALSE(fs::exists(data / "PATIENTS.DB"));
    EXPECT_FALSE(fs::exists(data / "temp.db"));
}

// The rebuilt index and records take the permissions the user's umask
// gives: readable by others only where the user allows it.
TEST_F(OldPatientDatabaseTest, RebuiltFilesFollowTheUmask) {
    // A new file asks for 0666 and the umask takes bits away: 022 leaves 0644, 077 leaves 0600.
    for (const auto& [umask, expected] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << umask);
        // Written before the mask changes. On the second turn the file is overwritten and keeps
        // its 0644, so the 0600 expected then has to come from the rebuild.
        WriteFile(data / "12" / "PATIENT.INF", RecordBytes("Ann", "Berg", "3/4/1962", "0"));
        WriteFile(data / "PATIENTS.DB", "");
        const calytest::UmaskScope mask(umask);
        TClyDataBase db(data.string(), false, false, Strings());
        int count = 0;
        ASSERT_TRUE(db.RebuildPatientIndex(count));
        EXPECT_EQ(calytest::PermissionsOf(data / "PATIENTS.DB"), expected);
        EXPECT_EQ(calytest::PermissionsOf(data / "12" / "PATIENT.INF"), expected);
    }
}

TEST_F(OldPatientDatabaseTest, FolderWithoutIndexGetsOneAndLinksAreNotFollowed) {
    WriteFile(data / "12" / "PATIENT.INF", RecordBytes("Ann", "Berg", "3/4/1962", "0"));
    // This record can be reached only through the link 44. Had the link been followed, the count
    // would be 2 and the number here would no longer be "0".
    const fs::path outside = scratch.Path() / "outside";
    WriteFile(outside / "PATIENT.INF", RecordBytes("Out", "Side", "1/2/1960", "0"));
    fs::create_directory_symlink(outside, data / "44");

    // Without an index the folder does not open for a conversion, but the
    // rebuild makes one.
    TClyDataBase db(data.string(), false, false, Strings());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(boxes.Count(), 1u);
    int count = 0;
    ASSERT_TRUE(db.RebuildPatientIndex(count));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(TClyDataBase(data.string(), false, false, Strings()).IsOpen());
    EXPECT_EQ(calytest::ReadWholeFile(data / "PATIENTS.DB").size(), TOldPatientRecord::Size);
    EXPECT_EQ(RecordAt(calytest::ReadWholeFile(outside / "PATIENT.INF"), 0).ClyPatientNumber(), "0");
}

TEST_F(OldPatientDatabaseTest, MissingFolderIsReportedAndStaysClosed) {
    TClyDataBase db((scratch.Path() / "nowhere").string(), false, false, Strings());
    EXPECT_FALSE(db.IsOpen());
    ASSERT_EQ(boxes.Count(), 1u);
    // The folder is shown with a slash at its end, and the full stop of the sentence follows it.
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Could not open patient database in " + (scratch.Path() / "nowhere").string() + "/.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Calyra");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONSTOP);

    // With creation allowed the user is asked; No leaves it closed, Yes makes it.
    boxes.Clear();
    // The question comes up inside the constructor, so the answer has to be queued before the
    // object is made.
    boxes.QueueAnswer(IDNO);
    TClyDataBase refused((scratch.Path() / "new").string(), true, false, Strings());
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_FALSE(fs::exists(scratch.Path() / "new"));
    boxes.QueueAnswer(IDYES);
    TClyDataBase made((scratch.Path() / "new").string(), true, false, Strings());
    EXPECT_TRUE(made.IsOpen());
    EXPECT_TRUE(fs::exists(scratch.Path() / "new" / "PATIENTS.DB"));
}

// Even with both flags set, an empty folder name brings neither a question nor an error box.
TEST_F(OldPatientDatabaseTest, EmptyFolderTextOpensNothing) {
    TClyDataBase db("", true, true, Strings());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(boxes.Count(), 0u);
}

struct BirthDateCase {
    const char* stored;
    const char* normalised;
};

// Holds no state of its own; the pairs come from the list at the end, one test for each.
class BirthDateTest : public ::testing::TestWithParam<BirthDateCase> {};

TEST_P(BirthDateTest, IsRewrittenWithAFourDigitYear) {
    TOldPatientRecord record;
    record.DOB(GetParam().stored);
    NormaliseBirthDate(record);
    EXPECT_EQ(record.DOB(), GetParam().normalised);
}

// A one-digit year is padded with blanks to four places and gets no century. Texts without two
// slashes, or with a day, month or year part that is too long, stay as they are. The long run of
// apostrophes comes back shorter, cut to the thirteen characters that 12/31/9999999 just fills.
INSTANTIATE_TEST_SUITE_P(Dates, BirthDateTest,
                         ::testing::Values(BirthDateCase{"3/4/05", "03/04/2005"},
                                           BirthDateCase{"3/4/45", "03/04/1945"},
                                           BirthDateCase{"3/4/1962", "03/04/1962"},
                                           BirthDateCase{"12/31/9", "12/31/   9"},
                                           BirthDateCase{"19620304", "19620304"},
                                           BirthDateCase{"4/1962", "4/1962"},
                                           BirthDateCase{"12/31/9999999", "12/31/9999999"},
                                           BirthDateCase{"123/4/1962", "123/4/1962"},
                                           BirthDateCase{"''''''''''''''", "'''''''''''''"}));

} // namespace
