#include "tests/fuzz/import/ImportFuzzEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsIn(const char* folder) {
    const fs::path dir = fs::path(CALYRA_IMPORT_FUZZ_DIR) / folder;
    std::vector<fs::path> inputs;
    if (fs::is_directory(dir)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.') {
                inputs.push_back(entry.path());
            }
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

void Feed(const fs::path& input) {
    std::ifstream in(input, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(input.string());
    // The entry aborts the program when a filter breaks its contract.
    ImportFuzzEntry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Inputs that once crashed or broke a filter's contract under the fuzzer.
TEST(ImportFuzzRegressionTest, PinnedInputsPassEveryFilter) {
    for (const fs::path& input : InputsIn("regressions")) {
        Feed(input);
    }
}

// The seed inputs, valid and damaged, go through the same entry.
TEST(ImportFuzzRegressionTest, SeedInputsPassEveryFilter) {
    const std::vector<fs::path> seeds = InputsIn("corpus");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& input : seeds) {
        Feed(input);
    }
}

} // namespace
