/*
 * Drives the recording readers with one byte string and aborts, with a message, when a rule is
 * broken. A header-only read comes first and names the sample width, which picks the full reader
 * used for this input and for its saved copies. The accessors and searches are called with
 * arguments beyond their ranges, where only a crash or a sanitizer report counts as failure.
 * Saving is then checked by reading the image back and comparing it, and last the ring is changed
 * in place and probed again.
 */
#include "tests/fuzz/recording/RecordingFuzzEntry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/RawDataFile.h"
#include "data/SamplePyramid.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "recording round trip: %s\n", what);
        std::abort();
    }
}

std::unique_ptr<RawDataFile> ReadWithWidth(int width, const std::string& bytes) {
    // The stream ends with this function, so a reader has to take in its samples while it is
    // constructed.
    std::istringstream in(bytes);
    if (width == 8) {
        return std::make_unique<RawDataFile8>(in);
    }
    if (width == 12) {
        return std::make_unique<RawDataFile12>(in);
    }
    return std::make_unique<RawDataFile16>(in);
}

// Reads every table through its accessors, with indices inside and just
// outside each table, so a read past a table shows up under the sanitizers.
std::size_t ReadEveryField(RawDataFile& recording) {
    std::size_t sum = 0;
    for (int slot = -1; slot <= 16; ++slot) {
        sum += static_cast<std::size_t>(recording.GetChannelNumber(slot) + recording.ChannelGain(slot) +
                                        recording.ChannelMagnification(slot));
        // strlen walks each text to its terminator, so one that lacks it is read past its end and
        // noticed.
        sum += std::strlen(recording.ChannelLabel(slot)) + std::strlen(recording.GainString(slot));
        sum += recording.gain_as_float(slot) > 0 ? 1 : 0;
    }
    // These numbers pass both ends of the range of an unsigned byte, 0 to 255.
    for (int number = -2; number <= 256; number += 1) {
        sum += recording.GetMinimum(number) + recording.GetMaximum(number) + recording.GetAverage(number);
        sum += static_cast<std::size_t>(recording.GetChannelOrder(number) + recording.GainInMM(number));
    }
    // The bound follows the recording's own count: with 3 pauses the indices run from -1 to 4,
    // with none from -1 to 1.
    for (int i = -1; i <= recording.NumberOfPauses() + 1; ++i) {
        sum += static_cast<std::size_t>(recording.GetPause(i));
    }
    for (int i = -1; i <= 11; ++i) {
        sum += std::strlen(recording.GetSectionHeader(i)) + std::strlen(recording.GetBiteRegEMGLabel(i));
    }
    for (int i = -1; i <= 3; ++i) {
        sum += recording.GetPositionMarker(i);
    }
    // Left uninitialised, so the accessor must fill all three values even for an n outside its
    // table; otherwise the sum reads indeterminate values.
    short position[3];
    for (short n = -1; n <= 8; ++n) {
        recording.GetZQVEMGPosition(n, position);
        sum += static_cast<std::size_t>(position[0] + position[1] + position[2]);
        // Index 7 needs at least eight entries behind the returned pointer, for an n outside the
        // table too.
        sum += recording.GetZQVEMGLevels(n)[7] > 0 ? 1 : 0;
    }
    for (int type = -1; type <= 4; ++type) {
        sum += recording.GetEMGLevels(static_cast<MarkedPositionType>(type))[0] > 0 ? 1 : 0;
    }
    sum += std::strlen(recording.Description()) + std::strlen(recording.PatientName()) +
           std::strlen(recording.DoctorName()) + std::strlen(recording.Date()) + std::strlen(recording.BolusType());
    int v = 0, a = 0, l = 0;
    recording.GetUserPoint(v, a, l);
    recording.GetUserOpenPoint(v, a, l);
    recording.GetJawtrackerZero(v, a, l);
    recording.GetZQVEdgePosition(v, a, l);
    sum += static_cast<std::size_t>(v + a + l);
    return sum;
}

