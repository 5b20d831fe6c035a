// Writes a ZQV recording file for the GUI tests: eight muscles and jaw
// tracking at 1000 frames per second, 12 seconds, recorded as a ZQV trace
// (type 'L') whose EMG function is stated.
//
//   write_zqv_trace path/to/NAME.TRC

#include "tests/docview/core/TestRecordings.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_zqv_trace path/to/NAME.TRC\n");
        return 2;
    }
    docviewtest::RecordingOptions options;
    options.frames = 12000;
    options.magnification = 10;
    options.description = "ZQV clench test";
    std::unique_ptr<RawDataFile> recording = docviewtest::MakeRecording(options);
    recording->TraceType('L');
    recording->EMGFunction(1);
    return docviewtest::WriteRecordingFile(*recording, argv[1]) ? 0 : 1;
}
