// The trace folders' patient file: every field comes back whole, files of
// earlier writers still read, and damaged or oversized files are refused.

#include "database/PatientInfoFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sends PatientRecords through PatientInfoFile::Format and Parse and compares the outcome with the
// original record or with literal file text. The round-trip cases use both directions, the layout
// tests pin the exact output of Format, and the old-file cases give hand-written text to Parse
// alone. Parse returns an optional that is empty for a refused file, so a test asserts that it has
// a value before reading fields. This helper gives each record the birth date 5 June 1970, which
// the round-trip test expects as literal numbers.
PatientRecord Patient(std::string first, std::string initial, std::string last, std::string sex,
                      std::string id, std::string user = "") {
    PatientRecord record;
    record.FirstName = std::move(first);
    record.Initial = std::move(initial);
    record.LastName = std::move(last);
    record.Sex = std::move(sex);
    record.PatientId = std::move(id);
    record.UserDefined = std::move(user);
    record.SetBirthDate(1970, 6, 5);
    return record;
}

struct RoundTrip {
    const char* what;
    PatientRecord record;
};

void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.what; }

class PatientInfoRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PatientInfoRoundTrip, EveryFieldComesBackWhole) {
    const PatientRecord& written = GetParam().record;
    const std::string text = PatientInfoFile::Format(written);
    const std::optional<PatientRecord> read = PatientInfoFile::Parse(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(read->FirstName, written.FirstName);
    EXPECT_EQ(read->Initial, written.Initial);
    EXPECT_EQ(read->LastName, written.LastName);
    EXPECT_EQ(read->Sex, written.Sex);
    EXPECT_EQ(read->PatientId, written.PatientId);
    EXPECT_EQ(read->UserDefined, written.UserDefined);
    EXPECT_EQ(read->DOB, written.DOB);
    // These literals repeat the date set by Patient, so a change there must be made here as well.
    EXPECT_EQ(read->BirthDate.wYear, 1970);
    EXPECT_EQ(read->BirthDate.wMonth, 6);
    EXPECT_EQ(read->BirthDate.wDay, 5);
    // The "line breaks" case has a carriage return inside the last name, so this also shows that
    // Format does not write such a character raw.
    EXPECT_EQ(text.find('\r'), std::string::npos) << "line feeds only";
}

// Each case holds text that the line layout could confuse with its own marks: a star stands for an
// empty field, %uD and %doB open blocks, and %esc announces escaping. The long fields sit at or
// just under MaxField, the longest length expected to pass. Literals such as "\xF1" "ez" are split
// because a hex escape swallows all hex digits that follow, so "\xF1e" would be one character.
INSTANTIATE_TEST_SUITE_P(
    Fields, PatientInfoRoundTrip,
    ::testing::Values(
        RoundTrip{"plain", Patient("Ann", "B", "Lee", "F", "P-17")},
        // "Ñúñez García" in the program's code page.
        RoundTrip{"code-page name with a blank",
                  Patient("\xD1\xFA\xF1"
                          "ez",
                          "", "\xD1\xFA\xF1"
                              "ez Garc\xED" "a",
                          "M", "")},
        RoundTrip{"blanks at the ends", Patient(" Ann ", "B", "  van Dyke", "F", " 12 34 ")},
        RoundTrip{"quotes and tabs", Patient("\"Jo\"", "'", "O'Neil\tSmith", "M", "a\tb")},
        RoundTrip{"line breaks", Patient("Ann\nMarie", "B", "Lee\r\nJones", "F", "x\ny", "u\nv")},
        RoundTrip{"backslashes", Patient("A\\nn", "\\", "Lee\\", "F", "C:\\id")},
        RoundTrip{"a star as initial and id", Patient("Ann", "*", "Lee", "F", "*")},
        RoundTrip{"marks as values", Patient("%uD", "", "%doB", "F", "%esc", "%doB")},
        RoundTrip{"empty first name and initial", Patient("", "", "Lee", "F", "")},
        RoundTrip{"long fields", Patient(std::string(PatientInfoFile::MaxField, 'a'), "Q",
                                         std::string(PatientInfoFile::MaxField - 1, 'b'), "F",
                                         std::string(160, '7'))}));

TEST(PatientInfoFileTest, PlainFieldsAreWrittenInTheLayoutOtherProgramsRead) {
    PatientRecord record = Patient("Ann", "", "van Dyke", "F", "");
    record.UserDefined = "chart 7";
    record.SetBirthDate(1961, 3, 7);
    // The empty initial and id become stars, and the user field gets its own line after %uD. The
    // date appears twice: as text with leading zeros, 03/07/1961, and after %doB as the plain
    // numbers 1961, 3 and 7. Nothing needed escaping, so there is no %esc line.
    EXPECT_EQ(PatientInfoFile::Format(record),
              "Ann\n*\nvan Dyke\nF\n03/07/1961\n*\n%uD\nchart 7\n%doB\n1961\n3\n7\n");
}

TEST(PatientInfoFileTest, AFieldWithALineBreakEscapesTheFileAndSaysSo) {
    PatientRecord record = Patient("Ann\nB", "", "Lee", "F", "");
    record.SetBirthDate(1961, 3, 7);
    // The line break turns into a backslash and the letter n, which keeps the first name on one
    // line, and %esc at the end tells Parse to undo that. With an empty user field the %uD block
    // is left out altogether.
    EXPECT_EQ(PatientInfoFile::Format(record),
              "Ann\\nB\n*\nLee\nF\n03/07/1961\n*\n%doB\n1961\n3\n7\n%esc\n");
}

// One text with the values Parse should find in it. The initial has no field here and is not
// compared.
struct OldFile {
    const char* what;
    const char* text;
    const char* first;
    const char* last;
    const char* sex;
    const char* id;
    int year, month, day;
};

void PrintTo(const OldFile& c, std::ostream* out) { *out << c.what; }

class PatientInfoOldFiles : public ::testing::TestWithParam<OldFile> {};

TEST_P(PatientInfoOldFiles, AreReadAsTheirWriterLaidThemOut) {
    const OldFile& c = GetParam();
    const std::optional<PatientRecord> read = PatientInfoFile::Parse(c.text);
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->FirstName, c.first);
    EXPECT_EQ(read->LastName, c.last);
    EXPECT_EQ(read->Sex, c.sex);
    EXPECT_EQ(read->PatientId, c.id);
    EXPECT_EQ(read->BirthDate.wYear, c.year);
    EXPECT_EQ(read->BirthDate.wMonth, c.month);
    EXPECT_EQ(read->BirthDate.wDay, c.day);
}

