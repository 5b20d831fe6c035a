#pragma once

// What the tests of the zoom, mirror, superimposed, face and metronome
// windows share: a joint-vibration recording with known bursts and a known
// jaw opening, a trace document holding it, and views opened on it in MDI
// children of the test frame.

#include "tests/docview/views/ViewTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"

#include <memory>
#include <string>
#include <vector>

namespace jvazoomtest {

// A sine burst on one joint channel: `amplitude` is a fraction of the full
// scale around the mid value; `inverted` flips its sign (a mirror image).
struct Burst {
    int channel = 11;
    unsigned start = 0;
    unsigned length = 0;
    double frequency = 200.0;
    double amplitude = 0.3;
    bool inverted = false;
};

struct JVARecordingOptions {
    unsigned frames = 8000;
    unsigned short rate = 4000;
    std::vector<Burst> bursts;
    // The jaw opens once (channel 1) to its widest at the middle frame; a
    // still jaw keeps channel 1 at one value throughout.
    bool stillJaw = false;
    bool quickScan = false;
};

// Channels 1, 0, 3, 8 and 11 (16-bit), vibration and jaw-tracking data.
std::unique_ptr<RawDataFile> MakeJVARecording(const JVARecordingOptions& options);

// The value of channel 1 at a frame (the jaw opening of the fixture).
unsigned short OpeningSample(const JVARecordingOptions& options, unsigned frame);

// Saves an image as test-output/jva/<name>.png.
void SaveJVAPng(const OWL::TWindow& window, const std::string& name);

class JVAViewTest : public viewtest::ViewTest {
protected:
    // A trace document holding the recording (not shown in a view).
    TDataDocument& OpenDocument(const JVARecordingOptions& options);
    TDataDocument& OpenDocument(std::unique_ptr<RawDataFile> recording);
    // Shows a view in an MDI child of the frame at the given client size.
    void ShowView(OWL::TWindowView& view, const char* title, int width, int height);
};

} // namespace jvazoomtest
