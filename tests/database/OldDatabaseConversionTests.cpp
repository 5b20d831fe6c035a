// Conversion of the old flat-file patient database: a small old database
// folder (a patients file of 78-byte records and patient folders holding
// recording files written by the recording library) converted into a new
// database, and the header reading on its own.

#include "data/RecordingHeader.h"
#include "database/OldRecordingHeader.h"
#include "database/TOldPatientRecord.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/database/Recordings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace dbtest {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using H = RecordingHeader;

// Feeds hand-made input to the old-database conversion and checks the result. Patients become
// fixed-size records in PATIENTS.DB, recording plans become file images in folders named by
// patient number, and ConvertDB reads both into the test database, where SQL queries check the
// rows. The header reader is also tested without a database, on images whose bytes are patched at
// known offsets. Progress calls land in a log reached through a global pointer, which the fixture
// sets before a conversion runs and clears afterwards.
struct OldPatient {
    const char* first = "Ann";
    const char* initial = "";
    const char* last = "Lee";
    const char* sex = "F";
    // Month, day, year: the conversion test expects 03/07/1961 to be stored as 1961-03-07.
    const char* dob = "03/07/1961";
    const char* id = "";
    // Also names the patient's recording folder: number "12" goes with the folder "12" beside
    // PATIENTS.DB.
    const char* number = "1";
};

// Fills the record through its own setters, so the field layout stays in TOldPatientRecord. The
// length is passed explicitly because the string must keep any zero bytes inside the record.
std::string RecordBytes(const OldPatient& patient) {
    TOldPatientRecord record;
    record.FirstName(patient.first);
    record.Initial(patient.initial);
    record.LastName(patient.last);
    record.Sex(patient.sex);
    record.DOB(patient.dob);
    record.PatientId(patient.id);
    record.ClyPatientNumber(patient.number);
    return std::string(record.Bytes(), TOldPatientRecord::Size);
}

// The file image of a recording made to `plan`.
std::string RecordingImage(const RecordingPlan& plan) {
    return SavedImage(*MakeRecording(plan));
}

// The cast keeps the low eight bits, so 0xC0 lands in the file as that bit pattern, whatever the
// sign of char.
void PutByte(std::string& image, std::size_t at, int value) {
    image[at] = static_cast<char>(value);
}

// Stores the low byte first: 3000 is 0x0BB8 and becomes B8 0B. It overwrites two bytes in place,
// so the image must already reach past `at + 1`.
void PutWord(std::string& image, std::size_t at, int value) {
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Zeroes the whole field before copying, or the tail of a longer old text would remain behind a
// short one such as "7/2011". The text must be shorter than the field to leave a terminating zero.
void PutText(std::string& image, std::size_t at, std::size_t field, const char* text) {
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(at), field, '\0');
    std::copy(text, text + std::strlen(text), image.begin() + static_cast<std::ptrdiff_t>(at));
}

// Hands over at most H::Size bytes, although the image goes on with samples after the header.
clyrdb::OldRecordingHeader ReadHeader(const std::string& image) {
    return clyrdb::ReadOldRecordingHeader(reinterpret_cast<const unsigned char*>(image.data()),
                                          std::min(image.size(), H::Size));
}

// ---- the header of a recording file ------------------------------------------

struct CategoryCase {
    // Becomes part of the test's name, so it must be unique in the list and made of letters and
    // digits.
    const char* name;
    RecordingPlan plan;
    // Changes to the saved image (per-slot gains and magnifications).
    void (*patch)(std::string& image);
    // The expected texts are compared with the output of Text(), so "<null>" here means that the
    // column has no value.
    const char* egn;
    const char* emg;
    const char* jva;
    const char* mast;
    short matScan;
    short tScan;
};

// Keeps a missing value apart from an empty one: no value gives "<null>", an empty string stays
// "".
std::string Text(const std::optional<std::string>& value) {
    return value ? *value : "<null>";
}

// Lets the test call `patch` without checking for a null pointer.
void NoPatch(std::string&) {}

