// Header fields of a recording: channel table, data-present bits, pauses and
// sections, position markers, marked positions, EMG levels, ZQV markers and
// the descriptive texts.

#include <gtest/gtest.h>

#include <string>

#include "tests/data/RecordingTestSupport.h"

namespace {

using namespace recording_test;

// A label keeps at most nine characters: "Masseter-Right" comes back as "Masseter-". A null label
// is accepted and reads as an empty text, the same as in a default record.
TEST(ChannelRecordTest, DefaultsAndLabelLimit) {
    ChannelRecord empty;
    EXPECT_EQ(empty.ChannelNumber(), 0);
    EXPECT_EQ(empty.ChannelGain(), 0);
    EXPECT_EQ(empty.ChannelMagnification(), 1);
    EXPECT_STREQ(empty.ChannelLabel(), "");
    ChannelRecord record(5, 32, 2, "Masseter-Right");
    EXPECT_STREQ(record.ChannelLabel(), "Masseter-");
    record.ChannelNumber(7);
    record.ChannelGain(48);
    EXPECT_EQ(record.ChannelNumber(), 7);
    EXPECT_EQ(record.ChannelGain(), 48);
    ChannelRecord noLabel(1, 0, 1, nullptr);
    EXPECT_STREQ(noLabel.ChannelLabel(), "");
}

// A slot is a position in the table, while a channel number is what the caller stored there.
// Channel 255 sits in slot 1: GetChannelNumber reports it as -1, yet GetChannelOrder still finds
// it when asked for 255.
TEST(ChannelTable, AddChannelAppendsSlotsUpToSixteen) {
    RawDataFile8 recording(100);
    recording.AddChannel(1, 32, "Vertical");
    recording.AddChannel(255, 0, "Velocity-column");
    EXPECT_EQ(recording.NumberOfChannels(), 2);
    EXPECT_EQ(recording.GetChannelNumber(0), 1);
    EXPECT_EQ(recording.GetChannelNumber(1), -1);
    EXPECT_EQ(recording.ChannelGain(0), 32);
    EXPECT_STREQ(recording.ChannelLabel(1), "Velocity-");
    EXPECT_EQ(recording.GetChannelOrder(255), 1);
    // Two slots are taken, so these 18 calls fill the remaining 14 and the last four leave the
    // count at 16. All of them use channel number 4, so a repeated number still takes a new slot.
    for (int i = 2; i < 20; ++i) {
        recording.AddChannel(4, 0, "E");
    }
    EXPECT_EQ(recording.NumberOfChannels(), 16) << "the table holds 16 slots";
}

TEST(ChannelTable, ChannelOrderOnlySearchesSlotsInUse) {
    auto recording = MakeRecording(8, {4, 5, 6, 7}, 1, 100, [](unsigned int, int) { return 0; });
    // The four channels occupy slots 0 to 3, so channel 9 must land in slot 4. This shows that the
    // search covers a slot added after the recording was made.
    recording->AddChannel(9, 0, "x");
    EXPECT_EQ(recording->GetChannelOrder(9), 4);
    EXPECT_TRUE(recording->ChannelPresent(9));
    auto four = MakeRecording(8, {4, 5, 6, 7}, 1, 100, [](unsigned int, int) { return 0; });
    // Slot 5 holds channel 2, but only 4 slots are in use.
    ChannelRecord channels[6] = {ChannelRecord(4, 0, 1, ""), ChannelRecord(5, 0, 1, ""), ChannelRecord(6, 0, 1, ""),
                                 ChannelRecord(7, 0, 1, ""), ChannelRecord(8, 0, 1, ""), ChannelRecord(2, 0, 1, "")};
    // The call with six channels has to come first, since it puts channel 2 into slot 5. The
    // second call then lowers the count to four. Without the first call, the lookup below would
    // fail to find channel 2 even if it searched past the count.
    four->InitializeSampling(6, channels, false);
    four->InitializeSampling(4, channels, false);
    EXPECT_EQ(four->GetChannelOrder(2), 255);
    EXPECT_FALSE(four->ChannelPresent(2));
    // Channel 6 is the third entry, index 2, and is still within the four slots in use. An answer
    // of 255 from the same method, as for channel 2 above, means not found.
    EXPECT_EQ(four->GetChannelOrder(6), 2);
}

TEST(ChannelTable, SlotArgumentsOutsideTheTableAreHarmless) {
    auto recording = MakeRecording(12, {1}, 1, 100, [](unsigned int, int) { return 0; });
    // The slots in the table run from 0 to 15, so 16 is the first index past the end and -1 the
    // last one before the start. Each getter answers with a fixed value here: -1, 0 or an empty
    // text.
    for (int slot : {-1, 16, 1000}) {
        EXPECT_EQ(recording->GetChannelNumber(slot), -1);
        EXPECT_EQ(recording->ChannelGain(slot), 0);
        EXPECT_STREQ(recording->ChannelLabel(slot), "");
    }
    EXPECT_EQ(recording->GetMinimum(9), 0) << "statistics of a channel not recorded";
    EXPECT_EQ(recording->GetChannelOrder(-5), 255);
    EXPECT_EQ(recording->GetChannelOrder(300), 255);
}

// Each row pairs a setter with its query and its bit in the word returned by ChannelsPresent. A
// new data kind needs a row here with its own mask.
TEST(DataPresentBits, EachSetterSetsItsBitAndKeepsTheOthers) {
    struct Bit {
        void (RawDataFile::*enable)();
        bool (RawDataFile::*test)() const;
        unsigned short mask;
    };
    const Bit bits[] = {
        {&RawDataFile::EnableMusclesA, &RawDataFile::MusclesAData, 0x01},
        {&RawDataFile::EnableMusclesB, &RawDataFile::MusclesBData, 0x02},
        {&RawDataFile::EnableMusclesC, &RawDataFile::MusclesCData, 0x04},
        {&RawDataFile::EnableMusclesD, &RawDataFile::MusclesDData, 0x08},
        {&RawDataFile::EnableTranslationData, &RawDataFile::TranslationData, 0x10},
        {&RawDataFile::EnableRotationData, &RawDataFile::RotationData, 0x20},
        {&RawDataFile::EnableVibrationData, &RawDataFile::VibrationData, 0x40},
        {&RawDataFile::EnableTScanData, &RawDataFile::TScanData, 0x80},
        {&RawDataFile::EnableMatScanData, &RawDataFile::MatScanData, 0x100},
    };
    // All rows share this one recording, so the bits pile up: after the first three rows the word
    // must be 0x07, after all nine 0x1FF. A setter that assigned its bit instead of adding it
    // would fail from the second row on.
    RawDataFile recording;
    unsigned short expected = 0;
    for (const Bit& bit : bits) {
        EXPECT_FALSE((recording.*bit.test)());
        (recording.*bit.enable)();
        expected |= bit.mask;
        EXPECT_TRUE((recording.*bit.test)());
        EXPECT_EQ(recording.ChannelsPresent(), expected);
    }
}

// ---- Pauses and sections -------------------------------------------------------------------

TEST(Pauses, TenAtMostAndNoneInAContinuousRecording) {
    // The loop stores the values 100 to 1000 at indexes 0 to 9. The eleventh call is refused
    // through its return value, and neither the count nor the last stored pause changes.
    RawDataFile recording;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(recording.AddPause(100 * (i + 1)));
    }
    EXPECT_FALSE(recording.AddPause(1100));
    EXPECT_EQ(recording.NumberOfPauses(), 10);
    EXPECT_EQ(recording.GetPause(9), 1000);

