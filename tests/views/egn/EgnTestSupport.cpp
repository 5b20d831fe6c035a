#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DisplaySettings.h"
#include "views/egn/XYGraph.h"

#include <QRect>

namespace egntest {

namespace {
DWORD gNow = 0;
DWORD gStep = 1;
DWORD Stepping() {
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

std::filesystem::path OutputFolder() {
    const std::filesystem::path folder = docviewtest::OutputFolder().parent_path() / "egn";
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path SavePng(const QImage& image, const std::string& name) {
    const std::filesystem::path path = OutputFolder() / name;
    image.save(QString::fromStdString(path.string()), "PNG");
    return path;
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
    return canvas.Count(colour, QRect(QPoint(left, h - top), QPoint(right, h - bottom)));
}

} // namespace egntest