class OldHeaderCategoryTest : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(OldHeaderCategoryTest, GivesTheCategoryColumnsOfTheTraceRow) {
    const CategoryCase& c = GetParam();
    std::string image = RecordingImage(c.plan);
    c.patch(image);
    const clyrdb::OldRecordingHeader header = ReadHeader(image);
    // Stops here when the header was not recognised, since the category columns would then say
    // nothing about the rules under test.
    ASSERT_TRUE(header.isRecording);
    EXPECT_EQ(Text(header.category.egn), c.egn);
    EXPECT_EQ(Text(header.category.emg), c.emg);
    EXPECT_EQ(Text(header.category.jva), c.jva);
    EXPECT_EQ(Text(header.category.mast), c.mast);
    EXPECT_EQ(header.category.matScan, c.matScan);
    EXPECT_EQ(header.category.tScan, c.tScan);
}

// Twenty frames are enough for tests that look at the header; WriteRecording raises the number for
// files that go through a conversion. Date and description keep the defaults of RecordingPlan,
// which later tests expect as 2011-03-07 and "Clench test".
RecordingPlan Plan(int width, std::vector<int> channels, unsigned short present, int gain = 0,
                   int magnification = 1, short type = 0) {
    RecordingPlan plan;
    plan.width = width;
    plan.channels = std::move(channels);
    plan.frames = 20;
    plan.present = present;
    plan.gain = gain;
    plan.magnification = magnification;
    plan.traceType = type;
    return plan;
}

// Slot 1 of a recording (channel 8 in the plans below) at magnification 9.
void Slot1Magnified(std::string& image) { PutByte(image, H::Magnifications + 1, 9); }
// Slot 1 at gain code 0xC0: a signed byte below 32.
void Slot1NegativeGain(std::string& image) { PutByte(image, H::GainCodes + 1, 0xC0); }
// Channel 4 recorded twice: the first slot's gain counts, not the second's.
void SecondSlotOfChannel4High(std::string& image) {
    // Slot 1 held channel 5 in the plan; now slots 0 and 1 both claim channel 4.
    PutByte(image, H::ChannelNumbers + 1, 4);
    // A gain of 48 would give "R" if this slot counted. The expected "F" comes from the gain of 0
    // in slot 0.
    PutByte(image, H::GainCodes + 1, 48);
}