    // The continuous flag must be set before the call, because AddPause refuses on account of the
    // flag even though the table is still empty.
    RawDataFile continuous;
    continuous.Continuous(true);
    EXPECT_FALSE(continuous.AddPause(5));
    EXPECT_EQ(continuous.NumberOfPauses(), 0);
}

TEST(Pauses, GetDeleteAndClear) {
    RawDataFile recording;
    recording.AddPause(10);
    recording.AddPause(20);
    recording.AddPause(30);
    EXPECT_EQ(recording.GetPause(2), 30);
    EXPECT_EQ(recording.GetPause(3), 0);
    EXPECT_EQ(recording.GetPause(-1), 0);
    // Deleting takes the last pause off, so index 2 reads 0 instead of the old 30. The next
    // AddPause uses that index again and puts 35 there.
    recording.DeleteLastPause();
    EXPECT_EQ(recording.NumberOfPauses(), 2);
    EXPECT_EQ(recording.GetPause(2), 0);
    EXPECT_TRUE(recording.AddPause(35));
    EXPECT_EQ(recording.GetPause(2), 35);
    recording.ClearPauses();
    EXPECT_EQ(recording.NumberOfPauses(), 0);
    // Deleting from an empty list must leave the count at 0. A count of -1 would make the
    // following AddPause write before the table, so the pause added next is checked at index 0.
    recording.DeleteLastPause();
    EXPECT_EQ(recording.NumberOfPauses(), 0);
    EXPECT_TRUE(recording.AddPause(1));
    EXPECT_EQ(recording.GetPause(0), 1);
}

