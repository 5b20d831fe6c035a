/*
 * Builds the recordings, graphs and canvases the view tests draw on, and writes results straight
 * into a recording's header. MakeJawRecording returns its recording as a local subclass that
 * exposes the header, and the header setters cast back to that subclass, so they work only on
 * recordings made there. SteppingClock objects share one time and one step, held at file level.
 */
#include "tests/views/egn/EgnTestSupport.h"

#include "data/RecordingHeader.h"
#include "docview/DisplaySettings.h"
#include "views/egn/XYGraph.h"

#include <QRect>

namespace egntest {
namespace {

// A recording whose header the tests may set field by field.
class PatchableRecording : public RawDataFile16 {
public:
    explicit PatchableRecording(RawDataFile16* source) : RawDataFile16(source) {}
    using RawDataFile::Header;
};

RecordingHeader& HeaderOf(RawDataFile& recording) {
    // The reference cast throws std::bad_cast for a recording of another class, so a wrong
    // recording fails at once.
    return dynamic_cast<PatchableRecording&>(recording).Header();
}

} // namespace

namespace {
DWORD gNow = 0;
DWORD gStep = 1;
DWORD Stepping() {
    // The step is added before the value is returned, so a new clock with step 5 reads 5 first,
    // then 10.
    return gNow += gStep;
}
} // namespace

docviewtest::RecordingOptions JawOptions(unsigned frames, bool rotations) {
    docviewtest::RecordingOptions options;
    options.frames = frames;
    options.rate = 1000;
    options.emg = false;
    options.rotations = rotations;
    return options;
}

std::filesystem::path OutputFolder() { return docviewtest::OutputFolder("egn"); }

std::filesystem::path SavePng(const QImage& image, const std::string& name) {
    return docviewtest::SavePngIn("egn", image, name);
}

std::unique_ptr<TXYGraph> MakeGraph(RawDataFile& recording, const docviewtest::Canvas& canvas,
                                    bool velocity, bool horizontal) {
    double scales[16];
    for (int slot = 0; slot < 16; ++slot) {
        scales[slot] = recording.ChannelMagnification(slot);
    }
    return std::make_unique<TXYGraph>(0, 0, 0, 0, canvas.Width(), canvas.Height(), &recording,
                                      scales, GlobalGraphColors(), velocity, horizontal);
}

void DrawGraph(TXYGraph& graph, docviewtest::Canvas& canvas, int pace) {
    OWL::TRect rect = canvas.Rect();
    SetupDC(canvas.DC(), rect);
    graph.Show(canvas.DC());
    graph.InitializeData(canvas.DC(), true);
    graph.DrawData(canvas.DC(), 0, pace);
}

SteppingClock::SteppingClock(DWORD step) : previous_(win::SetMillisecondClock(&Stepping)) {
    gNow = 0;
    gStep = step;
}

SteppingClock::~SteppingClock() {
    // Only the clock function is put back. The time and step stay as they were last set, also for
    // an outer SteppingClock that is still alive.
    win::SetMillisecondClock(previous_);
}

DWORD SteppingClock::Now() {
    return gNow;
}

void SteppingClock::Set(DWORD now) {
    gNow = now;
}

int CountLogical(const docviewtest::Canvas& canvas, OWL::TColor colour, int left, int bottom,
                 int right, int top) {
    const int h = canvas.Height();
    // Logical y runs up and image rows run down, so top and bottom swap. At height 300, y 40 to 60
    // becomes rows 240 to 260, both included.
    return canvas.Count(colour, QRect(QPoint(left, h - top), QPoint(right, h - bottom)));
}

std::filesystem::path SavePng(const docviewtest::Canvas& canvas, const std::string& name) {
    return SavePng(canvas.Image(), name);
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
    // This overwrites what MakeRecording generated, so a caller that needs statistics calculates
    // them after its last SetSample.
    for (unsigned i = 0; i < frames * channels; ++i) {
        recording->replace(i, base);
    }
    return recording;
}

void SetSample(RawDataFile& recording, int channel, unsigned frame, unsigned short value) {
    const int slot = recording.GetChannelOrder(channel);
    // Samples lie frame by frame: with three channels, slot 1 of frame 10 is sample 10 * 3 + 1 =
    // 31.
    recording.replace(frame * recording.NumberOfChannels() + static_cast<unsigned>(slot), value);
}

void SetFloat(RawDataFile& recording, std::size_t field, float value) { HeaderOf(recording).SetF32(field, value); }

void SetPosition(RawDataFile& recording, std::size_t field, float vertical, float ap, float lateral) {
    HeaderOf(recording).SetF32(field, vertical);
    HeaderOf(recording).SetF32(field + 4, ap);
    HeaderOf(recording).SetF32(field + 8, lateral);
}

void SetFlag(RawDataFile& recording, std::size_t field, bool on) {
    // This flag is a single byte, and a 16-bit write would also change the byte after it.
    if (field == RecordingHeader::RestingEGN) {
        HeaderOf(recording).SetU8(field, on ? 1 : 0);
    } else {
        HeaderOf(recording).SetU16(field, on ? 1 : 0);
    }
}

} // namespace egntest
