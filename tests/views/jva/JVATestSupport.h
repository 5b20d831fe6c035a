#pragma once

// Joint-vibration recordings for the JVA library's tests: channels 1, 0, 3
// (jaw tracker) and 8, 11 (right and left joint) at 4000 Hz by default,
// with tone bursts of known frequency, amplitude and start on either
// joint, a linear jaw opening on channel 1, clipped stretches, quick scans
// and recordings that lack channels; a trace document that owns a JVA
// summary; and a stand-in for the sweep view's mirror question.

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "views/jva/JVASummaryDocument.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace jvatest {

// A tone on one channel: `Amplitude` counts around the channel's rest
// value, cos(2 pi Hertz (t - Start)), so the first frame is the full
// amplitude; frames [Start, Start + Frames).
struct Burst {
    int Channel = 11;
    unsigned Start = 0;
    unsigned Frames = 512;
    double Hertz = 250.0;
    double Amplitude = 8000.0;
};

struct JVARecordingOptions {
    unsigned short Rate = 4000;
    unsigned Frames = 16000;
    int Width = 16;                               // 8, 12 or 16 bits
    std::vector<int> Channels = {1, 0, 3, 8, 11}; // slot order
    std::vector<Burst> Bursts;
    // Channel 1 rises by OpeningSlope counts per frame over
    // [OpeningStart, OpeningEnd) from its rest value and holds after.
    unsigned OpeningStart = 0;
    unsigned OpeningEnd = 0;
    double OpeningSlope = 0.0;
    // Frames [first, end) at which the joints sit at the converter's top:
    // both, or only ClippedChannel (8 or 11) when that is not 0.
    std::vector<std::pair<unsigned, unsigned>> Clipped;
    int ClippedChannel = 0;
    // Frames [first, end) at which the jaw tracker's channel 1 reads 0.
    std::vector<std::pair<unsigned, unsigned>> JawRailed;
    bool QuickScan = false;
    bool AllZero = false;  // every sample 0
    bool Vibration = true; // the recording says it holds vibration data
    unsigned char GainCode = 0;
};

// Rest values: the joints sit at mid scale, channel 1 at a fifth of the
// scale (it only rises), channels 0 and 3 at mid scale.
unsigned short JointRest(int width);
unsigned short JawRest(int width);

// The sample the options put on a channel at a frame.
unsigned short SampleOf(const JVARecordingOptions& options, int channel, unsigned frame);

// The recording, statistics computed.
std::unique_ptr<RawDataFile> MakeJVARecording(const JVARecordingOptions& options);

// A 250 Hz burst of 8000 counts on the left joint (channel 11) at frames
// [4096 + 128, 4096 + 512) and its mirror, 2000 counts, on the right
// joint (channel 8) from 8 frames (2 ms) later, with the jaw opening
// steadily over the recording.
JVARecordingOptions MirroredBurst();

// Millimetres of jaw distance per count of channel 1.
double MillimetresPerCount(RawDataFile& recording);

// A trace document holding a recording, and the JVA summary on it (the
// trace document owns and deletes the summary).
class JVATrace {
public:
    explicit JVATrace(std::unique_ptr<RawDataFile> recording);
    ~JVATrace();
    JVATrace(const JVATrace&) = delete;
    JVATrace& operator=(const JVATrace&) = delete;

    TDataDocument& Trace() { return *trace_; }
    RawDataFile& Data() { return *trace_->GetData(); }
    // The summary, made on first use.
    TJVASummaryDocument& Summary();

private:
    std::unique_ptr<TDataDocument> trace_;
    TJVASummaryDocument* summary_ = nullptr;
};

// A view on the trace document that answers the summary's mirror question
// (event 103) by setting the mirror state to `Answer` (0 leaves it open,
// as a cancelled question does) and counts the questions.
class MirrorAnswerView : public OWL::TView {
public:
    MirrorAnswerView(OWL::TDocument& trace, TJVASummaryDocument& summary, int answer);
    static const OWL::TResponseTable<MirrorAnswerView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    const char* GetViewName() override { return "Mirror answer"; }
    bool VnMirrorQuestion(LPARAM record);

    int Answer;
    int Questions = 0;
    TJVARecord* Asked = nullptr;

private:
    TJVASummaryDocument& summary_;
};

// test-output/jva/ (created), and a PNG saved there.
std::filesystem::path OutputFolder();
std::filesystem::path SavePng(const QImage& image, const std::string& name);

} // namespace jvatest