// Valid header indexes run from 0 to 10, one more than the ten pauses a recording takes. Text for
// index 11 or -1 is dropped, and reading index 11 gives an empty text.
TEST(Sections, ElevenHeadersOfAtMost99Characters) {
    RawDataFile recording;
    // The text is 51 characters longer than the limit and goes to the last header, index 10. An
    // overrun there would leave the header table, which the marker count at the end of the test
    // would reveal.
    const std::string longText(150, 'h');
    recording.SaveSectionHeader(0, "Opening");
    recording.SaveSectionHeader(10, longText.c_str());
    recording.SaveSectionHeader(11, "ignored");
    recording.SaveSectionHeader(-1, "ignored");
    EXPECT_STREQ(recording.GetSectionHeader(0), "Opening");
    EXPECT_EQ(std::string(recording.GetSectionHeader(10)), std::string(99, 'h'));
    EXPECT_STREQ(recording.GetSectionHeader(11), "");
    EXPECT_EQ(recording.GetNumberOfPositionMarkers(), 0) << "the last header does not run into the next field";
}

// ---- Position markers -------------------------------------------------------------------------

TEST(PositionMarkers, ThreeAtMostAndDeletionMovesTheLaterOnesDown) {
    RawDataFile recording;
    EXPECT_TRUE(recording.SavePositionMarker(10));
    EXPECT_TRUE(recording.SavePositionMarker(20));
    EXPECT_TRUE(recording.SavePositionMarker(30));
    EXPECT_FALSE(recording.SavePositionMarker(40));
    EXPECT_EQ(recording.GetNumberOfPositionMarkers(), 3);
    // Removing 10 moves 20 and 30 down by one index, so indexes held by a caller for later markers
    // are out of date after a deletion. The vacated index 2 reads 0.
    EXPECT_TRUE(recording.DeletePositionMarker(0));
    EXPECT_EQ(recording.GetNumberOfPositionMarkers(), 2);
    EXPECT_EQ(recording.GetPositionMarker(0), 20u);
    EXPECT_EQ(recording.GetPositionMarker(1), 30u);
    EXPECT_EQ(recording.GetPositionMarker(2), 0u);
    // Index 2 is inside the table of three but no longer in use, so the limit for deleting is the
    // current count and not the table size.
    EXPECT_FALSE(recording.DeletePositionMarker(2)) << "index not below the count";
    EXPECT_EQ(recording.GetPositionMarker(3), 0u);
    EXPECT_TRUE(recording.DeletePositionMarker(1));
    EXPECT_TRUE(recording.DeletePositionMarker(0));
    EXPECT_FALSE(recording.DeletePositionMarker(0));
    EXPECT_EQ(recording.GetNumberOfPositionMarkers(), 0);
}

// ---- Marked positions ----------------------------------------------------------------------------

