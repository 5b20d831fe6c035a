// The recording in memory: the sample ring, cutting back and emptying,
// conversions between widths, gains, and the buffer lock.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/data/RecordingTestSupport.h"

namespace {

using namespace recording_test;

// A 10-frame ring of 2 channels (channels 4 and 5) of the given width.
std::unique_ptr<RawDataFile> TenFrameRing(int width, bool continuous) {
    std::unique_ptr<RawDataFile> ring;
    // The constructors take a size in bytes. Ten frames of 2 samples need 20 bytes at 8 bits, but
    // 40 at 12 or 16 bits, where each sample fills a 2-byte word.
    if (width == 8) {
        ring = std::make_unique<RawDataFile8>(20);
    } else if (width == 12) {
        ring = std::make_unique<RawDataFile12>(40);
    } else {
        ring = std::make_unique<RawDataFile16>(40);
    }
    ChannelRecord channels[2] = {ChannelRecord(4, 16, 2, "TA-R"), ChannelRecord(5, 0, 1, "MM-R")};
    ring->InitializeSampling(2, channels, continuous);
    return ring;
}

// Frame f holds (f, 100 + f).
int Fill(RawDataFile& ring, unsigned short frames) {
    // Counts only the accepted frames, so a caller can tell a refusal from a store. Numbering
    // starts at 1 on each call, which keeps stored samples distinct from the zeros of a flushed
    // buffer.
    int stored = 0;
    for (unsigned short f = 1; f <= frames; ++f) {
        // The sum is an int, and the braces do not allow it to narrow without the cast.
        unsigned short frame[2] = {f, static_cast<unsigned short>(100 + f)};
        stored += ring.write_sample(frame, 2) ? 1 : 0;
    }
    return stored;
}

// The parameter is the sample width in bits. The values stored by these tests stay at or below
// 112, so they fit in a byte and the same expectations hold at each width.
class Ring : public ::testing::TestWithParam<int> {};

// Twelve frames go into room for ten, so the last two land at indexes 0 to 3 and the next write
// position is 4, which is also where the oldest frame starts. DataStart and DataEnd are equal here
// as they are in an empty ring, so the frame count and full() have to tell the two states apart.
TEST_P(Ring, ContinuousRingOverwritesTheOldestFrames) {
    auto ring = TenFrameRing(GetParam(), true);
    EXPECT_EQ(ring->SampleTotal(), 10u);
    EXPECT_EQ(Fill(*ring, 12), 12);
    EXPECT_EQ(ring->DataStart(), 4u);
    EXPECT_EQ(ring->DataEnd(), 4u);
    EXPECT_EQ(ring->SampleCount(), 10u);
    EXPECT_TRUE(ring->full());
    // Frames 11 and 12 overwrote frames 1 and 2.
    EXPECT_EQ((*ring)[0], 11);
    // Index 3 is the second sample of frame 12, 100 + 12. Index 4 begins frame 3, the oldest one
    // left.
    EXPECT_EQ((*ring)[3], 112);
    EXPECT_EQ((*ring)[4], 3);

    // Reordering moves the oldest frame to index 0. DataEnd then becomes 20, one past the last
    // sample, instead of wrapping to 0. Frame 3 ends up at indexes 0 and 1, frame 12 at 18 and 19.
    ring->ReOrderData();
    EXPECT_EQ(ring->DataStart(), 0u);
    EXPECT_EQ(ring->DataEnd(), 20u);
    for (unsigned int f = 0; f < 10; ++f) {
        EXPECT_EQ((*ring)[2 * f], f + 3);
        EXPECT_EQ((*ring)[2 * f + 1], 100 + f + 3);
    }
}

// Without the continuous mode a full ring keeps its oldest frames and turns new ones away. The
// second attempt shows that a refusal leaves the ring refusing, with count, end and first sample
// unchanged.
TEST_P(Ring, FullRingThatIsNotContinuousRefusesFrames) {
    auto ring = TenFrameRing(GetParam(), false);
    EXPECT_EQ(Fill(*ring, 10), 10);
    unsigned short frame[2] = {11, 111};
    EXPECT_FALSE(ring->write_sample(frame, 2));
    EXPECT_FALSE(ring->write_sample(frame, 2));
    EXPECT_EQ(ring->SampleCount(), 10u);
    EXPECT_EQ(ring->DataEnd(), 20u);
    EXPECT_EQ((*ring)[0], 1);
}

TEST_P(Ring, SetOffsetCutsTheRecordingBack) {
    auto ring = TenFrameRing(GetParam(), false);
    Fill(*ring, 10);
    // The offset is a number of frames, not samples. One beyond the 10 recorded frames changes
    // nothing, so SetOffset can shorten a recording but not lengthen it.
    ring->SetOffset(12);
    EXPECT_EQ(ring->SampleCount(), 10u);
    EXPECT_EQ(ring->DataEnd(), 20u);
    // Four frames of 2 channels put the end at sample 8.
    ring->SetOffset(4);
    EXPECT_EQ(ring->SampleCount(), 4u);
    EXPECT_EQ(ring->DataEnd(), 8u);
    // The next frame goes after frame 4.
    Fill(*ring, 1);
    // Fill starts again at 1, so a 1 at index 8 shows that the old frame 5 was replaced.
    EXPECT_EQ((*ring)[8], 1);
    EXPECT_EQ(ring->SampleCount(), 5u);
}

TEST_P(Ring, RewriteAndFlushEmptyTheRecording) {
    auto ring = TenFrameRing(GetParam(), true);
    Fill(*ring, 12);
    // Rewriting resets only the positions and the count. Index 5 still holds the second sample of
    // frame 3, which the twelve-frame fill had not overwritten.
    ring->rewrite();
    EXPECT_EQ(ring->SampleCount(), 0u);
    EXPECT_EQ(ring->DataStart(), 0u);
    EXPECT_EQ(ring->DataEnd(), 0u);
    EXPECT_EQ((*ring)[5], 103) << "rewrite keeps the samples";
    // These three frames cover only indexes 0 to 5, and the rest of the buffer still holds older
    // samples. The loop below therefore shows that flush clears the whole buffer and not just the
    // recorded part.
    Fill(*ring, 3);
    ring->flush();
    EXPECT_EQ(ring->SampleCount(), 0u);
    EXPECT_EQ(ring->DataEnd(), 0u);
    for (unsigned int i = 0; i < ring->MaxIndex(); ++i) {
        EXPECT_EQ((*ring)[i], 0) << i;
    }
}

TEST_P(Ring, IndexedAccessStaysInsideTheBuffer) {
    auto ring = TenFrameRing(GetParam(), false);
    Fill(*ring, 10);
    // Valid indexes are 0 to 19. Reading one past the end, or at the largest unsigned value (what
    // an index of -1 turns into), gives 0.
    EXPECT_EQ((*ring)[20], 0);
    EXPECT_EQ((*ring)[0xFFFFFFFFu], 0);
    // With two arguments, write stores at an index and does not append. Indexes 20 and 1000 are
    // outside the buffer, while 19 is the last one inside it.
    ring->write(20, 77);
    ring->replace(1000, 77);
    ring->write(19, 77);
    EXPECT_EQ((*ring)[19], 77);
    ring->replace(18, 66);
    EXPECT_EQ((*ring)[18], 66);
    // CheckWrap changes its argument in place: a position equal to MaxIndex goes back to 0, and
    // the last valid position stays as it is.
    unsigned int position = 20;
    ring->CheckWrap(position);
    EXPECT_EQ(position, 0u);
    position = 19;
    ring->CheckWrap(position);
    EXPECT_EQ(position, 19u);
}

INSTANTIATE_TEST_SUITE_P(Widths, Ring, ::testing::Values(8, 12, 16));

// Frames are passed as 16-bit words whatever the width of the ring. At 8 bits the upper byte is
// dropped: 0x1234 becomes 0x34, neither scaled to 0x12 nor limited to 0xFF.
TEST(RingWrite, EightBitStoresTheLowByte) {
    auto ring = TenFrameRing(8, false);
    unsigned short frame[2] = {0x1234, 0x00FF};
    ring->write_sample(frame, 2);
    EXPECT_EQ((*ring)[0], 0x34);
    EXPECT_EQ((*ring)[1], 0xFF);
}

// The buffer holds three bytes, so the fourth one replaces the first and leaves the next write
// position at 1. No sampling is set up here, since this append works byte by byte without
// channels.
TEST(RingWrite, ByteAppendWrapsAtTheEndOfTheBuffer) {
    RawDataFile8 recording(3);
    for (unsigned char v : {1, 2, 3, 4}) {
        recording.write(v);
    }
    EXPECT_EQ(recording[0], 4);
    EXPECT_EQ(recording[1], 2);
    EXPECT_EQ(recording.DataEnd(), 1u);
    EXPECT_EQ(recording.SampleCount(), 0u) << "the byte append does not count frames";
}

TEST(RingWrite, AcquisitionThreadAppendsWhileTheDisplayReads) {
    // Room for exactly 20000 frames of 3 two-byte samples. The recording is not continuous, so one
    // frame more would be refused and the totals checked at the end are exact.
    RawDataFile16 recording(3 * 2 * 20000);
    ChannelRecord channels[3] = {ChannelRecord(4, 0, 1, "A"), ChannelRecord(5, 0, 1, "B"), ChannelRecord(6, 0, 1, "C")};
    recording.InitializeSampling(3, channels, false);
    std::atomic<bool> done{false};
    // The lambda uses the recording and the flag by reference, so the thread has to be joined
    // before either goes out of scope.
    std::thread writer([&] {
        for (unsigned short f = 0; f < 20000; ++f) {
            unsigned short frame[3] = {f, f, f};
            recording.write_sample(frame, 3);
        }
        done = true;
    });
    // The display only ever sees whole frames.
    while (!done) {
        // The end position may move only by whole frames. If it advanced sample by sample, this
        // loop could see a remainder of 1 or 2. The checks are EXPECT and not ASSERT because an
        // early return would destroy a thread that is still joinable, which terminates the
        // program.
        const unsigned int end = recording.DataEnd();
        EXPECT_EQ(end % 3, 0u);
        EXPECT_LE(recording.SampleCount() * 3, 60000u);
    }
    // Joining makes all the writer's stores visible to the exact checks that follow.
    writer.join();
    EXPECT_EQ(recording.SampleCount(), 20000u);
    EXPECT_EQ(recording.DataEnd(), 60000u);
    EXPECT_EQ(recording[59999], 19999);
}

// ---- Construction -----------------------------------------------------------------

TEST(NewRecording, HeaderDefaults) {
    // A plain RawDataFile has a header but no sample buffer. Reads then give 0, locking gives null
    // and writing is refused.
    RawDataFile recording;
    EXPECT_EQ(recording.FileStatus(), RawDataFile::StatusInvalid);
    EXPECT_FALSE(recording.Continuous());
    EXPECT_EQ(recording.MaxIndex(), 0u);
    EXPECT_FLOAT_EQ(recording.ScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(recording.VoltageScaleFactor(), 1.0f);
    // For the excursions and the protrusion, -1 means not set. An unused channel slot reads as -1
    // as well.
    EXPECT_EQ(recording.LeftExcursion(), -1);
    EXPECT_EQ(recording.RightExcursion(), -1);
    EXPECT_EQ(recording.Protrusion(), -1);
    EXPECT_EQ(recording.ProtrusionDirection(), -1);
    for (int slot = 0; slot < 16; ++slot) {
        EXPECT_EQ(recording.GetChannelNumber(slot), -1);
    }
    EXPECT_EQ(recording.MaximumValue(), 255);
    EXPECT_EQ(recording.LockDataBuffer(), nullptr);
    EXPECT_EQ(recording[0], 0);
    unsigned short frame[1] = {1};
    EXPECT_FALSE(recording.write_sample(frame, 1));
    // The magnet scale is checked in the header bytes of a saved recording, not through the
    // recording object.
    const std::string image = Save(*recording_test::MakeRecording(12, {4}, 1, 100, [](unsigned int, int) { return 1; }));
    const RecordingHeader stored = HeaderOf(image);
    EXPECT_FLOAT_EQ(stored.F32(H::MagnetScale), 1.0f);
}

TEST(NewRecording, WidthsSizeTheirBuffers) {
    // MaxIndex counts samples, not bytes: 100 bytes hold 100 samples at 8 bits but 50 at 12 or 16
    // bits. A 12-bit sample takes a full word, yet its maximum stays 4095.
    RawDataFile8 eight(100);
    EXPECT_EQ(eight.FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(eight.MaxIndex(), 100u);
    EXPECT_EQ(eight.DataWidth(), 8);
    EXPECT_EQ(eight.MaximumValue(), 255);
    RawDataFile12 twelve(100);
    EXPECT_EQ(twelve.MaxIndex(), 50u);
    EXPECT_EQ(twelve.DataWidth(), 12);
    EXPECT_EQ(twelve.MaximumValue(), 4095);
    RawDataFile16 sixteen(100);
    EXPECT_EQ(sixteen.MaxIndex(), 50u);
    EXPECT_EQ(sixteen.DataWidth(), 16);
    EXPECT_EQ(sixteen.MaximumValue(), 65535);
    // The multipliers are ready straight after construction, before any call to
    // InitializeSampling.
    EXPECT_FLOAT_EQ(sixteen.GainMultiplier(0), 1.0f / 65536);
}

TEST(NewRecording, EmptyBufferIsNotAvailable) {
    // The unsigned literal matches a size exactly, while a plain 0 would convert just as well to
    // the recording pointers that other constructors take.
    RawDataFile16 none(0u);
    EXPECT_EQ(none.FileStatus(), RawDataFile::StatusNoBuffer);
    EXPECT_EQ(none.MaxIndex(), 0u);
    unsigned short frame[1] = {1};
    // A full continuous ring overwrites instead of refusing, so in this mode the refusal comes
    // from the missing buffer.
    none.Continuous(true);
    EXPECT_FALSE(none.write_sample(frame, 1));
}

TEST(NewRecording, InitializeSamplingFillsTheChannelTable) {
    RawDataFile12 recording(2 * 3 * 10);
    // The second argument is the gain code and the third the magnification. The slot follows the
    // order in this array and not the channel number: channel 1 is in slot 0 and channel 0 in slot
    // 1.
    ChannelRecord channels[3] = {ChannelRecord(1, 32, 5, "Vertical-axis"), ChannelRecord(0, 16, 2, "A/P"),
                                 ChannelRecord(3, 48, 200, "Lat")};
    recording.InitializeSampling(3, channels, true);
    EXPECT_TRUE(recording.Continuous());
    EXPECT_EQ(recording.NumberOfChannels(), 3);
    EXPECT_EQ(recording.SampleTotal(), 10u);
    EXPECT_EQ(recording.SampleCount(), 0u);
    // Labels are cut to nine characters.
    EXPECT_STREQ(recording.ChannelLabel(0), "Vertical-");
    EXPECT_EQ(recording.ChannelGain(2), 48);
    // As a signed byte, 200 would read as -56.
    EXPECT_EQ(recording.ChannelMagnification(2), 200) << "the magnification byte is unsigned";
    EXPECT_EQ(recording.GetChannelNumber(3), -1);
    EXPECT_EQ(recording.ChannelGain(3), 0);
    EXPECT_STREQ(recording.ChannelLabel(3), "");
    EXPECT_FLOAT_EQ(recording.GainMultiplier(0), 1.0f / 4096) << "12-bit gains computed";

    // A count of 0 still applies the continuous flag but leaves the channel table alone.
    recording.InitializeSampling(0, channels, false);
    EXPECT_FALSE(recording.Continuous());
    EXPECT_EQ(recording.NumberOfChannels(), 3) << "a count of 0 changes nothing else";
}

// ---- Copies and conversions ----------------------------------------------------------------

TEST(Conversion, EightBitCopyIsLinearFromIndexZero) {
    // Twelve frames make the ring wrap, so the source starts at index 4. The copy reports start 0
    // and end 20, but its samples keep their buffer order: index 0 still holds frame 11. Call
    // ReOrderData first where order in time matters.
    auto ring = TenFrameRing(8, true);
    Fill(*ring, 12);
    // The copying constructors choose the conversion by pointer type. The cast is unchecked, so it
    // has to match the width the recording was made with.
    auto& eight = static_cast<RawDataFile8&>(*ring);
    RawDataFile8 copy(&eight);
    EXPECT_EQ(copy.FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(copy.DataStart(), 0u);
    EXPECT_EQ(copy.DataEnd(), 20u);
    EXPECT_EQ(copy.MaxIndex(), 20u);
    EXPECT_EQ(copy.SampleTotal(), 10u);
    EXPECT_EQ(SamplesOf(copy), SamplesOf(eight));
}

TEST(Conversion, TwelveBitCopyComputesStatistics) {
    // Slot 0 (channel 4) holds 0 to 9 and slot 1 (channel 5) holds 100 to 109. The statistics are
    // asked for by channel number, not by slot, and the mean of 4.5 on channel 4 is reported as 4.
    auto source = MakeRecording(12, {4, 5}, 10, 100, [](unsigned int f, int s) { return 100 * s + f; });
    RawDataFile12 copy(static_cast<RawDataFile12*>(source.get()));
    EXPECT_EQ(copy.FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(SamplesOf(copy), SamplesOf(*source));
    EXPECT_EQ(copy.DataEnd(), 20u);
    EXPECT_EQ(copy.GetMaximum(5), 109);
    EXPECT_EQ(copy.GetMinimum(5), 100);
    EXPECT_EQ(copy.GetAverage(4), 4);
}

TEST(Conversion, EightToTwelveBitsMultipliesBySixteen) {
    // The channels are recorded with magnification 1 and gain code 32. The 5 found after widening
    // therefore comes from the code and not from the stored magnification.
    auto source = MakeRecording(8, {4, 1}, 4, 100, [](unsigned int f, int s) { return s == 0 ? 200 : 10 + f; }, 32);
    source->MarkUserPoint(10, -3, 2);
    RawDataFile12 wide(static_cast<RawDataFile8*>(source.get()));
    EXPECT_EQ(wide.FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(wide.DataWidth(), 12);
    EXPECT_EQ(wide.MaximumValue(), 4095);
    EXPECT_EQ(wide.MaxIndex(), 8u);
    EXPECT_EQ(wide[0], 3200);
    // Index 7 is slot 1 of frame 3, whose 8-bit value is 10 + 3. Marked points are scaled by the
    // same 16 as the samples, and negative coordinates keep their sign.
    EXPECT_EQ(wide[7], 13 * 16);
    EXPECT_EQ(wide.ChannelMagnification(0), 5) << "magnification follows the 8-bit gain code";
    EXPECT_FLOAT_EQ(wide.GainMultiplier(32), 0.2f / 4096);
    int v = 0, a = 0, l = 0;
    wide.GetUserPoint(v, a, l);
    EXPECT_EQ(v, 160);
    EXPECT_EQ(a, -48);
    EXPECT_EQ(wide.GetMaximum(1), 13 * 16);
}

TEST(Conversion, EightToSixteenBitsShiftsSamplesAndPointsByEight) {
    auto source = MakeRecording(8, {4}, 2, 100, [](unsigned int, int) { return 200; });
    source->MarkUserOpenPoint(10, -1, 0);
    RawDataFile16 wide(static_cast<RawDataFile8*>(source.get()));
    EXPECT_EQ(wide.FileStatus(), RawDataFile::StatusGood);
    // 200 times 256 is 51200, which is above the signed 16-bit range, so samples and statistics
    // have to stay unsigned.
    EXPECT_EQ(wide[0], 51200);
    EXPECT_EQ(wide.DataWidth(), 16);
    EXPECT_EQ(wide.MaximumValue(), 65535);
    EXPECT_FLOAT_EQ(wide.GainMultiplier(0), 1.0f / 65536);
    int v = 0, a = 0, l = 0;
    wide.GetUserOpenPoint(v, a, l);
    EXPECT_EQ(v, 2560);
    EXPECT_EQ(a, -256);
    EXPECT_EQ(wide.GetMaximum(4), 51200) << "statistics follow the samples";
}

TEST(Conversion, TwelveToSixteenBitsShiftsByFour) {
    auto source = MakeRecording(12, {4, 5}, 3, 100, [](unsigned int f, int s) { return 4095 - f - s; });
    source->MarkUserForwardPoint(-7, 100, 4095);
    RawDataFile16 wide(static_cast<RawDataFile12*>(source.get()));
    // Full scale 4095 becomes 65520, not 65535, because the shift fills the low four bits with
    // zeros. Index 5 is slot 1 of frame 2, so its source value is 4095 - 2 - 1.
    EXPECT_EQ(wide[0], 4095 << 4);
    EXPECT_EQ(wide[5], (4095 - 3) << 4);
    int v = 0, a = 0, l = 0;
    wide.GetUserForwardPoint(v, a, l);
    EXPECT_EQ(v, -112);
    EXPECT_EQ(a, 1600);
    EXPECT_EQ(l, 65520);

    // Copying between equal widths must not scale again: a second factor of 16 would turn -112
    // into -1792.
    RawDataFile16 same(&wide);
    EXPECT_EQ(SamplesOf(same), SamplesOf(wide));
    EXPECT_EQ(same.DataWidth(), 16);
    EXPECT_EQ(same.MaximumValue(), 65535);
    same.GetUserForwardPoint(v, a, l);
    EXPECT_EQ(v, -112) << "a 16-bit copy keeps the points";
}

TEST(Conversion, CopyHeaderTakesAllHeaderBytes) {
    auto source = MakeRecording(16, {1, 0}, 2, 500, [](unsigned int, int) { return 7; });
    source->Description("copied");
    RawDataFile target;
    // The target has no sample buffer, so only the header is carried over.
    target.CopyHeader(source.get());
    EXPECT_STREQ(target.Description(), "copied");
    EXPECT_EQ(target.SampleRate(), 500);
    EXPECT_EQ(target.NumberOfChannels(), 2);
}

// ---- Gains ------------------------------------------------------------------------------------

struct GainCase {
    int width;
    // This scale is written into the image before it is read; the next field is what ScaleFactor
    // must then report.
    float storedScale;
    float expectedScale;
    float unit; // multiplier of gain code 0
    unsigned short maximum;
};

class GainMultipliers : public ::testing::TestWithParam<GainCase> {};

TEST_P(GainMultipliers, ComputedAfterEveryRead) {
    const GainCase c = GetParam();
    // The smallest useful image: one channel, one frame and a single sample.
    Image image(7, c.width, 1, 1, {1});
    image.header.SetF32(H::ScaleFactor, c.storedScale);
    image.header.SetF32(H::GainMultipliers, 123.0f); // stale values are recomputed
    auto recording = ReadRecording(c.width, image.Bytes());
    ASSERT_EQ(recording->FileStatus(), RawDataFile::StatusGood);
    EXPECT_FLOAT_EQ(recording->ScaleFactor(), c.expectedScale);
    // Codes 0 to 63 have multipliers. Code 8 shares the one of 0, and 63 the one of 48. A code
    // outside that range gives 1, which leaves a sample unscaled.
    EXPECT_FLOAT_EQ(recording->GainMultiplier(0), c.unit);
    EXPECT_FLOAT_EQ(recording->GainMultiplier(8), c.unit);
    EXPECT_FLOAT_EQ(recording->GainMultiplier(16), c.unit * 0.5f);
    EXPECT_FLOAT_EQ(recording->GainMultiplier(32), c.unit * 0.2f);
    EXPECT_FLOAT_EQ(recording->GainMultiplier(48), c.unit * 0.1f);
    EXPECT_FLOAT_EQ(recording->GainMultiplier(63), c.unit * 0.1f);
    EXPECT_FLOAT_EQ(recording->GainMultiplier(64), 1.0f);
    EXPECT_FLOAT_EQ(recording->GainMultiplier(-1), 1.0f);
    EXPECT_EQ(recording->MaximumValue(), c.maximum);
}

// A stored scale of 0 is read as 1 at 12 and 16 bits but stays 0 at 8 bits, where the multiplier
// is 1/256 even so. Other scales go straight into the multiplier: 2 at 12 bits gives 2/4096.
INSTANTIATE_TEST_SUITE_P(Widths, GainMultipliers,
                         ::testing::Values(GainCase{8, 0.0f, 0.0f, 1.0f / 256, 255},
                                           GainCase{12, 0.0f, 1.0f, 1.0f / 4096, 4095},
                                           GainCase{12, 2.0f, 2.0f, 2.0f / 4096, 4095},
                                           GainCase{16, 0.0f, 1.0f, 1.0f / 65536, 65535},
                                           GainCase{16, 0.5f, 0.5f, 0.5f / 65536, 65535}));

TEST(Gains, TwelveBitMultipliersOfUnitScale) {
    RawDataFile12 recording(10);
    // The steps for codes 0, 16, 32 and 48 divide by 1, 2, 5 and 10, so 4096 grows to 8192, 20480
    // and 40960.
    EXPECT_FLOAT_EQ(recording.GainMultiplier(0), 1.0f / 4096);
    EXPECT_FLOAT_EQ(recording.GainMultiplier(16), 1.0f / 8192);
    EXPECT_FLOAT_EQ(recording.GainMultiplier(32), 1.0f / 20480);
    EXPECT_FLOAT_EQ(recording.GainMultiplier(48), 1.0f / 40960);
}

TEST(Gains, HardwareGainOfTheChannelTimesTheMultiplierOfTheSlot) {
    auto recording = MakeRecording(12, {4, 1, 255, 11}, 1, 100, [](unsigned int, int) { return 0; });
    recording->AddChannel(0, 0, "A/P");
    ChannelRecord channels[4] = {ChannelRecord(4, 16, 1, "TA-R"), ChannelRecord(1, 0, 1, "Vert"),
                                 ChannelRecord(255, 32, 1, "Vel"), ChannelRecord(11, 48, 1, "TA-L")};
    recording->InitializeSampling(4, channels, false);
    // Channel 4 takes the first entry and channel 11 the last. The values 1000 and 2500 give
    // hardware gains of 5 and 2, in both cases 5000 divided by the entry.
    double amplifiers[8] = {1000, 1, 1, 1, 1, 1, 1, 2500};
    recording->SetHardwareGains(amplifiers);
    EXPECT_DOUBLE_EQ(recording->gain_as_float(0), 5.0 * (1.0 / 8192));
    EXPECT_DOUBLE_EQ(recording->gain_as_float(1), 1.0 / 4096) << "an unset hardware gain counts as 1";
    // The multipliers are floats, and 1/20480 has no exact binary form. The expected value has to
    // pass through float too, or the double comparison would fail on the rounding. The powers of
    // two above are exact in both types.
    EXPECT_DOUBLE_EQ(recording->gain_as_float(2), 1.0 * static_cast<double>(1.0f / 20480));
    EXPECT_DOUBLE_EQ(recording->gain_as_float(3), 2.0 * static_cast<double>(0.1f / 4096));
    // A slot outside the table gives 0, unlike an unset hardware gain, which counts as 1.
    EXPECT_DOUBLE_EQ(recording->gain_as_float(16), 0.0);
    EXPECT_DOUBLE_EQ(recording->gain_as_float(-1), 0.0);
}

TEST(Gains, CodeTables) {
    auto recording = MakeRecording(8, {1, 4, 5, 6, 7}, 1, 100, [](unsigned int, int) { return 0; });
    const int codes[5] = {16, 0, 32, 48, 8};
    ChannelRecord channels[5];
    for (int slot = 0; slot < 5; ++slot) {
        // Slot 0 gets channel 1, and slots 1 to 4 get channels 4 to 7. Slot 4 has an unlisted gain
        // code and a magnification of 0, to reach both fallbacks.
        channels[slot] = ChannelRecord(slot == 0 ? 1 : slot + 3, codes[slot], slot == 4 ? 0 : slot + 1, "x");
    }
    recording->InitializeSampling(5, channels, false);
    const char* strings[5] = {"2X", "1X", "5X", "10X", "?"};
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_STREQ(recording->GainString(slot), strings[slot]) << slot;
    }
    EXPECT_STREQ(recording->GainString(16), "?");
    // GainInMM takes a channel number and gives 10 divided by the magnification: code 16 on
    // channel 1 gives 5. An unlisted code gives 0 here, whereas GainToMagnification treats it as
    // 1.
    EXPECT_EQ(recording->GainInMM(1), 5);
    EXPECT_EQ(recording->GainInMM(4), 10);
    EXPECT_EQ(recording->GainInMM(5), 2);
    EXPECT_EQ(recording->GainInMM(6), 1);
    EXPECT_EQ(recording->GainInMM(7), 0);
    EXPECT_EQ(recording->GainInMM(9), 0) << "channel not recorded";
    EXPECT_EQ(recording->VelocityGain(), 125);
    EXPECT_DOUBLE_EQ(RawDataFile::GainToMagnification(16), 2);
    EXPECT_DOUBLE_EQ(RawDataFile::GainToMagnification(32), 5);
    EXPECT_DOUBLE_EQ(RawDataFile::GainToMagnification(48), 10);
    EXPECT_DOUBLE_EQ(RawDataFile::GainToMagnification(0), 1);
    EXPECT_DOUBLE_EQ(RawDataFile::GainToMagnification(8), 1);
    EXPECT_EQ(recording->ChannelMagnification(3), 4);
    EXPECT_EQ(recording->ChannelMagnification(4), 1) << "a stored 0 reads as 1";
    EXPECT_EQ(recording->ChannelMagnification(5), 1) << "slot not in use";
    EXPECT_EQ(recording->ChannelMagnification(-3), 1);
}

TEST(Gains, VelocityGainByTheVerticalChannel) {
    // The gain is 250 divided by the magnification of channel 1, which sits in slot 1, so it is
    // found by number and not by position. The unlisted code 8 counts as a magnification of 1.
    const std::pair<int, int> cases[] = {{0, 250}, {16, 125}, {32, 50}, {48, 25}, {8, 250}};
    for (auto [code, expected] : cases) {
        auto recording = MakeRecording(12, {0, 1}, 1, 100, [](unsigned int, int) { return 0; }, code);
        EXPECT_EQ(recording->VelocityGain(), expected) << code;
    }
    // Code 48 would give 25 if either channel here were used; without channel 1 the default of 250
    // applies.
    auto noVertical = MakeRecording(12, {0, 3}, 1, 100, [](unsigned int, int) { return 0; }, 48);
    EXPECT_EQ(noVertical->VelocityGain(), 250);
}

TEST(Gains, StoredZeroVoltageScaleReadsAsOne) {
    Image image(7, 8, 1, 1, {1});
    auto recording = ReadRecording(8, image.Bytes());
    EXPECT_FLOAT_EQ(recording->VoltageScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(HeaderOf(Save(*recording)).F32(H::VoltageScaleFactor), 1.0f) << "and is stored so";
}

// ---- Buffer lock -----------------------------------------------------------------------------------

TEST(BufferLock, DirectAccessPairsLockAndUnlock) {
    // Eight bytes hold four words, so index 3 is the last one.
    RawDataFile16 recording(8);
    auto* words = static_cast<unsigned short*>(recording.LockDataBuffer());
    ASSERT_NE(words, nullptr);
    // This check takes a second lock, so two of the three unlocks below have a partner.
    EXPECT_EQ(recording.LockDataBuffer(), words) << "the block does not move";
    words[3] = 4321;
    recording.UnlockDataBuffer();
    recording.UnlockDataBuffer();
    recording.UnlockDataBuffer(); // more unlocks than locks leave the owner's lock
    EXPECT_EQ(recording[3], 4321);
    EXPECT_EQ(recording.LockDataBuffer(), words);
    recording.UnlockDataBuffer();
}

} // namespace
