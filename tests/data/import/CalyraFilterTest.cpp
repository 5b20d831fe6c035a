/*
 * Checks how the filter for text headers turns valid headers into recordings: channels, labels,
 * gains, rate, duration, description and trace type. Most tests compose a header string, pass it
 * to Import together with a number of pattern bytes and inspect the recording that comes back. The
 * size declared in the header has to agree with the bytes written, and dividing it by the number
 * of channels gives the frames. TraceTypeTest calls the filter directly instead, because the
 * letter it checks depends on the path exactly as passed in.
 */
#include "data/CalyraFilter.h"

#include "data/RawDataFile.h"
#include "tests/data/import/ImportTestFiles.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class CalyraFilterTest : public ImportTest {
protected:
    // Translates a header text and `dataSize` pattern bytes.
    std::unique_ptr<RawDataFile> Import(const std::string& headerText, std::size_t dataSize,
                                        const std::string& dataName = "trace.dat") {
        // Kept in the fixture so that a test can compare the samples after the import; the next
        // call replaces it.
        data = DataPattern(dataSize);
        const std::string dataFile = Write(dataName, data);
        const std::string headerFile = Write("trace.hdr", headerText);
        CalyraFilter filter;
        return std::unique_ptr<RawDataFile>(filter.Translate(dataFile.c_str(), headerFile.c_str()));
    }

    std::string data;
};

// A header of every part: all channel groups, muscle set `set`, and the
// optional trailing part.
std::string FullHeader(unsigned int dataSize, int rateCode, int set) {
    // The leading control character is dropped from the description. A hex escape takes in all hex
    // digits that follow, so the text after \x05 must not begin with a digit or a letter from A to
    // F. This header ends its lines with \r\n, while most others here use \n.
    return "\x05Morning session\r\n"
           "3 PROTOCOL " + std::to_string(dataSize) + " TRUE TRUE TRUE\r\n"
           "1 2 5 10\r\n" +
           std::to_string(rateCode) + "\r\n"
           "20 40 100 200\r\n" +
           std::to_string(set) + "\r\n"
           "0 0 0 0\r\n"
           "X Y 1 2 3 4 5 6 7 8 9 10\r\n";
}

