/*
 * Feeds broken header and data files to the three import filters and checks that each failure
 * returns no recording and shows exactly one warning box with the right text and path. The rows of
 * Cases drive a single parameterized test: Place turns the two file descriptions of a row into
 * paths in the scratch folder, the filter chosen by the row translates them, and the recorded box
 * is compared with the row's message. In the table the read error goes with the header and the
 * damage message with the data file, while the open error occurs with both.
 */
#include "data/CalyraFilter.h"
#include "data/QuelmarFilter.h"
#include "data/RawDataFile.h"
#include "data/RotateFilter.h"
#include "tests/data/import/ImportTestFiles.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

enum class Kind { Calyra, Rotate, Quelmar };

// What a file of a case is: missing, a folder, or these bytes.
struct FileContent {
    // Bytes with an empty string means an empty file, not a missing one: the table expects Damaged
    // for an empty Calyra data file but OpenError for a missing one.
    enum Type { Missing, Folder, Bytes } type = Bytes;
    std::string bytes;
};
FileContent Missing() { return {FileContent::Missing, {}}; }
FileContent Folder() { return {FileContent::Folder, {}}; }
FileContent Bytes(std::string bytes) { return {FileContent::Bytes, std::move(bytes)}; }

// Which file the message names.
enum class Named { Header, Data };

// Each row describes both files, even when one of them is enough to cause the failure, because
// Translate takes both paths.
struct BadCase {
    const char* name;
    Kind kind;
    FileContent header;
    FileContent data;
    const char* text; // the message, with %s for the named file
    Named named;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of BadCase. Failures then print the case name instead of the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

// Declares 40 data bytes for the four jaw columns, which makes 10 frames. It may end after the jaw
// gains, but once an EMG part begins it must be complete. Cases copies this string during run-time
// initialization, so the definition has to stay above that array.
const std::string GoodCalyra = "Good\n0 P 40 TRUE FALSE FALSE\n1 1 1 1\n";

// Byte 306 is the vibration flag. It raises the data needed from 10000 bytes (5 channels of 2000
// samples) to 14000 (7 channels).
std::string Rotation(bool vibration) {
    BinaryHeader header;
    header.Byte(306, vibration ? 1 : 0);
    return header.Bytes();
}

// Byte 305 marks a long recording, which needs 38000 data bytes instead of 19000.
std::string Sonography(bool longRecording) {
    BinaryHeader header;
    header.Byte(305, longRecording ? 1 : 0);
    return header.Bytes();
}

constexpr const char* ReadError = "An error occurred while attempting to read the file %s.";
constexpr const char* OpenError = "Could not open the file %s.";
constexpr const char* Damaged = "The file %s is damaged; use a backup copy.";

// ImportTest already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BadImportTest : public ImportTest, public ::testing::WithParamInterface<BadCase> {
protected:
    // Returns the path in all three cases. For Missing nothing is created, so the filter gets a
    // well-formed path to a file that does not exist.
    std::string Place(const std::string& name, const FileContent& content) {
        switch (content.type) {
        case FileContent::Missing:
            return folder.File(name);
        case FileContent::Folder:
            std::filesystem::create_directory(folder.File(name));
            return folder.File(name);
        case FileContent::Bytes:
            break;
        }
        return Write(name, content.bytes);
    }
};

