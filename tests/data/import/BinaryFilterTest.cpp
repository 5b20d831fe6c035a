/*
 * Checks what the rotation and sonography filters make of well-formed binary headers. Each test
 * builds a 564-byte header field by field, Import writes it beside a generated data pattern and
 * translates the pair, and the recording is then compared with the header values and with the
 * bytes kept in `data`. The flag bytes matter most: they decide the number of channels, the bytes
 * read, the rate and whether the metronome value counts.
 */
#include "data/QuelmarFilter.h"
#include "data/RawDataFile.h"
#include "data/RotateFilter.h"
#include "tests/data/import/ImportTestFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class BinaryFilterTest : public ImportTest {
protected:
    // Each call uses the same two file names and replaces `data`, so a recording has to be
    // compared with its bytes before the next import. The caller owns the result, which is null
    // when the import fails.
    std::unique_ptr<RawDataFile> Import(FileFilter& filter, const BinaryHeader& header, std::size_t dataSize) {
        data = DataPattern(dataSize);
        const std::string dataFile = Write("trace.dat", data);
        const std::string headerFile = Write("trace.hdr", header.Bytes());
        return std::unique_ptr<RawDataFile>(filter.Translate(dataFile.c_str(), headerFile.c_str()));
    }

    // labels and gains are indexed by the slots of numbers and must be at least as long. A wrong
    // channel count ends this helper but not the calling test.
    void ExpectChannels(RawDataFile& recording, const std::vector<int>& numbers,
                        const std::vector<std::string>& labels, const std::vector<int>& gains) {
        ASSERT_EQ(recording.NumberOfChannels(), numbers.size());
        for (int slot = 0; slot < static_cast<int>(numbers.size()); ++slot) {
            EXPECT_EQ(recording.GetChannelNumber(slot), numbers[slot]) << slot;
            EXPECT_EQ(recording.ChannelLabel(slot), labels[slot]) << slot;
            EXPECT_EQ(recording.ChannelGain(slot), gains[slot]) << slot;
        }
    }

    // Holds plain char, which may be signed, so the tests cast to unsigned char before comparing
    // with samples.
    std::string data;
};

// Rotation header: gains vertical 1, anterior/posterior 5, lateral 10,
// joint vibration 7 (no old gain: kept as it is), rotation 2.
BinaryHeader RotationHeader() {
    // The expected channel gains show the mapping of the old codes: 1 becomes 48, 2 becomes 32, 5
    // becomes 16 and 10 becomes 0.
    BinaryHeader header;
    header.Text(0, "Rotation study").Word(258, 1).Word(260, 5).Word(262, 10).Word(264, 7).Word(274, 2);
    // Read as a signed byte and then widened to 16 unsigned bits, -3 appears as 65536 - 3 = 65533.
    header.Byte(286, 0xFD); // metronome value -3
    header.Text(308, "ignored");
    return header;
}

TEST_F(BinaryFilterTest, RotationWithVibrationsHasSevenChannelsAndAnInvertedHorizontalRotation) {
    BinaryHeader header = RotationHeader();
    // Byte 285 makes the metronome value count, and byte 306 adds the two TMJ channels.
    header.Byte(285, 1).Byte(306, 1);
    RotateFilter filter;
    auto recording = Import(filter, header, 14000);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(boxes.Count(), 0u);

    EXPECT_STREQ(recording->Description(), "Rotation study");
    ExpectChannels(*recording, {12, 1, 0, 3, 2, 11, 8}, {"Fron", "Vert", "A/P", "Lat", "Hor", "TMJ-R", "TMJ-L"},
                   {32, 48, 16, 0, 32, 7, 7});
    // Without vibrations the value is 0x30, so the two TMJ channels account for bit 0x40.
    EXPECT_EQ(recording->ChannelsPresent(), 0x70);
    EXPECT_EQ(recording->Metronome(), 65533);
    EXPECT_EQ(recording->SampleRate(), 200);
    EXPECT_EQ(recording->SamplePeriod(), 10000u);
    EXPECT_EQ(recording->SampleCount(), 2000u);
    EXPECT_EQ(recording->FileStatus(), RawDataFile::StatusGood);
    for (unsigned int i = 0; i < 14000; ++i) {
        const unsigned char stored = static_cast<unsigned char>(data[i]);
        // Samples are interleaved by slot, and slot 4 (Hor) is mirrored. Sample 4 is stored as 4 *
        // 7 = 28 and read back as 255 - 28 = 227.
        const unsigned short expected = i % 7 == 4 ? 255 - stored : stored;
        ASSERT_EQ((*recording)[i], expected) << "sample " << i;
    }
}

