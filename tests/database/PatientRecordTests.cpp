// PatientRecord and the old fixed-width patient record of the DOS-era files.

#include "database/PatientRecord.h"
#include "database/ShortDate.h"
#include "database/TOldPatientRecord.h"

#include <gtest/gtest.h>

#include <ostream>

#include <sstream>
#include <string>

namespace {

// Exercises PatientRecord and the fixed-width TOldPatientRecord, alone and where they meet in
// conversion and comparison. OldRecord fills an old record through its setters, which clean and
// cut the text; tests then look at the getters, at the raw bytes, or at a PatientRecord built from
// it. Streaming runs through string streams in memory: the old record is passed by pointer and
// takes 78 bytes, the new one by reference and is written as lines of text. The date tests follow
// both forms a birth date has, the text in DOB and the numbers in BirthDate, since these can
// differ.
TOldPatientRecord OldRecord(const char* first, const char* initial, const char* last,
                            const char* sex, const char* dob, const char* id) {
    TOldPatientRecord old;
    old.FirstName(first);
    old.Initial(initial);
    old.LastName(last);
    old.Sex(sex);
    old.DOB(dob);
    old.PatientId(id);
    return old;
}

TEST(TOldPatientRecordTest, SettersKeepTheStoredLayoutAndRules) {
    // Each argument breaks one rule. Names lose blanks and punctuation, sex keeps its first
    // letter, and the other fields are only cut: the date at 13 characters, both identifiers at 8.
    TOldPatientRecord old =
        OldRecord("Mary Ann", "j.", "O'Neil-Smith", "Female", "03/07/1961 long", "ID123456789");
    old.ClyPatientNumber("123456789");
    EXPECT_EQ(old.FirstName(), "MaryAnn");
    EXPECT_EQ(old.Initial(), "j");
    EXPECT_EQ(old.LastName(), "ONeilSmith");
    EXPECT_EQ(old.Sex(), "F");
    EXPECT_EQ(old.DOB(), "03/07/1961 lo");
    EXPECT_EQ(old.PatientId(), "ID123456");
    EXPECT_EQ(old.ClyPatientNumber(), "12345678");

    // The offsets are the file format and must not move. Each field is followed by room for a
    // closing zero: the last name starts at 18 with 25 characters plus the zero and so ends before
    // 44, and the final field starts at 69 and ends with the zero at 77, which makes 78 bytes.
    const char* bytes = old.Bytes();
    EXPECT_EQ(std::string(bytes + 0, 7), "MaryAnn");
    EXPECT_EQ(bytes[16], 'j');
    EXPECT_EQ(std::string(bytes + 18, 10), "ONeilSmith");
    EXPECT_EQ(bytes[44], 'F');
    EXPECT_EQ(std::string(bytes + 46, 13), "03/07/1961 lo");
    EXPECT_EQ(std::string(bytes + 60, 8), "ID123456");
    EXPECT_EQ(std::string(bytes + 69, 8), "12345678");
    EXPECT_EQ(bytes[77], '\0');
}

TEST(TOldPatientRecordTest, NamesExamineOnlyTheirWidthAndKeepCodePageLetters) {
    TOldPatientRecord old;
    // 30 characters: only the first 25 are examined.
    old.LastName("Abcdefghij-Klmnopqrst-Uvwxyz1234");
    // The width is applied before characters are dropped: the first 25 characters end at "Uvw",
    // and removing two hyphens leaves 23. The gap is not filled from the rest of the name.
    EXPECT_EQ(old.LastName(), "AbcdefghijKlmnopqrstUvw");
    old.FirstName("Ren\xE9\xE9 \xD7 2"); // accented letters stay; the multiplication sign goes
    // Split so that the digit 2 is not taken as part of the hex escape before it.
    EXPECT_EQ(old.FirstName(), "Ren\xE9\xE9"
                               "2");
    old.Initial("-");
    EXPECT_EQ(old.Initial(), "");
    // Each setter clears its whole field first.
    old.FirstName("Al");
    // Compares raw bytes because a getter that stops at the first zero would not show remains. The
    // name before had six characters, so offsets 2 to 5 would still hold some of them.
    EXPECT_EQ(std::string(old.Bytes(), 16), std::string("Al") + std::string(14, '\0'));
}

// The numbers are what conversion to PatientRecord gives for the stored text; checked is the old
// record's own text after CheckDate.
struct DateCase {
    const char* stored;
    const char* checked;
    unsigned short year, month, day;
};

void PrintTo(const DateCase& c, std::ostream* out) {
    *out << '"' << c.stored << '"';
}

class OldBirthDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(OldBirthDateTest, CheckDateAndConversionReadMonthDayYear) {
    const DateCase& c = GetParam();
    TOldPatientRecord old = OldRecord("Ann", "", "Lee", "", c.stored, "");
    // Converted before CheckDate runs, so the conversion has to cope with the text exactly as it
    // was stored.
    PatientRecord converted(old);
    EXPECT_EQ(converted.BirthDate.wYear, c.year);
    EXPECT_EQ(converted.BirthDate.wMonth, c.month);
    EXPECT_EQ(converted.BirthDate.wDay, c.day);
    EXPECT_EQ(converted.DOB, c.stored); // not reformatted
    old.CheckDate();
    EXPECT_EQ(old.DOB(), c.checked);
}

// Two-digit years split between 19 and 20: 1/2/19 becomes 2019 and 1/2/20 becomes 1920. CheckDate
// also drops leading zeros, so 03/07/61 turns into 3/7/1961. Text without all three parts is left
// alone; 4/1985 yields only the year, and 1985 by itself yields nothing.
INSTANTIATE_TEST_SUITE_P(Dates, OldBirthDateTest,
                         ::testing::Values(DateCase{"12/31/05", "12/31/2005", 2005, 12, 31},
                                           DateCase{"12/31/85", "12/31/1985", 1985, 12, 31},
                                           DateCase{"03/07/61", "3/7/1961", 1961, 3, 7},
                                           DateCase{"1/2/20", "1/2/1920", 1920, 1, 2},
                                           DateCase{"1/2/19", "1/2/2019", 2019, 1, 2},
                                           DateCase{"7/4/1985", "7/4/1985", 1985, 7, 4},
                                           DateCase{"1985", "1985", 0, 0, 0},
                                           DateCase{"4/1985", "4/1985", 1985, 0, 0},
                                           DateCase{"", "", 0, 0, 0}));

TEST(TOldPatientRecordTest, ConversionGivesSexFWhenEmptyAndKeepsNames) {
    TOldPatientRecord old = OldRecord("Ann", "B", "Lee", "", "1/2/1980", "77");
    PatientRecord record(old);
    EXPECT_EQ(record.Sex, "F");
    EXPECT_EQ(record.FirstName, "Ann");
    EXPECT_EQ(record.Initial, "B");
    EXPECT_EQ(record.LastName, "Lee");
    EXPECT_EQ(record.PatientId, "77");
    EXPECT_TRUE(record.UserDefined.empty());
    EXPECT_EQ(record.PatNum, 0);
    // The old record itself still has no sex, so the two differ.
    EXPECT_FALSE(record == old);
    // Converting the old record before comparing would give it F as well and hide the difference,
    // so equality has to read its own empty sex.
    old.Sex("F");
    EXPECT_TRUE(record == old);
}

TEST(TOldPatientRecordTest, StreamsThe78BytesAndCleansWhatItReads) {
    // The short year and the trailing blanks are there on purpose, to be cleaned when the record
    // is read back.
    TOldPatientRecord old = OldRecord("Ann", "B", "Lee", "F", "03/07/61", "ID42  ");
    std::stringstream file;
    file << &old;
    // The size counts the zero bytes that fill the fields, so it is the same for any content.
    EXPECT_EQ(file.str().size(), 78u);

    TOldPatientRecord read;
    file >> &read;
    // Still good means the reader took its 78 bytes and did not run into the end of the stream.
    EXPECT_TRUE(file.good());
    EXPECT_EQ(read.DOB(), "3/7/1961");
    EXPECT_EQ(read.PatientId(), "ID42");
    EXPECT_EQ(read.FirstName(), "Ann");

    // A file that runs out leaves the rest zero.
    std::stringstream shortFile(std::string("Bo\0\0", 4));
    // Filled beforehand, so that the empty fields below prove that reading replaces the old
    // content even where the stream has nothing left.
    TOldPatientRecord partial = OldRecord("X", "Y", "Z", "M", "1/1/1", "Q");
    shortFile >> &partial;
    EXPECT_EQ(partial.FirstName(), "Bo");
    EXPECT_EQ(partial.LastName(), "");
    EXPECT_EQ(partial.PatientId(), "");
}

// Leaves UserDefined, Notes and the numbers at their defaults. The date goes through SetBirthDate,
// which sets the DOB text along with the BirthDate numbers.
PatientRecord Patient(const char* first, const char* initial, const char* last, const char* sex,
                      const char* id, unsigned short year, unsigned short month,
                      unsigned short day) {
    PatientRecord record;
    record.FirstName = first;
    record.Initial = initial;
    record.LastName = last;
    record.Sex = sex;
    record.PatientId = id;
    record.SetBirthDate(year, month, day);
    return record;
}

TEST(PatientRecordTest, NewRecordIsEmpty) {
    PatientRecord record;
    EXPECT_TRUE(record.FirstName.empty());
    EXPECT_TRUE(record.DOB.empty());
    EXPECT_EQ(record.PatNum, 0);
    EXPECT_EQ(record.PatImage, 0);
    // Started at 1 so that a sum of 0 proves that all three were written; unsigned values cannot
    // cancel each other out.
    unsigned short y = 1, m = 1, d = 1;
    record.GetBirthDate(y, m, d);
    EXPECT_EQ(y + m + d, 0);
}

TEST(PatientRecordTest, SetBirthDateFormatsValidDatesOnly) {
    PatientRecord record;
    record.SetBirthDate(2011, 3, 7);
    EXPECT_STREQ(record.GetBirthDate(), "03/07/2011");
    // February 30 is no real date: the numbers take it as given, but the text keeps the last valid
    // date. After such a call DOB and BirthDate disagree.
    record.SetBirthDate(2011, 2, 30);
    EXPECT_STREQ(record.GetBirthDate(), "03/07/2011");
    EXPECT_EQ(record.BirthDate.wDay, 30);
    record.SetBirthDate(0, 0, 0);
    EXPECT_STREQ(record.GetBirthDate(), "03/07/2011");
}

TEST(PatientRecordTest, TextFormRoundTripsWithMarksForEmptyFields) {
    PatientRecord record = Patient("Ann", "", "Lee", "F", "", 1961, 3, 7);
    record.UserDefined = "chart7";
    // Notes and PatNum are not part of the text form, so they must be back at their defaults in
    // the record read below.
    record.Notes = "not written";
    record.PatNum = 12;
    std::stringstream file;
    file << record;
    EXPECT_EQ(file.str(), "Ann\n*\nLee\nF\n03/07/1961\n*\n%uD\nchart7\n%doB\n1961\n3\n7\n");

    PatientRecord read;
    file >> read;
    EXPECT_TRUE(read == record);
    EXPECT_EQ(read.Initial, "");
    EXPECT_EQ(read.PatientId, "");
    EXPECT_EQ(read.UserDefined, "chart7");
    EXPECT_EQ(read.DOB, "03/07/1961");
    EXPECT_TRUE(read.Notes.empty());
    EXPECT_EQ(read.PatNum, 0);
}

TEST(PatientRecordTest, TextWithoutBirthDateBlockTakesTheDateFromItsText) {
    std::stringstream file("Bo\nK\nMay\nM\n12/31/85\nP-9\n");
    PatientRecord read;
    file >> read;
    EXPECT_EQ(read.PatientId, "P-9");
    EXPECT_EQ(read.BirthDate.wYear, 1985);
    EXPECT_EQ(read.BirthDate.wMonth, 12);
    EXPECT_EQ(read.BirthDate.wDay, 31);
    // The text is rewritten with a four-digit year here, whereas conversion from an old record
    // keeps it as stored.
    EXPECT_EQ(read.DOB, "12/31/1985");
}

TEST(PatientRecordTest, LastNameWithABlankComesBackWhole) {
    PatientRecord record = Patient("Ann", "B", "van Dyke", "F", "9", 1961, 3, 7);
    std::stringstream file;
    file << record;
    PatientRecord read;
    file >> read;
    EXPECT_EQ(read.LastName, "van Dyke");
    // Reading word by word would have put "Dyke" into this field.
    EXPECT_EQ(read.Sex, "F");
    EXPECT_TRUE(read == record);
}

TEST(PatientRecordTest, EqualityIgnoresNotesNumbersAndDateText) {
    PatientRecord a = Patient("Ann", "B", "Lee", "F", "9", 1961, 3, 7);
    PatientRecord b = a;
    b.Notes = "other";
    b.PatNum = 5;
    b.PatImage = 3;
    // Only the text changes; the BirthDate numbers stay equal, and it is those that count.
    b.DOB = "whatever";
    EXPECT_TRUE(a == b);
    b.UserDefined = "x";
    EXPECT_FALSE(a == b);
}

TEST(PatientRecordTest, MatchInfoFailsOnlyOnContradictions) {
    PatientRecord full = Patient("Ann", "B", "Lee", "F", "9", 1961, 3, 7);
    // The two directions differ only for the date. A zero date on the calling side matches
    // anything, but on the other side it contradicts 1961. An empty text passes on either side, as
    // the empty last initial of namesOnly and of other shows.
    PatientRecord namesOnly;
    namesOnly.FirstName = "Ann";
    namesOnly.LastName = "Lee";
    EXPECT_TRUE(namesOnly.MatchInfo(full));  // 0/0/0 on this side matches any date
    EXPECT_FALSE(full.MatchInfo(namesOnly)); // 1961 against 0
    PatientRecord other = full;
    other.Initial = "";
    EXPECT_TRUE(full.MatchInfo(other));
    other.FirstName = "ann";
    EXPECT_FALSE(full.MatchInfo(other));
    // Starts again from full, so that the day is the only difference left; the name "ann" would
    // already fail, because case counts.
    other = full;
    other.BirthDate.wDay = 8;
    EXPECT_FALSE(full.MatchInfo(other));
}

} // namespace
