#pragma once

// What the ZQV view tests share: generated recordings with the channels,
// gains, pauses and bursts a test chooses, an application whose document
// manager holds the ZQV templates, and PNG output to test-output/zqv/.

#include "tests/docview/views/ViewTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "views/emg/EMGSweepView.h"
#include "views/emg/EMGZoomView.h"
#include "views/zqv/ZQVEMGSweepView.h"
#include "views/zqv/ZQVTENSSweepView.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zqvtest {

struct Channel {
    int Number;
    int GainCode = 0;
    int Magnification = 1;
};

struct Recording {
    std::vector<Channel> Channels = {{4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}};
    unsigned Frames = 5000;
    unsigned short Rate = 1000;
    std::vector<int> Pauses;
    // [first, end) frames in which every EMG channel bursts: a square wave
    // of ±Amplitude x (channel index + 1) around the middle value.
    std::vector<std::pair<unsigned, unsigned>> Bursts = {{1000, 2000}};
    int Amplitude = 100;
    bool Translation = false; // jaw translation data recorded
    bool Vibration = false;   // joint vibrations on channels 8 and 11
};

std::unique_ptr<RawDataFile> MakeRecording(const Recording& options);

// The view with its inner workings open to the tests.
class ZQVProbe : public TZQV_EMGSweepView {
public:
    explicit ZQVProbe(TDataDocument& doc) : TZQV_EMGSweepView(doc) {}
    static const char* StaticName() { return TZQV_EMGSweepView::StaticName(); }
    using TSweepView::ClientRect;
    using TSweepView::GridOn;
    using TSweepView::Origin;
    using TZQV_EMGSweepView::GraphMultiplier;
};

class TENSProbe : public TZQV_TENS_SweepView {
public:
    explicit TENSProbe(TDataDocument& doc) : TZQV_TENS_SweepView(doc) {}
    static const char* StaticName() { return TZQV_TENS_SweepView::StaticName(); }
    using TSweepView::Graph;
    using TSweepView::ZoomCursor;
};

using ZQVTemplate = OWL::TDocTemplateT<TDataDocument, ZQVProbe>;
using TENSTemplate = OWL::TDocTemplateT<TDataDocument, TENSProbe>;
using EMGSweepTemplate = OWL::TDocTemplateT<TDataDocument, TEMGSweepView>;
using EMGZoomTemplate = OWL::TDocTemplateT<TDataDocument, TEMGZoomView>;

class ZQVTest : public viewtest::ViewTest {
protected:
    void SetUp() override;

    // A clean data document holding the recording.
    TDataDocument* Trace(const Recording& options);
    // A view of the data document in an MDI child of the given client size, painted.
    ZQVProbe* OpenZQV(TDataDocument& doc, int width = 1200, int height = 800);
    TENSProbe* OpenTENS(TDataDocument& doc, int width = 1200, int height = 800);
    // The data document's children that are ZQV average documents.
    static int AverageDocuments(const TDataDocument& doc);

    ZQVTemplate zqvTemplate_{"EMG Averaged View", "ZQVEMG", nullptr, nullptr, 0};
    TENSTemplate tensTemplate_{"TENS Sweep View", "ZQVTENS", nullptr, nullptr, 0};
};

// test-output/zqv/<name> from a window's back buffer.
void SaveZQVPng(const OWL::TWindow& window, const std::string& name);

} // namespace zqvtest
