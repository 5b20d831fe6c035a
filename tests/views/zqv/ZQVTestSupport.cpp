/*
 * Builds synthetic recordings and opens probe views on them for the tests. MakeRecording turns the
 * options into channel records, writes the samples frame by frame, adds the pauses and ends with
 * the statistics. Trace wraps such a recording in a data document, which OpenZQV or OpenTENS can
 * then show. SetUp has to run before those two, because it attaches the templates they open with.
 */
#include "tests/views/zqv/ZQVTestSupport.h"

#include "tests/docview/views/ViewTestSteps.h"

#include "views/zqv/ZQVAverageDocument.h"

#include "data/ChannelRecord.h"
#include "platform/owl/Window.h"

#include <algorithm>

namespace zqvtest {

namespace {
constexpr unsigned short kMiddle = 32768;
}

std::unique_ptr<RawDataFile> MakeRecording(const Recording& options) {
    const auto channels = static_cast<unsigned>(options.Channels.size());
    // The max keeps the requested size above zero when the options hold no channels or no frames.
    auto recording = std::make_unique<RawDataFile16>(std::max(1u, channels * options.Frames) * 2);
    std::vector<ChannelRecord> records;
    for (const Channel& c : options.Channels)
        records.emplace_back(c.Number, c.GainCode, c.Magnification,
                             ("C" + std::to_string(c.Number)).c_str());
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(options.Rate);
    recording->EnableMusclesA();
    recording->EnableMusclesB();
    if (options.Translation)
        recording->EnableTranslationData();
    if (options.Vibration)
        recording->EnableVibrationData();
    std::vector<unsigned short> frame(channels);
    for (unsigned f = 0; f < options.Frames; ++f) {
        bool burst = false;
        for (const auto& [first, end] : options.Bursts)
            burst = burst || (f >= first && f < end);
        for (unsigned s = 0; s < channels; ++s) {
            const int number = options.Channels[s].Number;
            // Outside 4 to 11 the value climbs by 4 per frame from 20000 to 27996 and starts over
            // every 2000 frames.
            if (number < 4 || number > 11) {
                // A jaw channel: a slow ramp.
                frame[s] = static_cast<unsigned short>(20000 + (f % 2000) * 4);
                continue;
            }
            // The factor is the position in Channels, not the channel number. With Amplitude 100
            // the third entry gets 300, so even frames hold 32468 and odd frames 33068; outside a
            // burst the signal stays flat at 32768.
            const int amplitude = burst ? options.Amplitude * static_cast<int>(s + 1) : 0;
            frame[s] = static_cast<unsigned short>(kMiddle + (f % 2 ? amplitude : -amplitude));
        }
        recording->write_sample(frame.data(), static_cast<int>(channels));
    }
    for (int pause : options.Pauses)
        recording->AddPause(pause);
    // Comes last, when every frame is written and the pauses are in place.
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

void ZQVTest::SetUp() {
    viewtest::ViewTest::SetUp();
    app_->GetDocManager()->AttachTemplate(zqvTemplate_);
    app_->GetDocManager()->AttachTemplate(tensTemplate_);
}

TDataDocument* ZQVTest::Trace(const Recording& options) {
    auto* trace = viewtest::TraceDocument(MakeRecording(options), sweepTemplate_);
    return trace;
}

ZQVProbe* ZQVTest::OpenZQV(TDataDocument& doc, int width, int height) {
    return viewtest::OpenView<ZQVProbe>(*app_, doc, zqvTemplate_, width, height);
}

TENSProbe* ZQVTest::OpenTENS(TDataDocument& doc, int width, int height) {
    return viewtest::OpenView<TENSProbe>(*app_, doc, tensTemplate_, width, height);
}

int ZQVTest::AverageDocuments(const TDataDocument& doc) {
    // Looks at direct children only; the cast also accepts classes derived from the average
    // document.
    return static_cast<int>(std::count_if(
        doc.GetChildDocs().begin(), doc.GetChildDocs().end(), [](OWL::TDocument* child) {
            return dynamic_cast<TZQVAverageDocument*>(child) != nullptr;
        }));
}

void SaveZQVPng(const OWL::TWindow& window, const std::string& name) {
    // Without a back buffer no picture is written.
    if (const QImage* buffer = window.GetBackBuffer())
        docviewtest::SavePngIn("zqv", *buffer, name);
}

} // namespace zqvtest
