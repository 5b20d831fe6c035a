// libFuzzer target: arbitrary bytes as a joint classifier weights file.
// A text that is accepted has exactly the weights of the four networks,
// all finite, and classifies any record into two known codes with
// probabilities between 0 and 1, the first not below the second.

#include "views/jva/NeuralClassifier.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

bool KnownCode(int code) {
    return code >= 1 && code <= 10;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto weights = clyjvavw::ParseClassifierWeights(text);
    if (!weights) {
        return 0;
    }
    for (int n = 0; n < 4; ++n) {
        const auto& w = weights->networks[static_cast<std::size_t>(n)];
        if (static_cast<int>(w.size()) != clyjvavw::ClassifierWeightCount(n)) {
            std::abort();
        }
        for (float v : w) {
            if (!std::isfinite(v)) {
                std::abort();
            }
        }
    }
    if (!clyjvavw::SetClassifierWeights(*weights)) {
        std::abort();
    }
    // A record taken from the input's first bytes, whatever they hold.
    NeuralRecord record;
    std::memcpy(&record, data, std::min(size, sizeof record));
    std::unique_ptr<NeuralClass[]> result(NetClassify(&record));
    bool number = true;
    for (double v : {record.x0, record.x1, record.x2, record.x3, record.x4, record.x5, record.x6}) {
        number = number && !std::isnan(v);
    }
    if (!result) {
        if (number) {
            std::abort();
        }
        return 0;
    }
    for (int k = 0; k < 2; ++k) {
        const double p = result[k].probability;
        if (!KnownCode(result[k].code) || !(p >= 0.0 && p <= 1.0)) {
            std::abort();
        }
    }
    if (result[0].probability < result[1].probability) {
        std::abort();
    }
    return 0;
}
