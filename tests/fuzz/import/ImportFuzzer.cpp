/*
 * Passes each libFuzzer input unchanged to ImportFuzzEntry and returns its result.
 */
#include "tests/fuzz/import/ImportFuzzEntry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return ImportFuzzEntry(data, size);
}
