/*
 * Classifies a joint with a group network that chooses which of three further networks ranks the
 * final codes. Weights arrive as text, are parsed and checked as a whole, and then replace the
 * shared set under a mutex. NetClassify takes its own reference to that set once per call, so
 * loading or clearing weights meanwhile does not disturb it. Until a set has been installed there
 * is nothing to classify with.
 */
#include "views/jva/NeuralClassifier.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

namespace clyjvavw {
namespace {

// Both ends are inclusive. Evaluate divides by max - min, so an input that is used needs max above
// min.
struct Range {
    float min;
    float max;
};

// The shape of one network: its inputs' ranges, its hidden units and its
// outputs' codes (group numbers for network A).
struct NetworkShape {
    int inputs;
    int hidden;
    int outputs;
    // Only the first `inputs` ranges and the first `outputs` codes are read; the remaining slots
    // are zero. Evaluate's arrays hold one bias and six values, so neither inputs nor hidden may
    // exceed 6.
    std::array<Range, 6> ranges;
    std::array<int, 6> codes;
};

// The position in this table is the network's index everywhere: in the weights, in the file's
// letters and in NetClassify, which also writes out the second network's codes 1 and 6 itself.
constexpr std::array<NetworkShape, 4> kNetworks{{
    {3, 4, 3, {{{0, 1000}, {0, 1000}, {0, 100}}}, {11, 12, 13}},
    {2, 4, 2, {{{0, 70}, {0, 12}}}, {1, 6}},
    {3, 4, 3, {{{0, 2}, {0, 650}, {0, 100}}}, {9, 3, 7}},
    {6,
     6,
     6,
     {{{86, 666}, {1.3f, 224}, {0.01f, 0.75f}, {76, 274}, {26.4f, 56}, {15, 99}}},
     {4, 5, 2, 7, 8, 10}},
}};

constexpr char kMagic[] = "calyra-jva-classifier";
constexpr char kVersion[] = "1";
constexpr char kNetworkLetters[] = "ABCD";
// Far more than any valid file needs; a larger one is not read.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// The added 1 in each factor is the bias, which Evaluate keeps in slot 0 of the layer.
int WeightCount(const NetworkShape& n) {
    return (n.inputs + 1) * n.hidden + (n.hidden + 1) * n.outputs;
}

// A local static is built on first use, so the lock also works during the start-up of other static
// objects.
std::mutex& WeightsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Gives a reference to the shared pointer itself, so callers must hold WeightsMutex while they use
// it.
std::shared_ptr<const ClassifierWeights>& CurrentWeights() {
    static std::shared_ptr<const ClassifierWeights> weights;
    return weights;
}

// Copies the pointer under the lock; the copy keeps that set alive even if another thread replaces
// it.
std::shared_ptr<const ClassifierWeights> WeightsInUse() {
    std::lock_guard<std::mutex> lock(WeightsMutex());
    return CurrentWeights();
}

bool Valid(const ClassifierWeights& weights) {
    for (std::size_t n = 0; n < kNetworks.size(); ++n) {
        const auto& w = weights.networks[n];
        // Evaluate walks the weights through raw pointers without bounds checks, so a wrong count
        // must be stopped here.
        if (static_cast<int>(w.size()) != WeightCount(kNetworks[n])) {
            return false;
        }
        if (!std::all_of(w.begin(), w.end(), [](float v) { return std::isfinite(v); })) {
            return false;
        }
    }
    return true;
}

// Maps any sum into 0 to 1, with 0 giving 0.5. For a very negative sum exp grows to infinity and
// the result is 0.
float Logistic(float s) {
    const float y = 1.0f / (1.0f + std::exp(-s));
    return y < 1e-20f ? 0.0f : y;
}

// Runs network `index` on `inputs` and gives its outputs as probabilities
// (unscaled to the output range 0 to 1).
std::vector<double> Evaluate(const ClassifierWeights& weights, int index,
                             const std::array<double, 6>& inputs) {
    const NetworkShape& net = kNetworks[static_cast<std::size_t>(index)];
    const std::vector<float>& w = weights.networks[static_cast<std::size_t>(index)];
    const float* w1 = w.data();
    // The second layer's weights follow the first's directly: for network A they start at (3 + 1)
    // * 4 = 16.
    const float* w2 = w1 + (net.inputs + 1) * net.hidden;

    std::array<float, 7> a{};
    a[0] = 1.0f;
    for (int i = 0; i < net.inputs; ++i) {
        const Range r = net.ranges[static_cast<std::size_t>(i)];
        const float x =
            std::clamp(static_cast<float>(inputs[static_cast<std::size_t>(i)]), r.min, r.max);
        // Scales the clamped input to 0 to 1: with a range of 15 to 99, 57 gives 0.5 and 120 is
        // first cut to 99 and gives 1.
        a[static_cast<std::size_t>(i + 1)] = (x - r.min) / (r.max - r.min);
    }
    std::array<float, 7> h{};
    h[0] = 1.0f;
    for (int j = 0; j < net.hidden; ++j) {
        float sum = 0.0f;
        for (int k = 0; k <= net.inputs; ++k) {
            // Weights lie row by row with one row per source unit: with 4 hidden units, input row
            // 2 to hidden unit 1 is w1[9].
            sum += a[static_cast<std::size_t>(k)] * w1[k * net.hidden + j];
        }
        h[static_cast<std::size_t>(j + 1)] = Logistic(sum);
    }
    std::vector<double> out(static_cast<std::size_t>(net.outputs));
    for (int j = 0; j < net.outputs; ++j) {
        float sum = 0.0f;
        for (int k = 0; k <= net.hidden; ++k) {
            sum += h[static_cast<std::size_t>(k)] * w2[k * net.outputs + j];
        }
        const float y = Logistic(sum);
        // Outputs were trained on the range 0.1 to 0.9 of the unit interval.
        const double r = (static_cast<double>(y) - static_cast<double>(0.1f)) * 1.2499999813735487;
        // A raw 0.5 stays about 0.5, 0.9 becomes about 1 and 0.05 is cut to 0. Each output is
        // scaled by itself, so together they need not add up to 1.
        out[static_cast<std::size_t>(j)] = std::clamp(r, 0.0, 1.0);
    }
    return out;
}

// The two most probable codes of a network's outputs.
NeuralClass* BestTwo(const std::vector<double>& outputs, int index) {
    const NetworkShape& net = kNetworks[static_cast<std::size_t>(index)];
    std::vector<NeuralClass> ranked;
    for (std::size_t j = 0; j < outputs.size(); ++j) {
        ranked.push_back({net.codes[j], outputs[j]});
    }
    std::sort(ranked.begin(), ranked.end(), [](const NeuralClass& l, const NeuralClass& r) {
        return l.probability > r.probability;
    });
    // Needs at least two outputs, which each network in the table has. The caller takes over the
    // array. The sort is not stable, so equal probabilities may come in either order.
    return new NeuralClass[2]{ranked[0], ranked[1]};
}

// Splits text into tokens, leaving out comments.
class Tokens {
public:
    explicit Tokens(std::string_view text) : Text(text) {}

