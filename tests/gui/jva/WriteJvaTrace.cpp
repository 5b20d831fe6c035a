// Writes a joint-vibration recording for the GUI tests: the jaw tracker and
// both joints at 4000 frames per second for 6 seconds, the jaw opening over
// the first four seconds, and one 250 Hz click on the left joint two and a
// half seconds in.
//
//   write_jva_trace path/to/NAME.TRC

#include "tests/docview/core/TestRecordings.h"
#include "tests/views/jva/JVATestSupport.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_jva_trace path/to/NAME.TRC\n");
        return 2;
    }
    jvatest::JVARecordingOptions options;
    options.Frames = 24000;
    options.OpeningStart = 0;
    options.OpeningEnd = 16000;
    options.OpeningSlope = 1.0;
    options.Bursts.push_back({11, 10000, 384, 250.0, 8000.0});
    std::unique_ptr<RawDataFile> recording = jvatest::MakeJVARecording(options);
    return docviewtest::WriteRecordingFile(*recording, argv[1]) ? 0 : 1;
}
