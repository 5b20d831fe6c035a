/*
 * Builds test recordings in memory from a plan and reduces them to strings that tests can compare.
 * MakeRecording picks the sample class by width, sets up channels and header fields, then writes
 * the frames. SavedImage serialises the result, and ImageAfterRead sends that image through one
 * read and saves it again, so a stored copy can be compared with what was read back. Gzip and
 * Gunzip work on plain byte strings and know nothing of recordings.
 */
#include "tests/database/Recordings.h"

#include "data/ChannelRecord.h"

#include <sstream>
#include <stdexcept>
#include <zlib.h>

namespace dbtest {

std::unique_ptr<RawDataFile> MakeRecording(const RecordingPlan& plan) {
    const unsigned count = static_cast<unsigned>(plan.channels.size());
    const unsigned bytesPerSample = plan.width == 8 ? 1 : 2;
    // Samples of 12 bits take two bytes like those of 16, so the default plan asks for 4 channels
    // * 500 frames * 2 = 4000 bytes.
    const unsigned bytes = count * plan.frames * bytesPerSample;
    std::unique_ptr<RawDataFile> recording;
    if (plan.width == 8)
        recording = std::make_unique<RawDataFile8>(bytes);
    else if (plan.width == 12)
        recording = std::make_unique<RawDataFile12>(bytes);
    else
        recording = std::make_unique<RawDataFile16>(bytes);

    std::vector<ChannelRecord> channels;
    for (int number : plan.channels)
        channels.emplace_back(number, plan.gain, plan.magnification, "Ch");
    recording->InitializeSampling(count, channels.data(), false);
    recording->SampleRate(1000);
    recording->Description(plan.description);
    recording->Date(plan.date);
    recording->TraceType(plan.traceType);
    const unsigned short present = plan.present;
    // The bits are independent and can be combined: 0x0021 enables muscles A and rotation data.
    // Bits above 0x0100 have no effect here.
    if (present & 0x0001)
        recording->EnableMusclesA();
    if (present & 0x0002)
        recording->EnableMusclesB();
    if (present & 0x0004)
        recording->EnableMusclesC();
    if (present & 0x0008)
        recording->EnableMusclesD();
    if (present & 0x0010)
        recording->EnableTranslationData();
    if (present & 0x0020)
        recording->EnableRotationData();
    if (present & 0x0040)
        recording->EnableVibrationData();
    if (present & 0x0080)
        recording->EnableTScanData();
    if (present & 0x0100)
        recording->EnableMatScanData();

    const unsigned maximum = recording->MaximumValue();
    std::vector<unsigned short> frame(count);
    for (unsigned f = 0; f < plan.frames; ++f) {
        // Channels differ by 131, the seed shifts the whole recording and the squared term breaks
        // the straight ramp. Frame 10, slot 1, seed 1 gives 70 + 131 + 17 + 3 = 221. The modulo
        // keeps the value within what this width can hold.
        for (unsigned s = 0; s < count; ++s)
            frame[s] = static_cast<unsigned short>(
                (f * 7 + s * 131 + plan.seed * 17 + (f * f) % 97) % (maximum + 1));
        if (!recording->write_sample(frame.data(), static_cast<int>(count)))
            throw std::runtime_error("recording is full");
    }
    return recording;
}

std::string SavedImage(RawDataFile& recording) {
    std::ostringstream out(std::ios::binary);
    if (!recording.save(out))
        return {};
    return out.str();
}

std::string ImageAfterRead(RawDataFile& recording) {
    std::istringstream in(SavedImage(recording), std::ios::binary);
    std::unique_ptr<RawDataFile> copy;
    // The reading class has to match the width that was saved, so it is chosen as in
    // MakeRecording.
    if (recording.DataWidth() == 8)
        copy = std::make_unique<RawDataFile8>(in);
    else if (recording.DataWidth() == 12)
        copy = std::make_unique<RawDataFile12>(in);
    else
        copy = std::make_unique<RawDataFile16>(in);
    return SavedImage(*copy);
}

std::string Gzip(const std::string& bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound needs the initialised stream. Its upper bound lets a single Z_FINISH call
    // complete the output.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // The stream is released before the status is checked, so the throw below does not leak it.
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(stream.total_out);
    return out;
}

std::string Gunzip(const std::string& data) {
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Truncated input, or content that outgrows the buffer, ends with a status other than
    // Z_STREAM_END and so yields the marker text.
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return "<not gzip>";
    out.resize(stream.total_out);
    return out;
}

} // namespace dbtest