TEST_P(BadImportTest, FailsWithOneWarningNamingTheFile) {
    const BadCase& c = GetParam();
    const std::string headerFile = Place("old.hdr", c.header);
    const std::string dataFile = Place("old.dat", c.data);
    // An empty path means the setup failed. Without this check the filter could fail for that
    // reason and hide the one under test.
    ASSERT_FALSE(headerFile.empty());
    ASSERT_FALSE(dataFile.empty());

    std::unique_ptr<FileFilter> filter;
    switch (c.kind) {
    case Kind::Calyra:
        filter = std::make_unique<CalyraFilter>();
        break;
    case Kind::Rotate:
        filter = std::make_unique<RotateFilter>();
        break;
    case Kind::Quelmar:
        filter = std::make_unique<QuelmarFilter>();
        break;
    }
    // Translate takes the data file first and the header second. The unique_ptr frees a recording
    // that is returned against expectation.
    std::unique_ptr<RawDataFile> recording(filter->Translate(dataFile.c_str(), headerFile.c_str()));
    EXPECT_EQ(recording, nullptr);

    const auto shown = boxes.Boxes();
    // Has to be fatal, because shown[0] is read below.
    ASSERT_EQ(shown.size(), 1u);
    const std::string& file = c.named == Named::Header ? headerFile : dataFile;
    std::string expected = c.text;
    // Each message needs a %s: without one, find returns npos and replace throws
    // std::out_of_range.
    expected.replace(expected.find("%s"), 2, file);
    EXPECT_EQ(shown[0].text, expected);
    EXPECT_EQ(shown[0].caption, "Error loading file.");
    // The mask keeps just the icon bits, so button flags in the type do not affect the comparison.
    EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONWARNING);
}