// Without a date block, or with one that cannot be read, the date comes from the month/day/year
// text: 12/31/85 gives 1985, 12, 31. When there are no line breaks, the fields are split at blanks
// instead. A backslash followed by n stays two characters unless the file carries the %esc mark,
// because earlier writers did not escape.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PatientInfoOldFiles,
    ::testing::Values(
        OldFile{"lines with the date block",
                "\xD1\xFA\xF1"
                "ez\n*\n\xD1\xFA\xF1"
                "ez Garc\xED" "a\nF\n05/06/1970\n*\n%doB\n1970\n5\n6\n",
                "\xD1\xFA\xF1"
                "ez",
                "\xD1\xFA\xF1"
                "ez Garc\xED" "a",
                "F", "", 1970, 5, 6},
        OldFile{"lines without the date block", "Bo\nK\nMay\nM\n12/31/85\nP-9\n", "Bo", "May", "M",
                "P-9", 1985, 12, 31},
        OldFile{"carriage returns", "Bo\r\nK\r\nMay\r\nM\r\n12/31/85\r\nP-9\r\n", "Bo", "May",
                "M", "P-9", 1985, 12, 31},
        OldFile{"a backslash without the escape mark", "A\\n\n*\nLee\nF\n1/2/1990\n*\n", "A\\n",
                "Lee", "F", "", 1990, 1, 2},
        OldFile{"words on one line", "Bo K May M 12/31/85 P-9 %doB 1985 12 31", "Bo", "May", "M",
                "P-9", 1985, 12, 31},
        OldFile{"a damaged date block", "Bo\nK\nMay\nM\n12/31/85\nP-9\n%doB\nx\n12\n", "Bo",
                "May", "M", "P-9", 1985, 12, 31}));

TEST(PatientInfoFileTest, DamagedOrOversizedFilesAreRefused) {
    const std::string full = PatientInfoFile::Format(Patient("Ann", "B", "Lee", "F", "P"));
    // The first four texts lack required lines or have nothing in them. The fifth has a last name
    // one character over MaxField, and the sixth is valid text padded with MaxBytes blanks, which
    // takes it over the size limit however long the valid part is.
    const std::string cases[] = {
        "",
        "Ann\n*\nLee\n",                       // cut after the last name
        "Ann\n*\nLee\nF\n1/1/1990\n",         // no Patient Id line
        std::string(20, '\n').substr(0, 5),    // five empty lines
        "Ann\n*\n" + std::string(PatientInfoFile::MaxField + 1, 'L') + "\nF\n1/1/1990\n*\n",
        full + std::string(PatientInfoFile::MaxBytes, ' '),
    };
    for (const std::string& text : cases) {
        // Only the first 40 characters are printed on failure, since two of the texts can be very
        // long; substr(0, 40) is also valid for the empty one.
        EXPECT_FALSE(PatientInfoFile::Parse(text).has_value()) << text.substr(0, 40);
    }
}

TEST(PatientInfoFileTest, AnyBytesGiveARecordOrNothing) {
    std::string bytes;
    // Gives each byte value a line of its own, 512 bytes in all. Value 10 is itself a line feed
    // and so produces two empty lines.
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
        bytes += '\n';
    }
    const std::optional<PatientRecord> read = PatientInfoFile::Parse(bytes);
    // The fifth line, where the date text belongs, holds just the byte 4. An unreadable date
    // therefore does not make Parse refuse the file.
    ASSERT_TRUE(read.has_value());
    // The length is given explicitly because the name is a single zero byte, which a plain literal
    // comparison would take for an empty string.
    EXPECT_EQ(read->FirstName, std::string(1, '\0'));
    // Whatever Parse accepted must survive being written and read once more, control characters
    // included.
    const std::optional<PatientRecord> again = PatientInfoFile::Parse(PatientInfoFile::Format(*read));
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(*again == *read);
}

} // namespace