// Searches over the samples with arguments inside and outside the recording.
void Search(RawDataFile& recording) {
    const unsigned int frames = recording.SampleCount();
    unsigned int high = 0, low = 0;
    // Ranges run five frames past the end and are also given backwards: with 100 frames, 0 to 105
    // and 105 to 0. The results are dropped, as there is no expected answer for damaged samples.
    recording.GetMaxMinOffsets(0, frames + 5, 1, high, low);
    recording.GetMaxMinOffsets(frames + 5, 0, 1, high, low);
    recording.FindValue(1, 100, 0, frames + 5, 10, AtLeast);
    recording.FindValue(1, 100, frames + 5, 0, 10, AtMost);
    recording.FindInflectionPoint(1, 0, frames + 5);
    recording.CheckForLimiting(4, 2, 3, 0, 0);
    recording.Velocity(frames / 2, 4);
    recording.GetSlant(frames / 2);
    recording.GetEGNChannelValue(0, frames);
    recording.GetOffset(1, 0);
}

// Names are compared up to a byte the scrambling cannot carry (0xFF turns
// into the terminator).
std::string StorableName(const char* name) {
    std::string text(name);
    // Without a 0xFF, find gives npos and the whole name is kept; "Ann\xFFx" becomes "Ann".
    return text.substr(0, text.find('\xFF'));
}

// The image without the results a read recomputes (statistics, zeros and
// jaw-tracking results): those follow the samples and may settle over a
// read or two when a damaged header's stored zeros disagree with its own
// centric-occlusion frame. Everything else must survive unchanged.
std::string StoredPart(std::string image) {
    // Each pair is a half-open range of byte offsets: the field at the first offset is blanked,
    // the one at the second is still compared.
    const std::pair<std::size_t, std::size_t> computed[] = {
        {RecordingHeader::Maximum, RecordingHeader::LateralDeflection},
        {RecordingHeader::EGNMeasurementsCalculated, RecordingHeader::EMGFunction},
        {RecordingHeader::COFrame, RecordingHeader::LeftExcursion},
    };
    for (const auto& [from, to] : computed) {
        // An image that ends inside a range is left as it is there, since filling would write past
        // its end.
        if (image.size() >= to) {
            std::fill(image.begin() + static_cast<std::ptrdiff_t>(from), image.begin() + static_cast<std::ptrdiff_t>(to), '\0');
        }
    }
    return image;
}

std::string SaveImage(RawDataFile& recording, bool& saved) {
    std::ostringstream out;
    // The text is returned whatever save reports, so only the flag tells whether the image counts.
    saved = recording.save(out);
    return out.str();
}

std::vector<unsigned short> RingSamples(RawDataFile& recording, std::size_t count) {
    std::vector<unsigned short> samples;
    // Reads in ring order from the oldest sample on. The index is wrapped before each access, so
    // in a ring of 6 that starts at 4 the order is 4, 5, 0, 1, 2, 3. This makes a ring comparable
    // with a saved copy that starts at 0.
    unsigned int index = recording.DataStart();
    recording.CheckWrap(index);
    for (std::size_t i = 0; i < count; ++i) {
        samples.push_back(recording[index]);
        ++index;
        recording.CheckWrap(index);
    }
    return samples;
}

// The min/max pyramid over whatever was read answers as a plain pass over
// the same buffer frames, for the whole and for runs with ragged ends.
void CheckPyramid(RawDataFile& recording) {
    const SamplePyramid* pyramid = recording.MinMaxPyramid();
    if (!pyramid || pyramid->Frames() == 0) {
        return;
    }
    const unsigned int slots = recording.NumberOfChannels();
    const unsigned int frames = pyramid->Frames();
    // Widened before multiplying, since the product could overflow 32 bits. Once this holds, the
    // plain pass below stays under MaxIndex().
    Require(static_cast<unsigned long long>(frames) * slots <= recording.MaxIndex(), "pyramid inside the buffer");
    // Pairs of first frame and count. With 10 frames they are 0 and 10, 3 and 7, 5 and 3: the
    // whole, a run to the end, and one that stops short of it.
    const std::pair<unsigned int, unsigned int> runs[] = {
        {0, frames}, {frames / 3, frames - frames / 3}, {frames / 2, (frames - frames / 2 + 1) / 2}};
    for (const auto& [first, count] : runs) {
        if (count == 0) {
            continue;
        }
        // One entry per slot is read below, so these arrays serve at most 16 channels.
        unsigned short minimum[16];
        unsigned short maximum[16];
        pyramid->MinMax(first, count, minimum, maximum, false);
        for (unsigned int s = 0; s < slots; ++s) {
            // The extremes start reversed, so the first sample of the run replaces both.
            unsigned short lo = 0xFFFF;
            unsigned short hi = 0;
            for (unsigned int f = first; f < first + count; ++f) {
                // Frames are counted from the start of the buffer, not from DataStart(): with 4
                // slots, frame 2 and slot 1 give index 9.
                const unsigned short v = recording[f * slots + s];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            Require(minimum[s] == lo && maximum[s] == hi, "pyramid bounds of a run");
        }
    }
}

} // namespace

void RunRecordingInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream headerStream(bytes);
    RawDataFile header(headerStream);
    Require(header.MaxIndex() == 0 && header.LockDataBuffer() == nullptr, "a header-only read holds no samples");
    ReadEveryField(header);

    // A width other than 8 or 12 is read as 16 bits. The same width serves the later reads, so a
    // saved image goes back through the reader class that wrote it.
    const int width = header.DataWidth() == 8 ? 8 : header.DataWidth() == 12 ? 12 : 16;
    auto recording = ReadWithWidth(width, bytes);
    const int status = recording->FileStatus();
    Require(status >= RawDataFile::StatusInvalid && status <= RawDataFile::StatusGood, "file status");
    // Only a file reported as good must keep this bound; a damaged one may claim more frames than
    // it holds.
    Require(recording->SampleCount() <= recording->SampleTotal() || status != RawDataFile::StatusGood,
            "frame count inside the samples");
    ReadEveryField(*recording);
    Search(*recording);
    CheckPyramid(*recording);

    bool saved = false;
    const std::string first = SaveImage(*recording, saved);
    // A refused save is no failure; the ring checks at the end still run.
    if (saved) {
        const std::size_t samples = static_cast<std::size_t>(recording->NumberOfChannels()) * recording->SampleCount();
        auto copy = ReadWithWidth(width, first);
        Require(copy->FileStatus() == RawDataFile::StatusGood, "a saved image reads back");
        Require(copy->NumberOfChannels() == recording->NumberOfChannels(), "channel count kept");
        Require(copy->SampleCount() == recording->SampleCount(), "frame count kept");
        Require(copy->DataStart() == 0, "saved ring starts at 0");
        // The counts were compared first, so the number of samples taken from the original also
        // fits the copy.
        Require(RingSamples(*copy, samples) == RingSamples(*recording, samples), "samples kept in ring order");
        Require(StorableName(copy->PatientName()) == StorableName(recording->PatientName()), "patient name kept");
        Require(StorableName(copy->DoctorName()) == StorableName(recording->DoctorName()), "doctor name kept");
        Require(std::strcmp(copy->Description(), recording->Description()) == 0, "description kept");
        Require(copy->NumberOfPauses() == recording->NumberOfPauses(), "pauses kept");
        // A saved image is a fixed point: reading and saving it again changes
        // nothing but recomputed results.
        bool savedAgain = false;
        const std::string second = SaveImage(*copy, savedAgain);
        auto again = ReadWithWidth(width, second);
        bool savedThird = false;
        const std::string third = SaveImage(*again, savedThird);
        // The second and third images are compared, not the first: the first still carries results
        // from the input's own header, while both later ones come from recordings read out of a
        // saved image.
        Require(savedAgain && savedThird && StoredPart(second) == StoredPart(third),
                "save, read and save again is stable");
    }

    // The ring keeps working on whatever was read.
    recording->Continuous(true);
    // One value more than there are channels, so the vector is not empty even with no channels,
    // and write_sample is given a length that differs from the channel count.
    std::vector<unsigned short> frame(recording->NumberOfChannels() + 1u, 7);
    recording->write_sample(frame.data(), static_cast<int>(frame.size()));
    recording->ReOrderData();
    recording->SetOffset(1);
    recording->TrimSamplesFromStart(1);
    ReadEveryField(*recording);
    // The samples have moved since the first check, so a pyramid that was not brought up to date
    // fails here.
    CheckPyramid(*recording);
}
