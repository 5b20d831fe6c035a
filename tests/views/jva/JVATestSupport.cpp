/*
 * Builds artificial joint-vibration recordings from a set of options and wraps them in the
 * documents that tests work on. MakeJVARecording prepares a recording of the chosen sample width,
 * then fills it frame by frame with what SampleOf returns for each channel. SampleOf depends on
 * nothing but its arguments, so a test can call it to learn what a recording holds. JVATrace takes
 * such a recording into a trace document and hangs a summary on it, and MirrorAnswerView writes a
 * preset answer into a summary when asked.
 */
#include "tests/views/jva/JVATestSupport.h"

#include "data/ChannelRecord.h"
#include "tests/docview/core/TestRecordings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jvatest {

namespace {

// A width other than 8 or 12 counts as 16 bits, as it does in MakeJVARecording.
unsigned MaximumOf(int width) {
    return width == 8 ? 255u : width == 12 ? 4095u : 65535u;
}

bool Inside(const std::vector<std::pair<unsigned, unsigned>>& ranges, unsigned frame) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [frame](const auto& r) { return frame >= r.first && frame < r.second; });
}

} // namespace

// Half the number of steps: 128, 2048 or 32768 for 8, 12 or 16 bits.
unsigned short JointRest(int width) {
    return static_cast<unsigned short>((MaximumOf(width) + 1) / 2);
}

unsigned short JawRest(int width) {
    return static_cast<unsigned short>(MaximumOf(width) / 5);
}

unsigned short SampleOf(const JVARecordingOptions& options, int channel, unsigned frame) {
    if (options.AllZero)
        return 0;
    const double top = MaximumOf(options.Width);
    double value = 0.0;
    if (channel == 8 || channel == 11) {
        // Clipping is decided before the bursts, so a clipped frame reads the top value whatever
        // tone lies on it.
        if ((options.ClippedChannel == 0 || options.ClippedChannel == channel) &&
            Inside(options.Clipped, frame))
            return static_cast<unsigned short>(top);
        value = JointRest(options.Width);
        for (const Burst& burst : options.Bursts) {
            if (burst.Channel == channel && frame >= burst.Start &&
                frame < burst.Start + burst.Frames) {
                // At 4000 Hz a 250 Hz tone takes 16 frames per cycle, so it is at its negative
                // peak 8 frames after Start.
                const double t = static_cast<double>(frame - burst.Start) / options.Rate;
                value += burst.Amplitude * std::cos(2.0 * std::numbers::pi * burst.Hertz * t);
            }
        }
    } else if (channel == 1) {
        if (Inside(options.JawRailed, frame))
            return 0;
        value = JawRest(options.Width);
        if (frame >= options.OpeningStart && options.OpeningEnd > options.OpeningStart) {
            // The test above keeps this unsigned subtraction from wrapping for frames before the
            // opening; the minimum holds the final height afterwards.
            const unsigned moved = std::min(frame, options.OpeningEnd) - options.OpeningStart;
            value += options.OpeningSlope * moved;
        }
    } else {
        value = JointRest(options.Width);
    }
    // Clamping before the cast makes overlapping or oversized bursts flatten at 0 or the top
    // instead of wrapping.
    return static_cast<unsigned short>(std::lround(std::clamp(value, 0.0, top)));
}

std::unique_ptr<RawDataFile> MakeJVARecording(const JVARecordingOptions& options) {
    const auto channels = static_cast<unsigned>(options.Channels.size());
    // At least one sample is requested even when there are no channels or no frames.
    const unsigned samples = std::max(1u, channels * options.Frames);
    std::unique_ptr<RawDataFile> recording;
    if (options.Width == 8)
        recording = std::make_unique<RawDataFile8>(samples);
    else if (options.Width == 12)
        recording = std::make_unique<RawDataFile12>(samples * 2);
    else
        recording = std::make_unique<RawDataFile16>(samples * 2);
    std::vector<ChannelRecord> records;
    for (int number : options.Channels) {
        const char* label = number == 11  ? "L-TMJ"
                            : number == 8 ? "R-TMJ"
                            : number == 1 ? "Vert"
                            : number == 0 ? "A/P"
                                          : "Lat";
        records.emplace_back(number, options.GainCode, 1, label);
    }
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(options.Rate);
    // Length in milliseconds: 16000 frames at 4000 Hz give 4000. A rate of 0 gives 0 rather than a
    // division by zero.
    recording->SamplePeriod(options.Rate ? options.Frames * 1000 / options.Rate : 0);
    const bool jaw =
        std::find(options.Channels.begin(), options.Channels.end(), 1) != options.Channels.end();
    if (jaw)
        recording->EnableTranslationData();
    if (options.Vibration)
        recording->EnableVibrationData();
    recording->QuickScan(options.QuickScan ? 1 : 0);
    recording->PatientName("JVA Patient");
    recording->Description("Open and close");
    recording->Date("05/14/2024");
    recording->SetName("JVA trace");
    std::vector<unsigned short> frame(channels);
    for (unsigned f = 0; f < options.Frames; ++f) {
        for (unsigned s = 0; s < channels; ++s)
            frame[s] = SampleOf(options, options.Channels[s], f);
        recording->write_sample(frame.data(), static_cast<int>(channels));
    }
    // Has to follow the loop, since the statistics cover the samples written there.
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

JVARecordingOptions MirroredBurst() {
    JVARecordingOptions options;
    // Both bursts end at frame 4608. The right one starts 8 frames later, half a cycle at 250 Hz,
    // so the two joints swing in opposite directions, the right with half the amplitude.
    options.Bursts.push_back({11, 4096 + 128, 384, 250.0, 8000.0});
    options.Bursts.push_back({8, 4096 + 136, 376, 250.0, 4000.0});
    options.OpeningStart = 0;
    options.OpeningEnd = 16000;
    options.OpeningSlope = 1.0;
    return options;
}

double MillimetresPerCount(RawDataFile& recording) {
    return recording.gain_as_float(recording.GetChannelOrder(1)) * 80.0;
}

JVATrace::JVATrace(std::unique_ptr<RawDataFile> recording)
    : trace_(std::make_unique<TDataDocument>()) {
    trace_->AttachData(recording.release());
}

JVATrace::~JVATrace() = default;

TJVASummaryDocument& JVATrace::Summary() {
    if (!summary_)
        summary_ = new TJVASummaryDocument(trace_.get());
    return *summary_;
}

MirrorAnswerView::MirrorAnswerView(OWL::TDocument& trace, TJVASummaryDocument& summary, int answer)
    : OWL::TView(trace), Answer(answer), summary_(summary) {}

bool MirrorAnswerView::VnMirrorQuestion(LPARAM record) {
    // Counted and remembered before the answer is set, so a test can check the question even when
    // Answer is 0.
    ++Questions;
    Asked = reinterpret_cast<TJVARecord*>(record);
    summary_.SetMirrorVibration(Answer);
    return true;
}

const OWL::TResponseTable<MirrorAnswerView> MirrorAnswerView::ResponseTable{
    {},
    {OWL::OnViewNotify(TJVASummaryDocument::kMirrorQuestion, &MirrorAnswerView::VnMirrorQuestion)}};

std::filesystem::path OutputFolder() {
    return docviewtest::OutputFolder("jva");
}

std::filesystem::path SavePng(const QImage& image, const std::string& name) {
    return docviewtest::SavePngIn("jva", image, name);
}

} // namespace jvatest
