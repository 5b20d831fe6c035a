// The recording image: round trips of every width, the header-only reader,
// the upgrades of older versions, header lengths and the name scrambling.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "data/NameScrambler.h"
#include "tests/data/RecordingTestSupport.h"

namespace {

using namespace recording_test;

// ---- Round trips -----------------------------------------------------------------

class RoundTrip : public ::testing::TestWithParam<int> {};

// The image is checked in three stages: its raw header fields, a read of the header alone, and a
// full read compared with the original. A field that is wrong in the file can so be told from one
// that is wrongly read.
TEST_P(RoundTrip, SavedRecordingReadsBackWithEveryField) {
    const int width = GetParam();
    // The largest sample value of the width. It limits the generated samples here and must be the
    // MaximumValue of the copy at the end.
    const unsigned short top = width == 8 ? 255 : width == 12 ? 4095 : 65535;
    auto original = MakeRecording(width, {1, 0, 3, 4}, 50, 200, [&](unsigned int f, int s) {
        // The remainder keeps the samples within the width. For f = 2 and s = 1 the sum is 1075,
        // which becomes 51 at 8 bits and stays 1075 at 12 and 16 bits.
        return static_cast<unsigned short>((f * 37 + static_cast<unsigned int>(s) * 1001) % (top + 1u));
    });
    original->PatientName("Maria Lopez-Smith");
    original->DoctorName("Dr. Jonas Veldt");
    original->Description("Opening and closing, three cycles");
    original->PatientId("P-1234");
    original->Date("03/14/2024");
    original->TraceType('E');
    original->Metronome(800);
    FILETIME time{0x89ABCDEFu, 0x01D9F00Du};
    original->SetTime(time);
    original->AddPause(10);
    original->AddPause(30);
    original->SaveSectionHeader(1, "After the first pause");
    original->SavePositionMarker(25);
    original->MarkUserOpenPoint(120, -40, 7);
    original->EnableTranslationData();
    original->EnableMusclesA();

    const std::string image = Save(*original);
    // 50 frames of 4 channels are 200 samples: 200 bytes after the header at 8 bits and 400 at 12
    // and 16 bits, since a 12-bit sample also takes two bytes. The stored byte count covers the
    // samples without the header.
    ASSERT_EQ(image.size(), H::Size + 50u * 4 * (width == 8 ? 1 : 2));
    const RecordingHeader stored = HeaderOf(image);
    EXPECT_EQ(stored.U16(H::HeaderLength), 2740);
    EXPECT_EQ(stored.U16(H::VersionWord), 0x7F07);
    EXPECT_EQ(stored.U32(H::DataByteCount), image.size() - H::Size);
    EXPECT_EQ(stored.U32(H::DataStart), 0u);
    // 12- and 16-bit images carry the names scrambled, 8-bit ones in plain text.
    EXPECT_EQ(std::strcmp(stored.Text(H::PatientName), "Maria Lopez-Smith") == 0, width == 8);

    // The base class reads the header and stops. MaxIndex stays 0, and the stream is left at the
    // first sample, so a caller could go on reading from there.
    std::istringstream headerStream(image);
    RawDataFile headerOnly(headerStream);
    EXPECT_EQ(headerOnly.FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(headerOnly.DataWidth(), width);
    EXPECT_EQ(headerOnly.MaxIndex(), 0u);
    EXPECT_EQ(headerStream.tellg(), static_cast<std::streamoff>(H::Size));

    auto copy = ReadRecording(width, image);
    ASSERT_EQ(copy->FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(SamplesOf(*copy), SamplesOf(*original));
    EXPECT_STREQ(copy->PatientName(), "Maria Lopez-Smith");
    EXPECT_STREQ(copy->DoctorName(), "Dr. Jonas Veldt");
    EXPECT_STREQ(copy->Description(), "Opening and closing, three cycles");
    EXPECT_STREQ(copy->Date(), "03/14/2024");
    EXPECT_EQ(copy->TraceType(), 'E');
    EXPECT_EQ(copy->Metronome(), 800);
    EXPECT_EQ(copy->SampleRate(), 200);
    EXPECT_EQ(copy->SampleCount(), 50u);
    EXPECT_EQ(copy->SampleTotal(), 50u);
    EXPECT_EQ(copy->NumberOfChannels(), 4);
    EXPECT_EQ(copy->GetChannelNumber(2), 3);
    EXPECT_STREQ(copy->ChannelLabel(3), "C4");
    EXPECT_EQ(copy->DataWidth(), width);
    EXPECT_EQ(copy->MaximumValue(), top);
    FILETIME readTime;
    copy->GetTime(readTime);
    EXPECT_EQ(readTime.dwLowDateTime, time.dwLowDateTime);
    EXPECT_EQ(readTime.dwHighDateTime, time.dwHighDateTime);
    EXPECT_EQ(copy->NumberOfPauses(), 2);
    EXPECT_EQ(copy->GetPause(1), 30);
    EXPECT_STREQ(copy->GetSectionHeader(1), "After the first pause");
    EXPECT_EQ(copy->GetPositionMarker(0), 25u);
    int v = 0, a = 0, l = 0;
    copy->GetUserOpenPoint(v, a, l);
    EXPECT_EQ(v, 120);
    EXPECT_EQ(a, -40);
    EXPECT_EQ(l, 7);
    EXPECT_TRUE(copy->TranslationData());
    EXPECT_TRUE(copy->MusclesAData());
    // The original accepted two pauses, which a continuous recording refuses, yet the copy reports
    // itself as continuous. Pauses are restored from the header and not through AddPause.
    EXPECT_TRUE(copy->Continuous());
    EXPECT_EQ(copy->DataStart(), 0u);
    // The end is counted in samples, 50 frames times 4 channels, and is therefore the same for
    // each width although the byte counts differ.
    EXPECT_EQ(copy->DataEnd(), 200u);
}

INSTANTIATE_TEST_SUITE_P(Widths, RoundTrip, ::testing::Values(8, 12, 16));

TEST(RecordingSave, WritesTheRingFromItsStartAndKeepsTheWritePosition) {
    // A continuous 12-bit ring of 4 frames of 2 channels that wrapped once.
    RawDataFile12 ring(16);
    ChannelRecord channels[2] = {ChannelRecord(4, 0, 1, "A"), ChannelRecord(5, 0, 1, "B")};
    ring.InitializeSampling(2, channels, true);
    // The ring has room for four frames, so frames 5 and 6 replace frames 1 and 2. The oldest
    // frame left is frame 3, which begins at sample index 4, and the next write goes to the same
    // index.
    for (unsigned short f = 1; f <= 6; ++f) {
        unsigned short frame[2] = {f, static_cast<unsigned short>(100 + f)};
        ASSERT_TRUE(ring.write_sample(frame, 2));
    }
    ASSERT_EQ(ring.DataStart(), 4u);
    ASSERT_EQ(ring.DataEnd(), 4u);

    const std::string image = Save(ring);
    const RecordingHeader stored = HeaderOf(image);
    // The samples are written oldest first, so the start in the file is 0. The stored end is still
    // 4, the write position of the ring, and not the number of samples.
    EXPECT_EQ(stored.U32(H::DataStart), 0u);
    EXPECT_EQ(stored.U32(H::DataEnd), 4u);
    EXPECT_EQ(ring.DataStart(), 4u) << "the recording in memory keeps its ring start";

    auto copy = ReadRecording(12, image);
    ASSERT_EQ(copy->FileStatus(), RawDataFile::StatusGood);
    // Frames 3 to 6 in order of time, each with its two channels side by side. Copying the buffer
    // as it lies in memory would give 5, 105, 6, 106 first.
    const std::vector<unsigned short> expected = {3, 103, 4, 104, 5, 105, 6, 106};
    EXPECT_EQ(SamplesOf(*copy), expected);
}

TEST(RecordingSave, RecordingWithoutFramesWritesNothing) {
    RawDataFile16 empty(100);
    ChannelRecord channel(1, 0, 1, "Vert");
    empty.InitializeSampling(1, &channel, false);
    // The status is set to a value other than good beforehand, so that the check after save can
    // show that a refused save leaves it alone.
    empty.FileStatus(RawDataFile::StatusNoBuffer);
    std::ostringstream out;
    EXPECT_FALSE(empty.save(out));
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(empty.FileStatus(), RawDataFile::StatusNoBuffer);

    // The base class holds no samples and refuses to save too. The stream is the one used above
    // and must still be empty.
    RawDataFile base;
    EXPECT_FALSE(base.save(out));
    EXPECT_TRUE(out.str().empty());
}

TEST(RecordingSave, FailedStreamReportsFailure) {
    auto recording = MakeRecording(16, {1}, 10, 100, [](unsigned int f, int) { return f; });
    std::ostringstream out;
    // The stream is already bad before save is called. The recording has ten frames, so the false
    // result comes from the stream and not from missing data.
    out.setstate(std::ios::badbit);
    EXPECT_FALSE(recording->save(out));
}

// ---- Version upgrades of older images -------------------------------------------------

std::string ScrambledField(const char* name) {
    // The field starts as zeros and at most NameField - 1 characters are copied, so the last byte
    // stays zero even for a name that is too long.
    char field[H::NameField] = {};
    std::strncpy(field, name, H::NameField - 1);
    ScrambleName(field, H::NameField, NameDirection::Scramble);
    // The length is given explicitly because the string must keep the zeros after the name.
    // StoreName then replaces the whole field in the header.
    return std::string(field, H::NameField);
}

// Copies the full length of the field without a check, so the offset plus that length must lie
// within the header. The callers pass strings of NameField bytes.
void StoreName(Image& image, std::size_t at, const std::string& field) {
    std::memcpy(image.header.Bytes() + at, field.data(), field.size());
}

struct NameCase {
    int version;
    int width;
    // Tells how the test writes the names into the image; the next member tells whether the reader
    // is expected to unscramble them. The two are separate so that a case can have them disagree.
    bool scrambledInFile;
    bool readerUnscrambles;
};

class NameUpgrade : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameUpgrade, ReaderUnscramblesAsItsWidthAndVersionSay) {
    const NameCase c = GetParam();
    Image image(c.version, c.width, 1, 2, {10, 20});
    // "Ann Berg" has eight characters, and the zeros fill the rest of the field.
    const std::string plain = std::string("Ann Berg") + std::string(H::NameField - 8, '\0');
    StoreName(image, H::PatientName, c.scrambledInFile ? ScrambledField("Ann Berg") : plain);
    StoreName(image, H::DoctorName, c.scrambledInFile ? ScrambledField("Dr Who") : plain);
    auto recording = ReadRecording(c.width, image.Bytes());
    ASSERT_EQ(recording->FileStatus(), RawDataFile::StatusGood);
    // The name is readable when both flags agree: plain and left alone, or scrambled and
    // unscrambled. The case of version 5 at 8 bits has a scrambled name that the reader does not
    // touch, so it must stay unreadable.
    if (c.readerUnscrambles == c.scrambledInFile) {
        EXPECT_STREQ(recording->PatientName(), "Ann Berg");
    } else {
        EXPECT_STRNE(recording->PatientName(), "Ann Berg");
    }
}

// At 12 bits the change lies between versions 3 and 4. The 16-bit reader unscrambles version 2 as
// well, and the 8-bit reader does so in neither of its two cases.
INSTANTIATE_TEST_SUITE_P(Versions, NameUpgrade,
                         ::testing::Values(NameCase{3, 12, false, false}, NameCase{4, 12, true, true},
                                           NameCase{7, 12, true, true}, NameCase{2, 16, true, true},
                                           NameCase{7, 16, true, true}, NameCase{7, 8, false, false},
                                           NameCase{5, 8, true, false}));

class OldPoints : public ::testing::TestWithParam<int> {};

TEST_P(OldPoints, VersionFourTakesTheOld16BitPointsWhereTheNewOnesAreZero) {
    Image image(4, GetParam(), 1, 1, {7});
    image.header.SetI16(H::OldUserPoint, -300);
    image.header.SetI16(H::OldUserPoint + 2, 12);
    image.header.SetI16(H::OldUserPoint + 4, 5);
    // Each old point takes six bytes, three values of two bytes. Offset 6 is thus the first value
    // of the second point, and 12 + 4 the third value of the third point.
    image.header.SetI16(H::OldMarkedPoints + 6, 44);     // close point, vertical
    image.header.SetI16(H::OldMarkedPoints + 12 + 4, -2); // forward point, lateral
    // The second value of the user point is present in both forms, 12 in the old field and 999 in
    // the new one. The upgrade fills in just those new values that are zero, so 999 must survive.
    image.header.SetI32(H::UserPoint + 4, 999);          // already set: kept
    std::istringstream headerStream(image.Bytes());
    RawDataFile headerOnly(headerStream);
    int v = 0, a = 0, l = 0;
    headerOnly.GetUserPoint(v, a, l);
    EXPECT_EQ(v, -300) << "an old header answers from its 16-bit points";

    auto recording = ReadRecording(GetParam(), image.Bytes());
    ASSERT_EQ(recording->FileStatus(), RawDataFile::StatusGood);
    recording->GetUserPoint(v, a, l);
    EXPECT_EQ(v, -300);
    EXPECT_EQ(a, 999);
    EXPECT_EQ(l, 5);
    recording->GetUserClosePoint(v, a, l);
    EXPECT_EQ(v, 44);
    recording->GetUserForwardPoint(v, a, l);
    EXPECT_EQ(l, -2);
    // The version 4 image has zeros in the excursion fields. The upgrade turns them into -1, so
    // that an excursion never measured differs from one of 0.
    EXPECT_EQ(recording->LeftExcursion(), -1);
    EXPECT_EQ(recording->ProtrusionDirection(), -1);
}

INSTANTIATE_TEST_SUITE_P(Widths, OldPoints, ::testing::Values(8, 12, 16));

TEST(VersionUpgrade, VersionFiveGetsUnsetExcursionsAndVersionSixKeepsThem) {
    Image five(5, 12, 1, 1, {7});
    // The stored 33 must be replaced by -1 in version 5 and kept in version 6. A value other than
    // 0 and -1 makes both outcomes visible.
    five.header.SetI32(H::LeftExcursion, 33);
    EXPECT_EQ(ReadRecording(12, five.Bytes())->LeftExcursion(), -1);
    Image six(6, 12, 1, 1, {7});
    six.header.SetI32(H::LeftExcursion, 33);
    six.header.SetI32(H::Protrusion, 9);
    auto recording = ReadRecording(12, six.Bytes());
    EXPECT_EQ(recording->LeftExcursion(), 33);
    EXPECT_EQ(recording->Protrusion(), 9);
}

struct PauseCase {
    int width;
    int count;
    // The number of pauses whose values arrive in the new table. It can be less than the count,
    // which is kept in any case.
    int expectedMoved;
};

class OldPauses : public ::testing::TestWithParam<PauseCase> {};

TEST_P(OldPauses, VersionSixPausesMoveToTheNewTable) {
    const PauseCase c = GetParam();
    Image image(6, c.width, 1, 1, {7});
    image.header.SetI32(H::NumberOfPauses, c.count);
    // All ten old entries are filled whatever the count is. A pause that reads 0 afterwards was
    // therefore not moved, rather than missing from the file.
    for (int i = 0; i < 10; ++i) {
        image.header.SetI32(H::OldPauses + 4 * i, 100 * (i + 1));
    }
    auto recording = ReadRecording(c.width, image.Bytes());
    ASSERT_EQ(recording->FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(recording->NumberOfPauses(), c.count);
    for (int i = 0; i < c.count; ++i) {
        EXPECT_EQ(recording->GetPause(i), i < c.expectedMoved ? 100 * (i + 1) : 0) << "pause " << i;
    }
}

// With five pauses the 8-bit and 12-bit readers move none at all, not even the first four, while
// the 16-bit reader moves five and also the full ten.
INSTANTIATE_TEST_SUITE_P(Widths, OldPauses,
                         ::testing::Values(PauseCase{8, 3, 3}, PauseCase{12, 3, 3}, PauseCase{12, 4, 4},
                                           PauseCase{8, 5, 0}, PauseCase{12, 5, 0}, PauseCase{16, 5, 5},
                                           PauseCase{16, 10, 10}));

TEST(VersionUpgrade, VersionSevenPausesStayWhereTheyAre) {
    Image image(7, 16, 1, 1, {7});
    image.header.SetI32(H::NumberOfPauses, 2);
    // A value in the old table must be ignored in version 7. If the upgrade ran here, the first
    // pause would become 5 instead of 50.
    image.header.SetI32(H::OldPauses, 5);
    image.header.SetI32(H::Pauses, 50);
    image.header.SetI32(H::Pauses + 4, 60);
    auto recording = ReadRecording(16, image.Bytes());
    EXPECT_EQ(recording->GetPause(0), 50);
    EXPECT_EQ(recording->GetPause(1), 60);
}

TEST(VersionUpgrade, StartTimeIsZeroInVersionTwoHeaders) {
    Image image(2, 12, 1, 1, {7});
    image.header.SetU32(H::StartTime, 1234);
    std::istringstream in(image.Bytes());
    RawDataFile headerOnly(in);
    // Starting from 1 and 1 shows that GetTime really writes zeros for version 2 and does not just
    // leave its argument alone. In version 3 the same stored value is returned.
    FILETIME time{1, 1};
    headerOnly.GetTime(time);
    EXPECT_EQ(time.dwLowDateTime, 0u);
    EXPECT_EQ(time.dwHighDateTime, 0u);

    Image three(3, 12, 1, 1, {7});
    three.header.SetU32(H::StartTime, 1234);
    std::istringstream in3(three.Bytes());
    RawDataFile headerOnly3(in3);
    headerOnly3.GetTime(time);
    EXPECT_EQ(time.dwLowDateTime, 1234u);
}

TEST(HeaderOnlyReader, LeavesTheHeaderAsStored) {
    Image image(4, 12, 1, 1, {7});
    StoreName(image, H::PatientName, ScrambledField("Ann Berg"));
    image.header.SetI32(H::LeftExcursion, 5);
    std::istringstream in(image.Bytes());
    RawDataFile headerOnly(in);
    ASSERT_EQ(headerOnly.FileStatus(), RawDataFile::StatusGood);
    // A full read of this version 4 image at 12 bits would unscramble the name and set the
    // excursion to -1. The header-only read does neither, so its callers see the fields as they
    // are in the file.
    EXPECT_STRNE(headerOnly.PatientName(), "Ann Berg");
    EXPECT_EQ(headerOnly.LeftExcursion(), 5) << "no upgrade in a header-only read";
    EXPECT_TRUE(headerOnly.Continuous());
    // No samples were read, so there is no buffer to lock and the result is null.
    EXPECT_EQ(headerOnly.LockDataBuffer(), nullptr);
}

// ---- Header lengths ---------------------------------------------------------------------

TEST(HeaderLength, LongerHeaderIsSkippedToTheSamples) {
    for (int width : {8, 12, 16}) {
        Image image(7, width, 2, 2, {1, 2, 3, 4});
        // The padding puts 60 extra bytes in the image, and the header length announces them. The
        // two must agree, or the reader would start on the wrong byte and return other samples.
        image.padding = 60;
        image.header.SetU16(H::HeaderLength, H::Size + 60);
        auto recording = ReadRecording(width, image.Bytes());
        ASSERT_EQ(recording->FileStatus(), RawDataFile::StatusGood) << width;
        EXPECT_EQ(SamplesOf(*recording), (std::vector<unsigned short>{1, 2, 3, 4})) << width;

        std::istringstream in(image.Bytes());
        RawDataFile headerOnly(in);
        EXPECT_EQ(headerOnly.FileStatus(), RawDataFile::StatusGood);
        EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(H::Size + 60));
    }
}

TEST(HeaderLength, ShorterHeaderLeavesTheRestZeroOrAtTheNewRecordingDefaults) {
    for (int width : {8, 12, 16}) {
        Image image(7, width, 2, 2, {1, 2, 3, 4});
        // The image holds just the first 1000 bytes of the header, followed directly by the
        // samples. A reader that took the full header size would swallow the samples as header
        // fields.
        image.headerBytes = 1000;
        image.header.SetU16(H::HeaderLength, 1000);
        auto recording = ReadRecording(width, image.Bytes());
        ASSERT_EQ(recording->FileStatus(), RawDataFile::StatusGood) << width;
        EXPECT_EQ(SamplesOf(*recording), (std::vector<unsigned short>{1, 2, 3, 4})) << width;
        // Past byte 1000: the 16-bit reader keeps the defaults of a new recording.
        EXPECT_FLOAT_EQ(recording->VoltageScaleFactor(), 1.0f);
        EXPECT_EQ(recording->GetZQVToothWidth(), 0.0f);
        // The scale is read from a newly saved header. It shows how the readers differ on fields
        // that are cut off: 1 is kept at 16 bits, while the 8-bit and 12-bit readers leave 0.
        const float magnetScale = HeaderOf(Save(*recording)).F32(H::MagnetScale);
        EXPECT_EQ(magnetScale, width == 16 ? 1.0f : 0.0f) << width;
    }
}

// ---- Name scrambling ------------------------------------------------------------------------

TEST(NameScrambling, EachTableIsItsOwnInverse) {
    for (char first : {'A', 'a'}) {
        for (int i = 0; i < 26; ++i) {
            char field[3] = {static_cast<char>(first + i), '\0', '\0'};
            ScrambleName(field, sizeof field, NameDirection::Scramble);
            const auto stored = static_cast<unsigned char>(field[0]);
            // Scrambling first replaces a letter by another of the same case and then stores 255
            // minus its code. Taking the difference again undoes the second step and leaves the
            // substitute.
            const char substituted = static_cast<char>(255 - stored);
            ASSERT_TRUE(first == 'A' ? std::isupper(substituted) : std::islower(substituted));
            // Substituting the substitute gives the letter back.
            char again[2] = {substituted, '\0'};
            ScrambleName(again, sizeof again, NameDirection::Scramble);
            // The second pass also complements its result, so this is undone before comparing. If
            // A becomes some letter, that letter must become A; one table can then serve both
            // directions.
            EXPECT_EQ(255 - static_cast<unsigned char>(again[0]), first + i);
        }
    }
}

TEST(NameScrambling, RoundTripAndOtherCharactersOnlyComplemented) {
    char field[H::NameField] = "O'Neil-Smith, Ann 2nd";
    ScrambleName(field, sizeof field, NameDirection::Scramble);
    // Characters other than letters skip the substitution and are just complemented. The letter at
    // index 0 must differ from its plain complement, which proves that it was substituted as well.
    EXPECT_EQ(static_cast<unsigned char>(field[1]), 255 - '\'');
    EXPECT_EQ(static_cast<unsigned char>(field[6]), 255 - '-');
    EXPECT_EQ(static_cast<unsigned char>(field[18]), 255 - '2');
    EXPECT_NE(static_cast<unsigned char>(field[0]), 255 - 'O');
    // Index 21 is the end of the name. The zero there is not complemented to 255, so a scrambled
    // name is still a terminated string.
    EXPECT_EQ(field[21], '\0');
    ScrambleName(field, sizeof field, NameDirection::Unscramble);
    EXPECT_STREQ(field, "O'Neil-Smith, Ann 2nd");
}

TEST(NameScrambling, StaysInsideAnUnterminatedField) {
    // The field is the first five bytes and has no terminating zero. The last of them is given up
    // for the terminator, so the "e" is lost, and the sixth byte stands guard behind the field.
    char memory[6] = {'a', 'b', 'c', 'd', 'e', 'X'};
    ScrambleName(memory, 5, NameDirection::Scramble);
    EXPECT_EQ(memory[4], '\0') << "the field stays terminated";
    EXPECT_EQ(memory[5], 'X') << "nothing after the field is touched";
}

} // namespace