TEST_F(CalyraFilterTest, FullHeaderGivesTwelveChannelsWithTheirSamples) {
    // 1200 bytes over 12 channels make 100 frames.
    auto recording = Import(FullHeader(1200, 100, 4), 1200);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(boxes.Count(), 0u);

    EXPECT_EQ(recording->FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(recording->DataWidth(), 8);
    EXPECT_STREQ(recording->Description(), "Morning session");
    ASSERT_EQ(recording->NumberOfChannels(), 12);
    // The Vel column has no channel number of its own and reports -1.
    const int numbers[12] = {1, 0, 3, -1, 4, 5, 6, 7, 8, 9, 10, 11};
    // EMG labels are padded to five characters, and the comparison includes the trailing blanks.
    const char* labels[12] = {"Vert",  "A/P",   "Lat",   "Vel",   "TA-R ", "MM-R ",
                              "MM-L ", "TA-L ", "TMJ-R", "DA-R ", "DA-L ", "TMJ-L"};
    // The jaw gains 1 2 5 10 and the EMG gains 20 40 100 200 map to the same four codes. The
    // header has one line of EMG gains, which serves both groups of four channels, so the pattern
    // appears three times.
    const int gains[12] = {48, 32, 16, 0, 48, 32, 16, 0, 48, 32, 16, 0};
    for (int slot = 0; slot < 12; ++slot) {
        EXPECT_EQ(recording->GetChannelNumber(slot), numbers[slot]) << slot;
        EXPECT_STREQ(recording->ChannelLabel(slot), labels[slot]) << slot;
        EXPECT_EQ(recording->ChannelGain(slot), gains[slot]) << slot;
    }
    // EMG groups A to D, jaw translation and, for muscle set 4, vibrations.
    EXPECT_EQ(recording->ChannelsPresent(), 0x5F);

    EXPECT_EQ(recording->SampleRate(), 240);
    EXPECT_EQ(recording->SamplePeriod(), 4u * 512u);
    EXPECT_EQ(recording->MaxIndex(), 1200u);
    EXPECT_EQ(recording->SampleTotal(), 100u);
    EXPECT_EQ(recording->SampleCount(), 100u);
    for (unsigned int i = 0; i < 1200; ++i) {
        ASSERT_EQ((*recording)[i], static_cast<unsigned char>(data[i])) << "sample " << i;
    }

    // The statistics cover the whole recording.
    unsigned char lowest = 255;
    unsigned char highest = 0;
    for (unsigned int frame = 0; frame < 100; ++frame) {
        // Frames are interleaved, so slot 6 of a frame lies at frame * 12 + 6.
        const auto value = static_cast<unsigned char>(data[frame * 12 + 6]);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_EQ(recording->GetMinimum(6), lowest);
    EXPECT_EQ(recording->GetMaximum(6), highest);
}

// The first factor of each period is 1000 divided by the rate in whole numbers: 4 for 240, 1 for
// 600 and 0 for 1200, which makes that period 0. The second factor is the 100 frames at rates 50
// and 100, but 512 at 240 and 600. Codes 0 and 7 both give 50 Hz.
TEST_F(CalyraFilterTest, RateCodeGivesRateAndDuration) {
    struct Case {
        int code;
        unsigned short rate;
        unsigned int period;
    };
    // Jaw columns and EMG groups A and B: 8 channels, 100 frames.
    const Case cases[] = {
        {100, 240, 4 * 512}, {1, 1200, 0},       {50, 600, 1 * 512},
        {500, 100, 10 * 100}, {7, 50, 20 * 100}, {0, 50, 20 * 100},
    };
    for (const Case& c : cases) {
        const std::string header = "Rates\n0 P 800 TRUE TRUE FALSE\n1 1 1 1\n" + std::to_string(c.code) +
                                   "\n1 1 1 1\n0\n0 0 0 0\n";
        auto recording = Import(header, 800);
        ASSERT_NE(recording, nullptr) << c.code;
        EXPECT_EQ(recording->SampleRate(), c.rate) << c.code;
        EXPECT_EQ(recording->SamplePeriod(), c.period) << c.code;
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(CalyraFilterTest, JawColumnsAloneAreAlwaysTakenAtFiftyHertz) {
    // Rate code 100 means 240 Hz when EMG channels are present, but has no effect here. The 40
    // bytes make 10 frames of 20 ms each.
    auto recording = Import("Jaw\n0 P 40 TRUE FALSE FALSE\n1 2 5 10\n100\n1 1 1 1\n0\n0 0 0 0\n", 40);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->NumberOfChannels(), 4);
    EXPECT_EQ(recording->ChannelsPresent(), 0x10);
    EXPECT_EQ(recording->SampleRate(), 50);
    EXPECT_EQ(recording->SamplePeriod(), 10u * 20u);
}

TEST_F(CalyraFilterTest, HeaderEndingAfterTheJawGainsKeepsThemUnmapped) {
    // The header may stop right after the last gain, after its line end or after further blank
    // space; none of these counts as a truncated EMG part.
    for (const char* end : {"", "\r\n", "\n  \n"}) {
        auto recording = Import(std::string("Short\n0 P 40 TRUE FALSE FALSE\n1 2 5 10") + end, 40);
        ASSERT_NE(recording, nullptr);
        ASSERT_EQ(recording->NumberOfChannels(), 4);
        // In a complete header the same gains 1 2 5 10 would become 48, 32, 16 and 0.
        EXPECT_EQ(recording->ChannelGain(0), 1);
        EXPECT_EQ(recording->ChannelGain(1), 2);
        EXPECT_EQ(recording->ChannelGain(2), 5);
        EXPECT_EQ(recording->ChannelGain(3), 10);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(CalyraFilterTest, MuscleSetChoosesTheLabelsOfBothGroups) {
    struct Case {
        int set;
        const char* first;  // label of channel 4
        const char* fifth;  // label of channel 8
        bool vibration;
    };
    const Case cases[] = {
        {0, "TA-R ", "TP-R ", false},
        {3, "SCM-R", "TA-R ", false},
        {4, "TA-R ", "TMJ-R", true},
        {6, "CH1  ", "CH5  ", false},
    };
    for (const Case& c : cases) {
        // The jaw flag is FALSE, so the EMG channels start at slot 0: slot 0 is channel 4, and
        // slot 4 is channel 8, the first of the second group.
        const std::string header = "Labels\n0 P 800 FALSE TRUE TRUE\n1 1 1 1\n0\n1 2 5 10\n" +
                                   std::to_string(c.set) + "\n0 0 0 0\n";
        auto recording = Import(header, 800);
        ASSERT_NE(recording, nullptr) << c.set;
        ASSERT_EQ(recording->NumberOfChannels(), 8);
        EXPECT_EQ(recording->GetChannelNumber(0), 4);
        EXPECT_STREQ(recording->ChannelLabel(0), c.first) << c.set;
        EXPECT_EQ(recording->GetChannelNumber(4), 8);
        EXPECT_STREQ(recording->ChannelLabel(4), c.fifth) << c.set;
        EXPECT_EQ(recording->VibrationData(), c.vibration) << c.set;
        EXPECT_EQ(recording->ChannelGain(3), 0) << "EMG gain 10 is the 1X code";
        EXPECT_EQ(recording->ChannelGain(7), 0);
    }
}

TEST_F(CalyraFilterTest, SetWithOnlyItsFirstGroupMayBeTheLastOne) {
    // Set 7 is accepted because just the first group is present; with the second group the same
    // set makes the header unreadable. Its fourth label is CH8.
    auto recording = Import("Last\n0 P 400 FALSE TRUE FALSE\n1 1 1 1\n0\n1 1 1 1\n7\n0 0 0 0\n", 400);
    ASSERT_NE(recording, nullptr);
    EXPECT_STREQ(recording->ChannelLabel(3), "CH8  ");
}

TEST_F(CalyraFilterTest, DescriptionKeepsItsFirstCharacterUnlessItIsAControlCharacter) {
    auto plain = Import("Plain text\n0 P 40 TRUE FALSE FALSE\n1 1 1 1\n", 40);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->Description(), "Plain text");
    // The M ends the hex escape, so the control character is 0x0B and the whole word remains.
    auto marked = Import("\x0BMarked\n0 P 40 TRUE FALSE FALSE\n1 1 1 1\n", 40);
    ASSERT_NE(marked, nullptr);
    EXPECT_STREQ(marked->Description(), "Marked");
}

// Runs inside the scratch folder so that the filter can be given short relative paths whose dots
// are all known. The working directory belongs to the whole process, so it has to be restored for
// the tests that follow.
class TraceTypeTest : public CalyraFilterTest {
protected:
    void SetUp() override {
        CalyraFilterTest::SetUp();
        // Must be saved before the change below, or TearDown would have nothing to return to.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        std::filesystem::create_directory("rec.v2");
        std::filesystem::create_directory("plain");
    }
    // Runs before the fixture's members are destroyed, so the process has left the scratch folder
    // by the time `folder` goes away.
    void TearDown() override { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

// The letter is upper-cased, and A is used when there is none. In abcdefg.dat the dot is at index
// 7, so index 5 gives F. In x.dat the position would lie before the start, and trace has no dot,
// so both give A. In rec.v2/abcdefg.dat the first dot is at index 3, and index 1 gives E.
TEST_F(TraceTypeTest, LetterComesFromTwoPlacesBeforeTheFirstDot) {
    struct Case {
        const char* path;
        short type;
    };
    const Case cases[] = {
        {"abcdefg.dat", 'F'},
        {"ABCDEFG.DAT", 'F'},
        {"trace", 'A'},
        {"x.dat", 'A'},
        {"xy.dat", 'X'},
        {"plain/abcdefg.dat", 'F'},
        {"rec.v2/abcdefg.dat", 'E'}, // the first '.' is in the folder name
    };
    const std::string header = "Types\n0 P 40 TRUE FALSE FALSE\n1 1 1 1\n";
    for (const Case& c : cases) {
        const std::string dataFile = Write(c.path, DataPattern(40));
        const std::string headerFile = Write("types.hdr", header);
        ASSERT_FALSE(dataFile.empty());
        CalyraFilter filter;
        // Passes the relative path of the case, not dataFile: a dot in the scratch folder's own
        // path would change the letter.
        std::unique_ptr<RawDataFile> recording(filter.Translate(c.path, headerFile.c_str()));
        ASSERT_NE(recording, nullptr) << c.path;
        EXPECT_EQ(recording->TraceType(), c.type) << c.path;
    }
}

} // namespace
