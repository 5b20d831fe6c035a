/*
 * Synthesizes a joint-vibration recording from a list of sine bursts and one jaw opening, and puts
 * views on it for the window tests. MakeJVARecording computes each frame from OpeningSample and
 * the bursts that cover it. The fixture then wraps the recording in a trace document, and ShowView
 * places a view in an MDI child of the test frame.
 */
#include "tests/views/jva/ZoomTestSupport.h"

#include "tests/docview/views/ViewTestSteps.h"

#include "data/ChannelRecord.h"
#include "platform/owl/Frame.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jvazoomtest {

namespace {
constexpr double kFull = 65535.0;
} // namespace

unsigned short OpeningSample(const JVARecordingOptions& options, unsigned frame) {
    // The check for no frames also guards the division below.
    if (options.stillJaw || options.frames == 0) {
        return 9000;
    }
    const double u = static_cast<double>(frame) / options.frames;
    // The squared sine starts at 0 and peaks at the middle frame: of 8000 frames, frame 2000 gives
    // 29000 and frame 4000 gives 49000.
    const double opening = std::pow(std::sin(std::numbers::pi * u), 2.0);
    return static_cast<unsigned short>(std::lround(9000 + 40000 * opening));
}

std::unique_ptr<RawDataFile> MakeJVARecording(const JVARecordingOptions& options) {
    const std::vector<int> numbers{1, 0, 3, 8, 11};
    const auto channels = static_cast<unsigned>(numbers.size());
    // Two bytes per sample; the minimum of 1 keeps the buffer from being empty when there are no
    // frames.
    auto recording = std::make_unique<RawDataFile16>(std::max(1u, channels * options.frames) * 2);
    std::vector<ChannelRecord> records;
    const char* labels[] = {"Vert", "A/P", "Lat", "R-TMJ", "L-TMJ"};
    for (unsigned i = 0; i < channels; ++i) {
        records.emplace_back(numbers[i], 0, 1, labels[i]);
    }
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(options.rate);
    recording->SamplePeriod(options.rate ? options.frames * 1000 / options.rate : 0);
    recording->EnableTranslationData();
    recording->EnableVibrationData();
    recording->QuickScan(options.quickScan ? 1 : 0);
    recording->Description("Joint vibration test");
    recording->PatientName("Test Patient");
    recording->Date("05/14/2024");
    recording->SetName("JVA trace");
    std::vector<unsigned short> frame(channels);
    for (unsigned f = 0; f < options.frames; ++f) {
        // Both joints start each frame at mid-scale, and overlapping bursts add up on top.
        double joint[2] = {0.5, 0.5}; // channels 8 and 11
        for (const Burst& burst : options.bursts) {
            if (f < burst.start || f >= burst.start + burst.length) {
                continue;
            }
            // Time counts from the burst's own start, so each burst begins at phase 0. At 200 Hz
            // and 4000 frames per second a cycle takes 20 frames, and amplitude 0.3 peaks at frame
            // 5 with 0.8 of full scale.
            const double t = static_cast<double>(f - burst.start) / options.rate;
            const double value =
                burst.amplitude * std::sin(2 * std::numbers::pi * burst.frequency * t);
            // Any channel other than 11 lands on channel 8.
            joint[burst.channel == 11 ? 1 : 0] += burst.inverted ? -value : value;
        }
        frame[0] = OpeningSample(options, f);
        frame[1] = 30000;
        frame[2] = 32768;
        // Without the clamp, two overlapping peaks of 0.3 would reach 1.1 and no longer fit 16
        // bits; they flatten at 65535 instead.
        frame[3] = static_cast<unsigned short>(std::lround(std::clamp(joint[0], 0.0, 1.0) * kFull));
        frame[4] = static_cast<unsigned short>(std::lround(std::clamp(joint[1], 0.0, 1.0) * kFull));
        recording->write_sample(frame.data(), static_cast<int>(channels));
    }
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

void SaveJVAPng(const OWL::TWindow& window, const std::string& name) {
    // A window without a back buffer saves nothing, and the test goes on.
    const QImage* image = window.GetBackBuffer();
    if (image) {
        docviewtest::SavePngIn("jva", *image, name);
    }
}

TDataDocument& JVAViewTest::OpenDocument(const JVARecordingOptions& options) {
    return OpenDocument(MakeJVARecording(options));
}

TDataDocument& JVAViewTest::OpenDocument(std::unique_ptr<RawDataFile> recording) {
    // The fixture holds on to the document, so the returned reference refers to the one opened
    // last.
    document_ = viewtest::TraceDocument(std::move(recording), sweepTemplate_);
    return *document_;
}

void JVAViewTest::ShowView(OWL::TWindowView& view, const char* title, int width, int height) {
    auto* client = frame_->GetClientWindow();
    auto* child = new OWL::TMDIChild(*client, title, &view);
    child->Create();
    // Sizing comes after Create, and the pending events run before the test looks at the view.
    SizeClient(view, width, height);
    docviewtest::ProcessEvents();
}

} // namespace jvazoomtest