// Several sizes miss their limit by one: 39 bytes for a declared 40, 563 for the 564-byte header,
// 9999 for 10000. The size 99999999999 exceeds 32 bits and makes the header unreadable, whereas
// 4294967295 and -1 are reported as a damaged data file. A folder gives the read error as header
// but the open error as data. Flags must be exactly TRUE: true and True leave no channel.
const BadCase Cases[] = {
    // The text header.
    {"CalyraHeaderMissing", Kind::Calyra, Missing(), Bytes(std::string(40, 'x')), OpenError, Named::Header},
    {"CalyraHeaderIsAFolder", Kind::Calyra, Folder(), Bytes(std::string(40, 'x')), ReadError, Named::Header},
    {"CalyraHeaderEmpty", Kind::Calyra, Bytes(""), Bytes(std::string(40, 'x')), ReadError, Named::Header},
    {"CalyraHeaderEndsBeforeTheSize", Kind::Calyra, Bytes("Cut\n0 P"), Bytes(std::string(40, 'x')), ReadError,
     Named::Header},
    {"CalyraHeaderEndsInTheJawGains", Kind::Calyra, Bytes("Cut\n0 P 40 TRUE FALSE FALSE\n1 1"),
     Bytes(std::string(40, 'x')), ReadError, Named::Header},
    {"CalyraHeaderEndsInTheEmgPart", Kind::Calyra, Bytes(GoodCalyra + "100\n1 2"), Bytes(std::string(40, 'x')),
     ReadError, Named::Header},
    {"CalyraSizeNotANumber", Kind::Calyra, Bytes("Bad\n0 P forty TRUE FALSE FALSE\n1 1 1 1\n"),
     Bytes(std::string(40, 'x')), ReadError, Named::Header},
    {"CalyraSizeBeyondThirtyTwoBits", Kind::Calyra, Bytes("Bad\n0 P 99999999999 TRUE FALSE FALSE\n1 1 1 1\n"),
     Bytes(std::string(40, 'x')), ReadError, Named::Header},
    {"CalyraGainBeyondThirtyTwoBits", Kind::Calyra, Bytes("Bad\n0 P 40 TRUE FALSE FALSE\n1 99999999999 1 1\n"),
     Bytes(std::string(40, 'x')), ReadError, Named::Header},
    {"CalyraMuscleSetBeyondTheLabels", Kind::Calyra,
     Bytes("Bad\n0 P 400 FALSE TRUE FALSE\n1 1 1 1\n0\n1 1 1 1\n8\n0 0 0 0\n"), Bytes(std::string(400, 'x')),
     ReadError, Named::Header},
    {"CalyraMuscleSetWithoutASecondGroup", Kind::Calyra,
     Bytes("Bad\n0 P 400 FALSE FALSE TRUE\n1 1 1 1\n0\n1 1 1 1\n7\n0 0 0 0\n"), Bytes(std::string(400, 'x')),
     ReadError, Named::Header},
    {"CalyraNegativeMuscleSet", Kind::Calyra,
     Bytes("Bad\n0 P 400 FALSE TRUE FALSE\n1 1 1 1\n0\n1 1 1 1\n-1\n0 0 0 0\n"), Bytes(std::string(400, 'x')),
     ReadError, Named::Header},
    {"CalyraSizeZero", Kind::Calyra, Bytes("Zero\n0 P 0 TRUE FALSE FALSE\n1 1 1 1\n"), Bytes(std::string(40, 'x')),
     Damaged, Named::Data},
    {"CalyraNoChannel", Kind::Calyra, Bytes("None\n0 P 40 FALSE FALSE FALSE\n1 1 1 1\n"),
     Bytes(std::string(40, 'x')), Damaged, Named::Data},
    {"CalyraFlagsAreCaseSensitive", Kind::Calyra, Bytes("None\n0 P 40 true True FALSE\n1 1 1 1\n"),
     Bytes(std::string(40, 'x')), Damaged, Named::Data},
    // The data file of the text header.
    {"CalyraDataMissing", Kind::Calyra, Bytes(GoodCalyra), Missing(), OpenError, Named::Data},
    {"CalyraDataIsAFolder", Kind::Calyra, Bytes(GoodCalyra), Folder(), OpenError, Named::Data},
    {"CalyraDataShorterThanItsSize", Kind::Calyra, Bytes(GoodCalyra), Bytes(std::string(39, 'x')), Damaged,
     Named::Data},
    {"CalyraDataEmpty", Kind::Calyra, Bytes(GoodCalyra), Bytes(""), Damaged, Named::Data},
    {"CalyraHugeSize", Kind::Calyra, Bytes("Huge\n0 P 4294967295 TRUE TRUE TRUE\n1 1 1 1\n"),
     Bytes(std::string(4096, 'x')), Damaged, Named::Data},
    {"CalyraNegativeSize", Kind::Calyra, Bytes("Negative\n0 P -1 TRUE FALSE FALSE\n1 1 1 1\n"),
     Bytes(std::string(4096, 'x')), Damaged, Named::Data},
    // The binary headers.
    {"RotateHeaderMissing", Kind::Rotate, Missing(), Bytes(std::string(10000, 'x')), OpenError, Named::Header},
    {"RotateHeaderEmpty", Kind::Rotate, Bytes(""), Bytes(std::string(10000, 'x')), ReadError, Named::Header},
    {"RotateHeaderOneByteShort", Kind::Rotate, Bytes(Rotation(false).substr(0, 563)),
     Bytes(std::string(10000, 'x')), ReadError, Named::Header},
    {"RotateHeaderIsAFolder", Kind::Rotate, Folder(), Bytes(std::string(10000, 'x')), ReadError, Named::Header},
    {"RotateDataMissing", Kind::Rotate, Bytes(Rotation(false)), Missing(), OpenError, Named::Data},
    {"RotateDataOneByteShort", Kind::Rotate, Bytes(Rotation(false)), Bytes(std::string(9999, 'x')), Damaged,
     Named::Data},
    {"RotateVibrationDataTooShort", Kind::Rotate, Bytes(Rotation(true)), Bytes(std::string(10000, 'x')), Damaged,
     Named::Data},
    {"QuelmarHeaderMissing", Kind::Quelmar, Missing(), Bytes(std::string(19000, 'x')), OpenError, Named::Header},
    {"QuelmarHeaderTruncated", Kind::Quelmar, Bytes(Sonography(false).substr(0, 300)),
     Bytes(std::string(19000, 'x')), ReadError, Named::Header},
    {"QuelmarDataMissing", Kind::Quelmar, Bytes(Sonography(false)), Missing(), OpenError, Named::Data},
    {"QuelmarDataIsAFolder", Kind::Quelmar, Bytes(Sonography(false)), Folder(), OpenError, Named::Data},
    {"QuelmarLongDataTooShort", Kind::Quelmar, Bytes(Sonography(true)), Bytes(std::string(19000, 'x')), Damaged,
     Named::Data},
};

// The case name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Import, BadImportTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

} // namespace
