// libFuzzer target: arbitrary bytes as a recording image.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/recording/RecordingFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RunRecordingInput(data, size);
    return 0;
}