TEST(MarkedPoints, OldHeaderAnswersFromItsOldPointsUntilANewMark) {
    Image image(4, 12, 1, 1, {7});
    // The old open point is three 16-bit values, two bytes apart, in the order in which
    // GetUserOpenPoint returns them.
    image.header.SetI16(H::OldMarkedPoints, -12);
    image.header.SetI16(H::OldMarkedPoints + 2, 34);
    image.header.SetI16(H::OldMarkedPoints + 4, 56);
    std::istringstream in(image.Bytes());
    // The base class reads just the header and does not upgrade it. The recording therefore still
    // counts as version 4 when the first point is read.
    RawDataFile recording(in);
    int v = 0, a = 0, l = 0;
    recording.GetUserOpenPoint(v, a, l);
    EXPECT_EQ(v, -12);
    EXPECT_EQ(a, 34);
    EXPECT_EQ(l, 56);
    // Neither 70000 nor -70000 fits in 16 bits. Reading both back unchanged shows that the getter
    // has left the old points and answers from the wider fields once a point has been marked.
    recording.MarkUserOpenPoint(70000, -70000, 1);
    recording.GetUserOpenPoint(v, a, l);
    EXPECT_EQ(v, 70000);
    EXPECT_EQ(a, -70000);
    EXPECT_EQ(l, 1);
    FILETIME time;
    recording.GetTime(time); // version 7 now
    // The three points have the sums 6, 15 and 24. As these differ, a point written in the place
    // of another would show.
    recording.MarkUserPoint(1, 2, 3);
    recording.MarkUserClosePoint(4, 5, 6);
    recording.MarkUserForwardPoint(7, 8, 9);
    recording.GetUserPoint(v, a, l);
    EXPECT_EQ(v + a + l, 6);
    recording.GetUserClosePoint(v, a, l);
    EXPECT_EQ(v + a + l, 15);
    recording.GetUserForwardPoint(v, a, l);
    EXPECT_EQ(v + a + l, 24);
}

TEST(MarkedPoints, JawtrackerZeroGoesToTheStatisticsOfItsSlots) {
    // The channels are deliberately out of numeric order: channel 3 is in slot 0 and channel 0 in
    // slot 2. The zero values must therefore be placed by looking up the channel, not by using its
    // number as a slot.
    auto recording = MakeRecording(16, {3, 1, 0}, 1, 100, [](unsigned int, int) { return 0; });
    recording->SetJawtrackerZero(40000, 123, 456);
    int v = 0, a = 0, l = 0;
    recording->GetJawtrackerZero(v, a, l);
    EXPECT_EQ(v, 40000);
    EXPECT_EQ(a, 123);
    EXPECT_EQ(l, 456);
    // The first value goes to the minimum of channel 1, the second and third to the averages of
    // channels 0 and 3. Setting the jawtracker zero thus overwrites these statistics.
    EXPECT_EQ(recording->GetMinimum(1), 40000);
    EXPECT_EQ(recording->GetAverage(0), 123);
    EXPECT_EQ(recording->GetAverage(3), 456);

    // With just channel 4 recorded there is no slot to take the three values, so they are dropped.
    // The getter still writes its outputs: v, a and l hold 40000, 123 and 456 from above and must
    // become 0.
    auto noJaw = MakeRecording(16, {4}, 1, 100, [](unsigned int, int) { return 0; });
    noJaw->SetJawtrackerZero(1, 2, 3);
    noJaw->GetJawtrackerZero(v, a, l);
    EXPECT_EQ(v + a + l, 0);
}

TEST(MarkedPoints, VerticalPositionAndZQVValues) {
    RawDataFile recording;
    recording.MarkVerticalPosition(12.5f);
    recording.SetZQVToothWidth(8.25f);
    recording.SetZQVGoldenVertical(-3.5f);
    recording.SetShimbashiNumber(19.0f);
    EXPECT_FLOAT_EQ(recording.GetMarkedVerticalPosition(), 12.5f);
    EXPECT_FLOAT_EQ(recording.GetZQVToothWidth(), 8.25f);
    EXPECT_FLOAT_EQ(recording.GetZQVGoldenVertical(), -3.5f);
    EXPECT_FLOAT_EQ(recording.GetShimbashiNumber(), 19.0f);
    // The middle value does not fit in 16 bits: 70000 - 65536 leaves 4464, and that is what comes
    // back.
    recording.MarkZQVEdgePosition(-5, 70000, 3);
    int v = 0, a = 0, l = 0;
    recording.GetZQVEdgePosition(v, a, l);
    EXPECT_EQ(v, -5);
    EXPECT_EQ(a, static_cast<short>(70000)) << "stored as 16 bits";
    EXPECT_EQ(l, 3);
}

// ---- EMG levels ---------------------------------------------------------------------------------------

