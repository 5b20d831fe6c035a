// libFuzzer target: arbitrary bytes as a WAVE sound. Whatever the bytes,
// the data chunk's buffer holds at least its data length and no more than
// the input could fill; a sound read without error writes back out and
// reads again to the same format and data.

#include "views/jva/WaveFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const WaveFile file(in);
    const WaveDataChunk& chunk = file.DataChunk();
    if (chunk.Samples.size() * 2 < chunk.DataLength || chunk.DataLength > size ||
        chunk.Samples.size() > size / 2 + 1) {
        std::abort();
    }
    if (file.ReadFailed()) {
        return 0;
    }
    std::ostringstream out;
    out << &file;
    std::istringstream again(out.str());
    const WaveFile copy(again);
    if (copy.ReadFailed() || copy.DataLength() != file.DataLength() ||
        (file.DataLength() > 0 && std::memcmp(copy.Bytes(), file.Bytes(), file.DataLength()) != 0) ||
        copy.Format().Channels != file.Format().Channels ||
        copy.Format().SamplesPerSecond != file.Format().SamplesPerSecond ||
        copy.Format().BitsPerSample != file.Format().BitsPerSample) {
        std::abort();
    }
    return 0;
}