    // The next token; empty at the end.
    std::string_view Next() {
        // Goes round again after a comment, because more blanks or another comment may follow it.
        for (;;) {
            while (Pos < Text.size() && IsSpace(Text[Pos])) {
                ++Pos;
            }
            if (Pos < Text.size() && Text[Pos] == '#') {
                while (Pos < Text.size() && Text[Pos] != '\n') {
                    ++Pos;
                }
                continue;
            }
            break;
        }
        const std::size_t start = Pos;
        // A '#' also ends a token, so "1.5#bias" yields "1.5".
        while (Pos < Text.size() && !IsSpace(Text[Pos]) && Text[Pos] != '#') {
            ++Pos;
        }
        return Text.substr(start, Pos - start);
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Only a view: the text must outlive this object and the tokens it gives out.
    std::string_view Text;
    std::size_t Pos = 0;
};

std::optional<float> ParseNumber(std::string_view token) {
    float value = 0.0f;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    // The whole token must be a number, so "1.5x" fails, as do "1e50", which overflows a float,
    // and "inf". The empty token at the end of the text fails too, which is how a short file is
    // noticed.
    if (token.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

int ClassifierWeightCount(int index) {
    if (index < 0 || index >= static_cast<int>(kNetworks.size())) {
        return 0;
    }
    return WeightCount(kNetworks[static_cast<std::size_t>(index)]);
}

std::optional<ClassifierWeights> ParseClassifierWeights(std::string_view text) {
    Tokens tokens(text);
    if (tokens.Next() != kMagic || tokens.Next() != kVersion) {
        return std::nullopt;
    }
    ClassifierWeights weights;
    for (std::size_t n = 0; n < kNetworks.size(); ++n) {
        // Compares with a view of exactly one character, so a longer token such as "AB" is
        // refused.
        if (tokens.Next() != std::string_view(&kNetworkLetters[n], 1)) {
            return std::nullopt;
        }
        const int count = WeightCount(kNetworks[n]);
        auto& w = weights.networks[n];
        w.reserve(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            const std::optional<float> value = ParseNumber(tokens.Next());
            if (!value) {
                return std::nullopt;
            }
            w.push_back(*value);
        }
    }
    if (!tokens.Next().empty()) {
        return std::nullopt;
    }
    return weights;
}

bool SetClassifierWeights(const ClassifierWeights& weights) {
    if (!Valid(weights)) {
        return false;
    }
    // The copy is made before locking, so readers do not wait for the allocation.
    auto copy = std::make_shared<const ClassifierWeights>(weights);
    std::lock_guard<std::mutex> lock(WeightsMutex());
    CurrentWeights() = std::move(copy);
    return true;
}

bool LoadClassifierWeights(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string text;
    char buffer[4096];
    // The last block usually comes up short and fails the read, yet gcount still reports its
    // bytes; the next round reads none and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxFileBytes) {
            return false;
        }
    }
    // The end of the file also stops the loop; only bad() marks a real read error.
    if (in.bad()) {
        return false;
    }
    const std::optional<ClassifierWeights> weights = ParseClassifierWeights(text);
    return weights && SetClassifierWeights(*weights);
}

void ClearClassifierWeights() {
    std::lock_guard<std::mutex> lock(WeightsMutex());
    CurrentWeights().reset();
}

bool HasClassifierWeights() {
    return WeightsInUse() != nullptr;
}

std::string ClassifierWeightsPath(const std::string& programFolder) {
    if (programFolder.empty()) {
        return "jva-classifier.txt";
    }
    const bool separator = programFolder.back() == '/';
    return programFolder + (separator ? "" : "/") + "jva-classifier.txt";
}

} // namespace clyjvavw

NeuralClass* NetClassify(NeuralRecord* record) {
    using namespace clyjvavw;
    const std::shared_ptr<const ClassifierWeights> weights = WeightsInUse();
    if (!record || !weights) {
        return nullptr;
    }
    const NeuralRecord& x = *record;
    // A value that is not a number has no place in any input range.
    for (double v : {x.x0, x.x1, x.x2, x.x3, x.x4, x.x5, x.x6}) {
        if (std::isnan(v)) {
            return nullptr;
        }
    }
    const std::vector<double> groups = Evaluate(*weights, 0, {x.x2, x.x1, x.x0});
    // Group 11 is taken if it beats group 12, else group 12 if it beats group 13, else group 13. A
    // tie thus passes to the later group; outputs 0.2, 0.6, 0.3 lead to network C.
    if (groups[0] > groups[1]) {
        const std::vector<double> y = Evaluate(*weights, 1, {x.x5, 0.0001});
        // With two outputs no sort is needed; on a tie code 6 comes first.
        if (y[0] > y[1]) {
            return new NeuralClass[2]{{1, y[0]}, {6, y[1]}};
        }
        return new NeuralClass[2]{{6, y[1]}, {1, y[0]}};
    }
    if (groups[1] > groups[2]) {
        return BestTwo(Evaluate(*weights, 2, {x.x3, x.x4, x.x5}), 2);
    }
    return BestTwo(Evaluate(*weights, 3, {x.x2, x.x1, x.x3, x.x4, x.x5, x.x6}), 3);
}