// The cases pin both sides of each limit. With 8-bit samples the gain code decides: 32 gives "R",
// 16 gives "F". With 12 or 16 bits the magnification decides: 5 gives "R", 4 gives "F". The
// `present` bits combine: 0x0051 is 0x0040 for vibration, 0x0010 for jaw tracking and 0x0001 for
// EMG. The lambda at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Recordings, OldHeaderCategoryTest,
    ::testing::Values(
        CategoryCase{"EightBitGain32IsHigh", Plan(8, {4, 5}, 0x0001, 32), NoPatch, "<null>", "R",
                     "<null>", "<null>", 0, 0},
        CategoryCase{"EightBitGain16IsLow", Plan(8, {4, 5}, 0x0001, 16), NoPatch, "<null>", "F",
                     "<null>", "<null>", 0, 0},
        CategoryCase{"EightBitNegativeGainCodeIsLow", Plan(8, {4, 5}, 0x0001, 0), Slot1NegativeGain,
                     "<null>", "F", "<null>", "<null>", 0, 0},
        CategoryCase{"EightBitFirstSlotOfAChannelCounts", Plan(8, {4, 5}, 0x0001, 0),
                     SecondSlotOfChannel4High, "<null>", "F", "<null>", "<null>", 0, 0},
        CategoryCase{"TwelveBitMagnificationFourIsLow", Plan(12, {0, 1, 3}, 0x0010, 0, 4), NoPatch,
                     "F", "<null>", "<null>", "<null>", 0, 0},
        CategoryCase{"SixteenBitMagnificationFiveIsHigh", Plan(16, {0, 1, 3}, 0x0010, 0, 5), NoPatch,
                     "R", "<null>", "<null>", "<null>", 0, 0},
        // Jaw tracking with vibrations: no EGN code, "JT", and the vibration
        // channels 8 and 11 take no part in the gain test.
        CategoryCase{"VibrationChannelsIgnoredWithJaw", Plan(12, {4, 8, 11}, 0x0051, 0, 1),
                     Slot1Magnified, "<null>", "F", "JT", "<null>", 0, 0},
        CategoryCase{"Channel8CountsWithoutVibration", Plan(12, {4, 8, 11}, 0x0011, 0, 1),
                     Slot1Magnified, "R", "R", "<null>", "<null>", 0, 0},
        CategoryCase{"VibrationAloneIsQS", Plan(12, {8, 11}, 0x0040), NoPatch, "<null>", "<null>",
                     "QS", "<null>", 0, 0},
        CategoryCase{"TypeMWithJawIsCH", Plan(12, {0, 1}, 0x0010, 0, 1, 77), NoPatch, "F", "<null>",
                     "<null>", "CH", 0, 0},
        CategoryCase{"TypeNWithJawIsCH", Plan(12, {0, 1}, 0x0010, 0, 1, 78), NoPatch, "F", "<null>",
                     "<null>", "CH", 0, 0},
        CategoryCase{"TypeOWithJawIsSP", Plan(12, {0, 1}, 0x0010, 0, 1, 79), NoPatch, "F", "<null>",
                     "<null>", "SP", 0, 0},
        CategoryCase{"TypeOWithoutJawHasNoMastication", Plan(12, {4}, 0x0001, 0, 1, 79), NoPatch,
                     "<null>", "F", "<null>", "<null>", 0, 0},
        CategoryCase{"TScanAndMatScanFlags", Plan(12, {4}, 0x0181), NoPatch, "<null>", "F", "<null>",
                     "<null>", 1, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(OldHeaderTest, NeedsTheFormatMarkAndAVersionWord) {
    std::string image = RecordingImage(Plan(12, {4}, 0x0001));
    EXPECT_TRUE(ReadHeader(image).isRecording);
    // Changes the version word alone, so the refusal can come from nothing else in an otherwise
    // valid image.
    PutWord(image, H::VersionWord, 0x7E07);
    EXPECT_FALSE(ReadHeader(image).isRecording);
    const unsigned char three[] = {0xB4, 0x0A, 0x07};
    EXPECT_FALSE(clyrdb::ReadOldRecordingHeader(three, sizeof three).isRecording);
    // With a length of 0 the reader must decide without touching the pointer.
    EXPECT_FALSE(clyrdb::ReadOldRecordingHeader(nullptr, 0).isRecording);
}

TEST(OldHeaderTest, ReadsDateAndDescriptionAndFallsBackFromImpossibleDates) {
    struct Case {
        const char* text;
        int year, month, day;
    };
    // The table covers a leap day in a leap year and in an ordinary year, a month above 12, text
    // without numbers, zeros and a year that is too large. "7/2011" has two parts and is taken as
    // month and year, with the day set to 1.
    const Case cases[] = {
        {"12/25/2010", 2010, 12, 25}, {"2/29/2012", 2012, 2, 29}, {"2/29/2011", 1900, 1, 1},
        {"13/01/2011", 1900, 1, 1},   {"no date", 1900, 1, 1},    {"7/2011", 2011, 7, 1},
        {"0/0/0", 1900, 1, 1},        {"1/1/99999", 1900, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string image = RecordingImage(Plan(12, {4}, 0x0001));
        // Replaces the date text alone; the description check at the end of the loop shows that a
        // bad date does not spoil the neighbouring field.
        PutText(image, H::Date, H::DateField, c.text);
        const clyrdb::OldRecordingHeader header = ReadHeader(image);
        EXPECT_EQ(header.date.year, c.year);
        EXPECT_EQ(header.date.month, c.month);
        EXPECT_EQ(header.date.day, c.day);
        EXPECT_EQ(header.description, "Clench test");
    }
}

TEST(OldHeaderTest, TextFieldsEndInsideTheirFields) {
    std::string image = RecordingImage(Plan(12, {4}, 0x0001));
    // Leaves no zero byte in the field, so the reader has to stop at the field's length and not
    // run on into the bytes behind it.
    std::fill_n(image.begin() + H::Description, H::DescriptionField, 'D');
    std::fill_n(image.begin() + H::Date, H::DateField, '1');
    const clyrdb::OldRecordingHeader header = ReadHeader(image);
    // The last byte of the field is given up even when it holds a character, so the longest
    // description is one shorter than the field.
    EXPECT_EQ(header.description, std::string(H::DescriptionField - 1, 'D'));
    // A field full of "1" has no slash and no end mark, and falls back to 1900 like other text
    // that is no date.
    EXPECT_EQ(header.date.year, 1900);
}

TEST(OldHeaderTest, AShortHeaderReadsTheRestAsZero) {
    std::string image = RecordingImage(Plan(12, {4}, 0x0011, 0, 9));
    // Only the first 40 bytes: flags are there, channel table and texts not.
    const clyrdb::OldRecordingHeader header = clyrdb::ReadOldRecordingHeader(
        reinterpret_cast<const unsigned char*>(image.data()), 40);
    ASSERT_TRUE(header.isRecording);
    // The plan's magnification of 9 would give "R" for channel 4 in a full header. It lies beyond
    // the 40 bytes here, reads as zero and gives "F".
    EXPECT_EQ(Text(header.category.emg), "F");
    EXPECT_EQ(header.description, "");
    EXPECT_EQ(header.date.year, 1900);
    // The number of bytes to read is the smaller of the stated length and the known header: 40
    // stays 40, 3000 is cut to H::Size.
    EXPECT_EQ(clyrdb::OldHeaderBytes(40), 40u);
    EXPECT_EQ(clyrdb::OldHeaderBytes(3000), H::Size);
}

// ---- converting a database ---------------------------------------------------

// What the progress function saw: the counts, and the current folder at
// each call. It answers "stop" from call `stopAt` on (0: never).
struct ProgressLog {
    std::vector<int> counts;
    std::vector<fs::path> folders;
    std::size_t stopAt = 0;
};
// LogProgress is handed over as a plain function without a context argument, so it finds the log
// of the running test through this pointer.
ProgressLog* progressLog = nullptr;

// Uses the log without a null check, so it may run only between the fixture's SetUp and TearDown.
bool LogProgress(int done) {
    progressLog->counts.push_back(done);
    progressLog->folders.push_back(fs::current_path());
    // The current call is already in `counts`, so calls are numbered from 1: with stopAt = 2 the
    // second call is the first to answer true.
    return progressLog->stopAt != 0 && progressLog->counts.size() >= progressLog->stopAt;
}

// Adds an empty old database folder and a progress log to the database fixture. A test writes its
// patients and recordings, calls Convert() and then queries the new database.
class OldDatabaseConversionTest : public DatabaseTest {
protected:
    void SetUp() override {
        // Must come first, because the temporary folder used on the next line belongs to the base
        // fixture.
        DatabaseTest::SetUp();
        old = folder->Path() / "old";
        fs::create_directories(old);
        progressLog = &progress;
    }
    void TearDown() override {
        // The log is a member of this fixture, so the pointer must not outlive it.
        progressLog = nullptr;
        DatabaseTest::TearDown();
    }

    // Writes the records back to back with no header or separator. An empty list still creates the
    // file, with a length of zero; `tail` adds raw bytes, such as a record cut short.
    void WritePatients(const std::vector<OldPatient>& patients, const std::string& tail = "") {
        std::ofstream out(old / "PATIENTS.DB", std::ios::binary);
        for (const OldPatient& patient : patients)
            out << RecordBytes(patient);
        out << tail;
    }

    // Writes a recording file into the patient folder `number`; returns its bytes.
    std::string WriteRecording(const std::string& number, const std::string& name,
                               const std::string& image) {
        // `number` may be a relative path: "../x" creates a folder beside the old database and not
        // inside it.
        fs::create_directories(old / number);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a conversion reads it.
        std::ofstream(old / number / name, std::ios::binary) << image;
        return image;
    }
    // The plan is taken by value, so setting its frame count does not change the caller's copy.
    // The image written is returned for comparison with the stored data.
    std::string WriteRecording(const std::string& number, const std::string& name,
                               RecordingPlan plan = Plan(12, {4, 5}, 0x0001)) {
        plan.frames = 300;
        return WriteRecording(number, name, RecordingImage(plan));
    }

    // ConvertDB takes the path of the patients file; the recording folders are looked up beside
    // it.
    bool Convert() {
        return database->ConvertDB((old / "PATIENTS.DB").c_str(), LogProgress);
    }

    std::string Column(const std::string& sql) { return QueryText(sql); }
    // The values of `expression` over the rows of `from`, joined by ",".
    std::string ListOf(const std::string& expression, const std::string& from) {
        // In Firebird, list() gives a blob, which the cast turns into ordinary text. It passes
        // over nulls, so a row whose `expression` is null vanishes from the result. Where order
        // matters, `from` has to be a sorted subquery.
        return QueryText("select cast(list(" + expression + ", ',') as varchar(4000)) from " + from);
    }
    int64_t Count(const std::string& table) { return QueryInt("select count(*) from " + table); }
    // The trace identifiers of the patient with that last name, in order.
    std::string TraceIdsOf(const std::string& lastName) {
        // Finds the patient by last name, so a test need not know the PATNUM given out during the
        // conversion.
        return ListOf("TRACEID", "(select t.TRACEID from TRACE t join PATIENT p on p.PATNUM = t.PATNUM "
                                 "where p.LNAME = '" + lastName + "' order by t.TRACEID)");
    }

    fs::path old;
    ProgressLog progress;
};

TEST_F(OldDatabaseConversionTest, StoresPatientsAndTheirRecordingsByteForByte) {
    WritePatients({{"Ann", "B", "Lee", "F", "03/07/1961", "A17", "12"},
                   {"Tom", "", "Ray", "M", "12/31/1985", "", "7"}});
    const std::string first = WriteRecording("12", "26121201.TRC");
    // The lower-case extension shows that the match on ".TRC" ignores case.
    const std::string second = WriteRecording("12", "26121202.trc", Plan(8, {4}, 0x0001, 48));
    WriteRecording("7", "OLD.TRC", Plan(16, {0, 1}, 0x0010, 0, 1, 79));
    // Not recordings: another extension, and a link to a recording.
    WriteRecording("7", "NOTES.TXT");
    // The target is a valid recording, so following the link would add a trace "LINK" to Ray.
    fs::create_symlink(old / "12" / "26121201.TRC", old / "7" / "LINK.TRC");
    const fs::path before = fs::current_path();

    EXPECT_TRUE(Convert());

    EXPECT_EQ(Count("PATIENT"), 2);
    // Joining text with a null gives null in SQL, so the columns that may be null go through
    // coalesce; otherwise one of them would blank out the whole row.
    EXPECT_EQ(Column("select FNAME || '|' || coalesce(INITIAL, '<null>') || '|' || LNAME || '|' || GENDER || "
                     "'|' || BIRTHDATE || '|' || PATIENTID || '|' || PATINACTIVE || '|' || "
                     "coalesce(PATIMAGE, -1) from PATIENT where LNAME = 'Lee'"),
              "Ann|B|Lee|F|1961-03-07|A17|0|-1");
    // PATIENTID has no coalesce here: the text after the last bar is empty, so the missing
    // identifier was stored as an empty string and not as null.
    EXPECT_EQ(Column("select coalesce(INITIAL, '<null>') || '|' || BIRTHDATE || '|' || PATIENTID "
                     "from PATIENT where LNAME = 'Ray'"),
              "<null>|1985-12-31|");
    EXPECT_TRUE(QueryIsNull("select PATNOTES from PATIENT where LNAME = 'Ray'"));
    EXPECT_TRUE(QueryIsNull("select PATUSERDEFINED from PATIENT where LNAME = 'Ray'"));
    // The trace identifier is the file name without its extension.
    EXPECT_EQ(TraceIdsOf("Lee"), "26121201,26121202");
    EXPECT_EQ(TraceIdsOf("Ray"), "OLD");

    // TRACEDATA holds the recording file compressed with gzip; unpacked, it must match the written
    // bytes exactly.
    EXPECT_EQ(Gunzip(QueryBlob("select TRACEDATA from TRACE where TRACEID = '26121201'")), first);
    EXPECT_EQ(Gunzip(QueryBlob("select TRACEDATA from TRACE where TRACEID = '26121202'")), second);
    // The gain code of 48 in 8-bit samples gives the "R", and without jaw tracking DATAEGN stays
    // null. The closing "00" is the two scan flags.
    EXPECT_EQ(Column("select RECORDDATE || '|' || TRACECOMMENT || '|' || coalesce(DATAEMG, '-') || '|' || "
                     "coalesce(DATAEGN, '-') || '|' || DATAMATSCAN || DATATSCAN from TRACE where TRACEID = "
                     "'26121202'"),
              "2011-03-07|Clench test|R|-|00");
    // "F" is the jaw tracking code at magnification 1, and "SP" comes from trace type 79 together
    // with jaw tracking.
    EXPECT_EQ(Column("select coalesce(DATAEGN, '-') || coalesce(DATAMAST, '-') from TRACE where TRACEID = 'OLD'"),
              "FSP");

    // Once at the start, then after each recording with the patients done.
    EXPECT_THAT(progress.counts, ElementsAre(0, 0, 0, 1));
    // The process's current folder is never changed, not even for a moment.
    for (const fs::path& seen : progress.folders)
        EXPECT_EQ(seen, before);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_THAT(TempFilesLeft(), IsEmpty());
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(OldDatabaseConversionTest, AnEmptyPatientsFileConvertsNothing) {
    WritePatients({});
    EXPECT_TRUE(Convert());
    // The call at the start is made even when there is no patient to convert.
    EXPECT_THAT(progress.counts, ElementsAre(0));
    EXPECT_EQ(Count("PATIENT"), 0);
    EXPECT_EQ(Count("TRACE"), 0);
}

TEST_F(OldDatabaseConversionTest, AShortLastRecordIsIgnored) {
    // The tail is 40 of a record's 78 bytes. The two whole records before it must still be stored,
    // in file order.
    WritePatients({{"Ann", "", "Lee"}, {"Tom", "", "Ray"}}, RecordBytes({"Cut", "", "Off"}).substr(0, 40));
    EXPECT_TRUE(Convert());
    EXPECT_EQ(ListOf("LNAME", "(select LNAME from PATIENT order by PATNUM)"), "Lee,Ray");
}

// Covers both sources of a clash: "Twin" repeats an identifier from the same file, "New" repeats
// one that was in the database before the conversion.
TEST_F(OldDatabaseConversionTest, ADuplicatePatientIdIsStoredEmpty) {
    AddPatient(50, "Kim", "Old");
    Execute("update PATIENT set PATIENTID = 'K1' where PATNUM = 50");
    // Moves the number generator past the row added by hand, so new patients start at 51 and
    // sorting by PATNUM puts "Old" first.
    Execute("set generator PATNUM_GEN to 50");
    WritePatients({{"Ann", "", "Lee", "F", "1/2/1970", "A1", "1"},
                   {"Ann", "", "Twin", "F", "1/2/1970", "A1", "2"},
                   {"Kim", "", "New", "F", "1/2/1970", "K1", "3"}});
    EXPECT_TRUE(Convert());
    // "Twin=" appears in the list at all because the identifier is an empty string; with a null
    // the row would have been left out.
    EXPECT_EQ(ListOf("LNAME || '=' || PATIENTID", "(select LNAME, PATIENTID from PATIENT order by PATNUM)"),
              "Old=K1,Lee=A1,Twin=,New=");
}

TEST_F(OldDatabaseConversionTest, AFolderOutsideTheOldDatabaseGivesNoRecordings) {
    // A folder beside the old database's, reachable by "../x", and a link
    // named like a patient folder that leads to it.
    const fs::path outside = folder->Path() / "x";
    fs::create_directories(outside);
    // Lands in `outside`, since "old/../x" is the same folder.
    WriteRecording("../x", "STOLEN.TRC");
    fs::create_directory_symlink(outside, old / "9");
    // The first four patients have a folder number that must give no recordings: a path leading
    // out, a link leading out, a missing folder and an empty number. The fifth is an ordinary
    // patient, which shows that the conversion goes on after them.
    WritePatients({{"Ann", "", "Up", "F", "1/2/1970", "", "../x"},
                   {"Bo", "", "Link", "F", "1/2/1970", "", "9"},
                   {"Cy", "", "Missing", "F", "1/2/1970", "", "44"},
                   {"Di", "", "Empty", "F", "1/2/1970", "", ""},
                   {"Ed", "", "Fine", "F", "1/2/1970", "", "5"}});
    WriteRecording("5", "OWN.TRC");
    EXPECT_TRUE(Convert());
    // A folder that is not used costs the patient's recordings and not the patient.
    EXPECT_EQ(Count("PATIENT"), 5);
    EXPECT_EQ(ListOf("TRACEID", "TRACE"), "OWN");
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(OldDatabaseConversionTest, ImpossibleDatesAreStoredAsTheFirstOfJanuary1900) {
    WritePatients({{"Ann", "", "Odd", "F", "13/45/1990", "", "1"},
                   {"Bo", "", "Plain", "M", "no date", "", "2"},
                   {"Cy", "", "Next", "F", "2/3/2001", "", "3"}});
    RecordingPlan plan = Plan(12, {4}, 0x0001);
    // February has no 30th day, so the recording's date falls back just as a birth date does.
    plan.date = "02/30/2011";
    WriteRecording("1", "ODD.TRC", plan);
    WriteRecording("3", "NEXT.TRC");
    EXPECT_TRUE(Convert());
    // "Next" comes after two bad dates and keeps its own, so the fallback does not carry over to
    // later records.
    EXPECT_EQ(ListOf("LNAME || '=' || BIRTHDATE", "(select LNAME, BIRTHDATE from PATIENT order by PATNUM)"),
              "Odd=1900-01-01,Plain=1900-01-01,Next=2001-02-03");
    EXPECT_EQ(Column("select cast(RECORDDATE as varchar(10)) from TRACE where TRACEID = 'ODD'"), "1900-01-01");
    EXPECT_EQ(Column("select cast(RECORDDATE as varchar(10)) from TRACE where TRACEID = 'NEXT'"), "2011-03-07");
}

TEST_F(OldDatabaseConversionTest, HeaderLengthsAboveTheKnownHeaderStoreTheWholeFile) {
    // A header of 3000 bytes: the known 2740, then 260 more, then samples.
    std::string image = RecordingImage(Plan(8, {4}, 0x0001, 32));
    // Pushes the samples back by 260 bytes, so that 2740 known bytes and 260 filler bytes make up
    // the stated header length of 3000.
    image.insert(H::Size, std::string(260, '\x55'));
    PutWord(image, H::HeaderLength, 3000);
    const std::string stored = WriteRecording("1", "LONG.TRC", image);
    // Files that are no recording (no format mark, or too short for the
    // mark) are passed over, each with its progress call.
    std::string unmarked = RecordingImage(Plan(12, {4}, 0x0001));
    PutWord(unmarked, H::VersionWord, 0x0107);
    WriteRecording("1", "MARK.TRC", unmarked);
    // The length is given so that the string is exactly these three bytes.
    WriteRecording("1", "TINY.TRC", std::string("\xB4\x0A\x07", 3));
    WritePatients({{"Ann", "", "Lee", "F", "1/2/1970", "", "1"}});
    EXPECT_TRUE(Convert());
    // The known part of the long header is still read: gain 32 in 8-bit samples gives "R". The two
    // unmarked files add no rows.
    EXPECT_EQ(ListOf("TRACEID || '=' || DATAEMG", "TRACE"), "LONG=R");
    EXPECT_EQ(Gunzip(QueryBlob("select TRACEDATA from TRACE")), stored);
    // One call at the start and one for each of the three files; the count stays 0 because their
    // patient is not finished before the last call.
    EXPECT_THAT(progress.counts, ElementsAre(0, 0, 0, 0));
}

TEST_F(OldDatabaseConversionTest, StoppingAfterARecordingKeepsThatPatient) {
    WritePatients({{"Ann", "", "Lee", "F", "1/2/1970", "", "1"}, {"Bo", "", "Ray", "M", "1/2/1970", "", "2"}});
    WriteRecording("1", "A.TRC");
    WriteRecording("1", "B.TRC");
    WriteRecording("2", "C.TRC");
    // Call 1 is the one at the start, so call 2 follows A.TRC. The test relies on A.TRC being
    // converted before B.TRC.
    progress.stopAt = 2; // the call after the first recording
    // A stop asked for by the progress function counts as success, not as an error.
    EXPECT_TRUE(Convert());
    EXPECT_THAT(progress.counts, ElementsAre(0, 0));
    // The patient being worked on is committed with the one trace stored so far; the second
    // patient is never begun.
    EXPECT_EQ(Count("PATIENT"), 1);
    EXPECT_EQ(TraceIdsOf("Lee"), "A");
    EXPECT_THAT(TempFilesLeft(), IsEmpty());
}

TEST_F(OldDatabaseConversionTest, APatientThatFailsIsRolledBackAloneAndTheNextGoesOn) {
    // The database refuses to commit while the patient "Refused" is in
    // the transaction: its rows must all go, the next patient's stay.
    Execute("create exception NO_COMMIT 'commit refused'");
    // The trigger runs at commit, after the inserts have succeeded. Bo's commit can pass only if
    // the refused rows were rolled back first, because the trigger looks for such a row in the
    // whole table.
    Execute("create trigger REFUSE_COMMIT active on transaction commit as begin "
            "if (exists(select 1 from PATIENT where LNAME = 'Refused')) then exception NO_COMMIT; end");
    WritePatients({{"Ann", "", "Refused", "F", "1/2/1970", "", "1"},
                   {"Bo", "", "Kept", "M", "1/2/1970", "", "2"}});
    WriteRecording("1", "A.TRC");
    WriteRecording("1", "B.TRC");
    WriteRecording("2", "C.TRC");
    // One failed patient does not make the conversion as a whole return false.
    EXPECT_TRUE(Convert());
    EXPECT_EQ(ListOf("LNAME", "PATIENT"), "Kept");
    EXPECT_EQ(ListOf("TRACEID", "TRACE"), "C");
    // The failed patient is not counted as done.
    EXPECT_THAT(progress.counts, ElementsAre(0, 0, 0, 0));
    // A single message stands for the whole failed patient, although two of its recordings had
    // been read.
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Conversion Error");
    EXPECT_NE(boxes->Boxes()[0].text.find("commit refused"), std::string::npos) << boxes->Boxes()[0].text;
    EXPECT_THAT(TempFilesLeft(), IsEmpty());
}

TEST_F(OldDatabaseConversionTest, ARefusedPatientOrTraceIsNamedAndSkipped) {
    // The database refuses the patient "Refused" (a trigger of the test),
    // and a trace identifier longer than its 32 characters.
    Execute("create exception NO_PATIENT 'patient refused'");
    // Unlike a refusal at commit, this one makes the insert itself fail, so the patient's
    // recording A.TRC has no row to belong to and must be left out.
    Execute("create trigger REFUSE_PATIENT for PATIENT active before insert as begin "
            "if (new.LNAME = 'Refused') then exception NO_PATIENT; end");
    WritePatients({{"Ann", "", "Refused", "F", "1/2/1970", "R1", "1"},
                   {"Bo", "", "Kept", "M", "1/2/1970", "K1", "2"}});
    WriteRecording("1", "A.TRC");
    // The identifier would be 40 characters long, so this insert fails while the patient and C.TRC
    // are kept.
    WriteRecording("2", std::string(40, 'L') + ".TRC");
    WriteRecording("2", "C.TRC");
    EXPECT_TRUE(Convert());
    EXPECT_EQ(ListOf("LNAME", "PATIENT"), "Kept");
    EXPECT_EQ(ListOf("TRACEID", "TRACE"), "C");
    ASSERT_EQ(boxes->Count(), 2u);
    // The empty initial still leaves its blank and full stop in the message: "Ann . Refused".
    EXPECT_EQ(boxes->Boxes()[0].text, "Error inserting patient: Ann . Refused, Patient ID: R1\n");
    EXPECT_EQ(boxes->Boxes()[1].text, "Error inserting trace file: " + std::string(40, 'L') +
                                          ", Patient Number 2 (Name: Bo  Kept, ID: K1)\n");
}

TEST_F(OldDatabaseConversionTest, AMissingFolderOrPatientsFileIsReported) {
    EXPECT_FALSE(database->ConvertDB((folder->Path() / "nowhere" / "PATIENTS.DB").c_str(), LogProgress));
    const std::string missing = (old / "PATIENTS.DB").string();
    // Here the folder exists and the file does not, which gives a different message from the
    // missing folder before it.
    EXPECT_FALSE(database->ConvertDB(missing.c_str(), LogProgress));
    ASSERT_EQ(boxes->Count(), 2u);
    EXPECT_EQ(boxes->Boxes()[0].text, "Can't find old database folder.");
    EXPECT_EQ(boxes->Boxes()[1].text, "Can't open " + missing + ".");
    EXPECT_EQ(boxes->Boxes()[1].caption, "Database Conversion Error");
    // Both failures come before the call that opens the progress count.
    EXPECT_THAT(progress.counts, IsEmpty());
}

} // namespace
} // namespace dbtest
