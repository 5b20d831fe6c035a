#include "tests/views/egn/EgnTestSupport.h"

#include "data/RecordingHeader.h"
#include "docview/DisplaySettings.h"

#include <cstdlib>

namespace egntest {
namespace {

// A recording whose header the tests may set field by field.
class PatchableRecording : public RawDataFile16 {
public:
    explicit PatchableRecording(RawDataFile16* source) : RawDataFile16(source) {}
    using RawDataFile::Header;
};

RecordingHeader& HeaderOf(RawDataFile& recording) {
    return dynamic_cast<PatchableRecording&>(recording).Header();
}

} // namespace

std::filesystem::path OutputFolder() {
    const char* env = std::getenv("CALYRA_TEST_OUTPUT");
    std::filesystem::path folder = env && *env ? env : std::filesystem::temp_directory_path();
    folder /= "egn";
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path SavePng(const docviewtest::Canvas& canvas, const std::string& name) {
    const std::filesystem::path path = OutputFolder() / name;
    canvas.Image().save(QString::fromStdString(path.string()), "PNG");
    return path;
}

void SetupYUp(docviewtest::Canvas& canvas) {
    OWL::TRect rect = canvas.Rect();
    SetupDC(canvas.DC(), rect);
}

std::unique_ptr<RawDataFile> MakeJawRecording(bool translation, bool rotation, unsigned frames,
                                              unsigned short base, unsigned short rate) {
    docviewtest::RecordingOptions options;
    options.emg = false;
    options.jaw = translation;
    options.rotations = rotation;
    options.frames = frames;
    options.rate = rate;
    auto generated = docviewtest::MakeRecording(options);
    auto recording = std::make_unique<PatchableRecording>(dynamic_cast<RawDataFile16*>(generated.get()));
    const unsigned channels = recording->NumberOfChannels();
    for (unsigned i = 0; i < frames * channels; ++i) {
        recording->replace(i, base);
    }
    return recording;
}

void SetSample(RawDataFile& recording, int channel, unsigned frame, unsigned short value) {
    const int slot = recording.GetChannelOrder(channel);
    recording.replace(frame * recording.NumberOfChannels() + static_cast<unsigned>(slot), value);
}

void SetFloat(RawDataFile& recording, std::size_t field, float value) { HeaderOf(recording).SetF32(field, value); }

void SetPosition(RawDataFile& recording, std::size_t field, float vertical, float ap, float lateral) {
    HeaderOf(recording).SetF32(field, vertical);
    HeaderOf(recording).SetF32(field + 4, ap);
    HeaderOf(recording).SetF32(field + 8, lateral);
}

void SetFlag(RawDataFile& recording, std::size_t field, bool on) {
    if (field == RecordingHeader::RestingEGN) {
        HeaderOf(recording).SetU8(field, on ? 1 : 0);
    } else {
        HeaderOf(recording).SetU16(field, on ? 1 : 0);
    }
}

} // namespace egntest