TEST_F(BinaryFilterTest, RotationWithoutVibrationsReadsTenThousandBytes) {
    RotateFilter filter;
    auto recording = Import(filter, RotationHeader(), 10500); // a longer file: the rest is not read
    ASSERT_NE(recording, nullptr);
    ExpectChannels(*recording, {12, 1, 0, 3, 2}, {"Fron", "Vert", "A/P", "Lat", "Hor"}, {32, 48, 16, 0, 32});
    EXPECT_EQ(recording->ChannelsPresent(), 0x30);
    EXPECT_EQ(recording->Metronome(), 0) << "the metronome value counts only with its flag";
    EXPECT_EQ(recording->MaxIndex(), 10000u);
    EXPECT_EQ(recording->SampleCount(), 2000u);
    // With five channels, 9998 % 5 = 3 is the Lat slot, copied as stored, and 9999 % 5 = 4 is the
    // mirrored Hor slot.
    EXPECT_EQ((*recording)[9998], static_cast<unsigned char>(data[9998])) << "last sample of channel 3";
    EXPECT_EQ((*recording)[9999], 255 - static_cast<unsigned char>(data[9999])) << "last sample of channel 2";
}

// Sonography header: rate codes A and B, gains vertical 2, anterior/posterior
// 1, lateral 5, joint vibration 10, metronome value 60.
BinaryHeader SonographyHeader(short rateA, short rateB, bool metronome, bool translation, bool longRecording) {
    BinaryHeader header;
    // The 33 at offset 264, where rotation headers keep the vibration gain, must not show up: here
    // that gain is the 10 at offset 274, expected as 0.
    header.Text(0, "Sonography").Word(256, rateA).Word(258, 2).Word(260, 1).Word(262, 5).Word(264, 33);
    header.Word(266, rateB).Word(268, 60).Word(274, 10);
    // Likewise the metronome value comes from offset 268. The 0x7F at 286, its place in rotation
    // headers, would give 127 instead of 60.
    header.Byte(285, metronome ? 1 : 0).Byte(286, 0x7F);
    header.Byte(298, translation ? 1 : 0).Byte(305, longRecording ? 1 : 0);
    return header;
}

TEST_F(BinaryFilterTest, SonographyFlagsChooseSizeRateAndTranslation) {
    struct Case {
        short rateA, rateB;
        bool metronome, translation, longRecording;
        unsigned int size, period;
        unsigned short rate, metronomeValue;
        short quickScan;
    };
    const Case cases[] = {
        {3, 4, false, true, false, 19000, 3000, 2600, 0, 0},
        {3, 3, false, false, true, 38000, 6000, 1300, 0, 1},
        {3, 4, true, true, false, 19000, 3000, 1300, 60, 0},
    };
    // The first and third rows differ in the metronome flag alone, which lowers the rate from 2600
    // to 1300 for codes 3 and 4. The long recording doubles the size to 38000 bytes, or 7600
    // frames of five channels, and sets QuickScan.
    for (const Case& c : cases) {
        QuelmarFilter filter;
        auto recording =
            Import(filter, SonographyHeader(c.rateA, c.rateB, c.metronome, c.translation, c.longRecording), c.size);
        ASSERT_NE(recording, nullptr) << c.size;
        EXPECT_STREQ(recording->Description(), "Sonography");
        ExpectChannels(*recording, {8, 1, 0, 3, 11}, {"TMJ-R", "Vert", "A/P", "Lat", "TMJ-L"}, {0, 32, 48, 16, 0});
        EXPECT_EQ(recording->MaxIndex(), c.size);
        EXPECT_EQ(recording->SampleCount(), c.size / 5);
        EXPECT_EQ(recording->SamplePeriod(), c.period);
        EXPECT_EQ(recording->SampleRate(), c.rate);
        EXPECT_EQ(recording->Metronome(), c.metronomeValue);
        EXPECT_EQ(recording->QuickScan(), c.quickScan);
        EXPECT_EQ(recording->TranslationData(), c.translation);
        EXPECT_TRUE(recording->VibrationData());
        EXPECT_EQ((*recording)[c.size - 1], static_cast<unsigned char>(data[c.size - 1]));
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(BinaryFilterTest, SonographyLateralDeflectionIsNumberAndSide) {
    struct Case {
        const char* text;
        short deflection;
    };
    const Case cases[] = {
        {"12R", -12}, {"7L", 7}, {"0R", 0}, {"", 0}, {"R", 0}, {"abcR", 0}, {" 25 R", -25},
        {"99999999999R", -32768}, // beyond the 16-bit field: kept at its end
    };
    // R makes the number negative and L leaves it positive, so 12R gives -12. Text without a
    // number gives 0, and blanks around the number are accepted.
    for (const Case& c : cases) {
        QuelmarFilter filter;
        // Text returns a reference to the temporary header, which lives until the end of this full
        // expression and therefore through the import.
        auto recording = Import(filter, SonographyHeader(3, 3, false, true, false).Text(308, c.text), 19000);
        ASSERT_NE(recording, nullptr) << c.text;
        EXPECT_EQ(recording->LateralDeflection(), c.deflection) << c.text;
    }
}

} // namespace