TEST(EMGLevels, RowPerMarkedPositionType) {
    // A row holds eight levels. Three given levels are followed by five zeros, and of ten given
    // levels the last two are dropped.
    RawDataFile recording;
    float open[3] = {1.5f, 2.5f, 3.5f};
    float user[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    recording.SaveEMGLevels(MarkedOpen, open, 3);
    recording.SaveEMGLevels(MarkedUserPoint, user, 10);
    // The save with type 4 must leave the rows checked below as they are. Reading with type -1
    // gives a row of zeros.
    recording.SaveEMGLevels(static_cast<MarkedPositionType>(4), user, 8);
    EXPECT_EQ(recording.GetEMGLevels(MarkedOpen), (EMGLevelRow{1.5f, 2.5f, 3.5f, 0, 0, 0, 0, 0}));
    EXPECT_EQ(recording.GetEMGLevels(MarkedClose), EMGLevelRow{});
    EXPECT_EQ(recording.GetEMGLevels(MarkedUserPoint), (EMGLevelRow{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(recording.GetEMGLevels(static_cast<MarkedPositionType>(-1)), EMGLevelRow{});
    // The labels have indexes 0 to 7 and the same limit of nine characters as a channel label, so
    // "Masseter-L" loses its last letter.
    recording.SetBiteRegEMGLabel(7, "Masseter-L");
    recording.SetBiteRegEMGLabel(8, "ignored");
    EXPECT_STREQ(recording.GetBiteRegEMGLabel(7), "Masseter-");
    EXPECT_STREQ(recording.GetBiteRegEMGLabel(8), "");
    EXPECT_STREQ(recording.GetBiteRegEMGLabel(0), "");
}

// ---- ZQV markers ----------------------------------------------------------------------------------------

TEST(ZQVMarkers, AppendOverwriteAndDelete) {
    RawDataFile recording;
    // Marker n gets values derived from its number, so that a moved marker can be recognised.
    // Marker 2, for example, has the position 2, 20, -2 and levels that start at 2.5.
    for (short n = 0; n < 3; ++n) {
        short position[3] = {static_cast<short>(n), static_cast<short>(10 * n), static_cast<short>(-n)};
        float levels[4] = {n + 0.5f, n + 1.5f, n + 2.5f, n + 3.5f};
        recording.SaveZQVEMGPosition(n, position, levels, 4);
    }
    EXPECT_EQ(recording.GetNumZQVPositions(), 3);
    EXPECT_EQ(recording.GetNumberOfZQVEMGChannels(), 4);

    // Deleting the middle marker has to move position and levels together. Both are therefore
    // checked in slot 1 after the deletion.
    recording.DeleteZQVMarker(1);
    EXPECT_EQ(recording.GetNumZQVPositions(), 2);
    short position[3] = {};
    recording.GetZQVEMGPosition(1, position);
    EXPECT_EQ(position[1], 20) << "marker 2 moved into slot 1";
    EXPECT_FLOAT_EQ(recording.GetZQVEMGLevels(1)[0], 2.5f);
    recording.GetZQVEMGPosition(2, position);
    // The OR is zero just when all three coordinates are zero. The array still holds the position
    // of marker 2 from the previous read, so the getter must overwrite it.
    EXPECT_EQ(position[0] | position[1] | position[2], 0) << "the last used slot is cleared";
    EXPECT_EQ(recording.GetZQVEMGLevels(2), EMGLevelRow{});
    recording.DeleteZQVMarker(2);
    EXPECT_EQ(recording.GetNumZQVPositions(), 2) << "index not below the count";

    // Overwriting an existing slot still raises a count below 8.
    short again[3] = {7, 7, 7};
    float levels[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    // Slot 0 is in use, yet the count goes from 2 to 3. Of the nine levels passed, eight are kept,
    // and the channel count is limited to 8 as well.
    recording.SaveZQVEMGPosition(0, again, levels, 9);
    EXPECT_EQ(recording.GetNumZQVPositions(), 3);
    EXPECT_EQ(recording.GetNumberOfZQVEMGChannels(), 8);
    EXPECT_EQ(recording.GetZQVEMGLevels(0), (EMGLevelRow{9, 9, 9, 9, 9, 9, 9, 9}));

    // The count starts at 3, so the first five calls fill slots 3 to 7. From then on the count
    // itself is 8, an index outside the table, and the last five calls change nothing.
    for (int i = 0; i < 10; ++i) {
        recording.SaveZQVEMGPosition(recording.GetNumZQVPositions(), again, levels, 1);
    }
    EXPECT_EQ(recording.GetNumZQVPositions(), 8);
    recording.SaveZQVEMGPosition(8, again, levels, 1);
    recording.SaveZQVEMGPosition(-1, again, levels, 1);
    recording.GetZQVEMGPosition(8, position);
    EXPECT_EQ(position[0], 0);
    EXPECT_EQ(recording.GetZQVEMGLevels(-1), EMGLevelRow{});
}

// ---- Descriptive texts ------------------------------------------------------------------------------------

struct TextCase {
    const char* name;
    // Setter and getter share one name in RawDataFile. The types of these two pointers select the
    // right overload when the table below takes the address.
    void (RawDataFile::*set)(const char*);
    const char* (RawDataFile::*get)() const;
    // The number of characters kept, not counting the terminating zero.
    std::size_t limit;
};

TEST(DescriptiveTexts, SettersKeepAtMostTheirLimit) {
    const std::string longText(200, 'x');
    const TextCase cases[] = {
        {"Description", &RawDataFile::Description, &RawDataFile::Description, 126},
        {"PatientName", &RawDataFile::PatientName, &RawDataFile::PatientName, 24},
        {"DoctorName", &RawDataFile::DoctorName, &RawDataFile::DoctorName, 24},
        {"Date", &RawDataFile::Date, &RawDataFile::Date, 10},
    };
    for (const TextCase& c : cases) {
        // A new recording for each row keeps the long text of one field from affecting the check
        // of another.
        RawDataFile recording;
        (recording.*c.set)(longText.c_str());
        EXPECT_EQ(std::string((recording.*c.get)()), std::string(c.limit, 'x')) << c.name;
        (recording.*c.set)("short");
        EXPECT_STREQ((recording.*c.get)(), "short") << c.name << ": a shorter text replaces the whole field";
        (recording.*c.set)(nullptr);
        EXPECT_STREQ((recording.*c.get)(), "") << c.name;
    }
    RawDataFile recording;
    char bolus[] = "Chewing-gum";
    recording.BolusType(bolus);
    // Ten characters and the terminating zero fill the field.
    EXPECT_STREQ(recording.BolusType(), "Chewing-gu");
}

TEST(DescriptiveTexts, PatientIdIsStoredWithEightCharacters) {
    // The id is checked in the saved image, and save writes nothing for a recording without
    // frames. That is why this test needs a recording with a frame instead of a plain RawDataFile.
    auto recording = MakeRecording(8, {4}, 1, 100, [](unsigned int, int) { return 0; });
    recording->PatientId("1234567890");
    EXPECT_STREQ(HeaderOf(Save(*recording)).Text(H::PatientId), "12345678");
}

TEST(DescriptiveTexts, PlainValues) {
    // All values are set before the first one is read. A setter that wrote into the field of
    // another would be noticed, which checking each pair on its own would miss.
    RawDataFile recording;
    recording.ChewingSide(2);
    recording.Metronome(1200);
    recording.TraceType(-5);
    recording.QuickScan(1);
    recording.SampleRate(2600);
    recording.SamplePeriod(6000);
    recording.SampleCount(77);
    recording.LateralDeflection(-12);
    recording.MaximumOpening(45);
    recording.LeftExcursion(3);
    recording.RightExcursion(4);
    recording.Protrusion(5);
    recording.ProtrusionDirection(6);
    recording.EMGFunction(2);
    recording.EGNFunction(5);
    recording.SetName("Protocol A");
    EXPECT_EQ(recording.ChewingSide(), 2);
    EXPECT_EQ(recording.Metronome(), 1200);
    EXPECT_EQ(recording.TraceType(), -5);
    EXPECT_EQ(recording.QuickScan(), 1);
    EXPECT_EQ(recording.SampleRate(), 2600);
    EXPECT_EQ(recording.SamplePeriod(), 6000u);
    EXPECT_EQ(recording.SampleCount(), 77u);
    EXPECT_EQ(recording.LateralDeflection(), -12);
    EXPECT_EQ(recording.MaximumOpening(), 45);
    // The four values set above are 3, 4, 5 and 6, which add up to 18.
    EXPECT_EQ(recording.LeftExcursion() + recording.RightExcursion() + recording.Protrusion() +
                  recording.ProtrusionDirection(),
              18);
    EXPECT_EQ(recording.EMGFunction(), 2);
    EXPECT_EQ(recording.EGNFunction(), 5);
    EXPECT_EQ(recording.GetName(), "Protocol A");
    recording.SetName(nullptr);
    EXPECT_EQ(recording.GetName(), "");
}

} // namespace
