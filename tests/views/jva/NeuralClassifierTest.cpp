// The joint classifier with hand-made weights. Expected probabilities are
// worked out by hand: with all weights zero but the ones a case sets, a
// hidden unit is s(0) = 0.5 and an output is s(bias), unscaled as
// (y - 0.1) * 1.25 and clamped to 0..1, where s is the logistic function:
//   s(0) -> 0.5, s(1) -> 0.788823, s(2) -> 0.975996, s(-1) -> 0.211177,
//   s(0.5) -> 0.653074, s(3) -> 1 (clamped), s(-5) -> 0 (clamped).

#include "views/jva/NeuralClassifier.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using clyjvavw::ClassifierWeights;

constexpr double kTolerance = 1e-5;

// Network shapes: inputs, hidden units, outputs.
struct Shape {
    int inputs, hidden, outputs;
};
constexpr Shape kShapes[4] = {{3, 4, 3}, {2, 4, 2}, {3, 4, 3}, {6, 6, 6}};

// Hand-made weights, all zero until a case sets some.
class Weights {
public:
    Weights() {
        for (int n = 0; n < 4; ++n) {
            W.networks[static_cast<std::size_t>(n)].assign(
                static_cast<std::size_t>(clyjvavw::ClassifierWeightCount(n)), 0.0f);
        }
    }
    // First layer: row 0 is the bias, row i the i-th input; column j the j-th hidden unit.
    Weights& W1(int net, int row, int hidden, float value) {
        const Shape s = kShapes[net];
        At(net, row * s.hidden + hidden) = value;
        return *this;
    }
    // Second layer: row 0 is the bias, row k the k-th hidden unit; column j the j-th output.
    Weights& W2(int net, int row, int output, float value) {
        const Shape s = kShapes[net];
        At(net, (s.inputs + 1) * s.hidden + row * s.outputs + output) = value;
        return *this;
    }
    // Output biases of a network.
    Weights& Bias(int net, std::vector<float> biases) {
        for (std::size_t j = 0; j < biases.size(); ++j) {
            W2(net, 0, static_cast<int>(j), biases[j]);
        }
        return *this;
    }
    const ClassifierWeights& Get() const { return W; }

    // The weights as a weights file's text.
    std::string Text() const {
        std::ostringstream out;
        out << "# hand-made test weights\ncalyra-jva-classifier 1\n";
        const char* letters = "ABCD";
        for (int n = 0; n < 4; ++n) {
            out << letters[n] << "\n";
            for (float v : W.networks[static_cast<std::size_t>(n)]) {
                out << v << ' ';
            }
            out << "\n";
        }
        return out.str();
    }

private:
    float& At(int net, int index) {
        return W.networks[static_cast<std::size_t>(net)][static_cast<std::size_t>(index)];
    }
    ClassifierWeights W;
};

constexpr int A = 0, B = 1, C = 2, D = 3;

struct Result {
    int code1;
    double p1;
    int code2;
    double p2;
};

Result Classify(NeuralRecord record) {
    std::unique_ptr<NeuralClass[]> result(NetClassify(&record));
    if (!result) {
        ADD_FAILURE() << "no classification";
        return {};
    }
    return {result[0].code, result[0].probability, result[1].code, result[1].probability};
}

class NeuralClassifierTest : public ::testing::Test {
protected:
    void TearDown() override { clyjvavw::ClearClassifierWeights(); }

    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = Dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    QTemporaryDir Dir;
};

struct ClassifyCase {
    const char* name;
    Weights weights;
    NeuralRecord record;
    Result expected;
};

TEST_F(NeuralClassifierTest, EachGroupRanksItsCodesByHandWorkedProbabilities) {
    const ClassifyCase cases[] = {
        // g11 = 0.976 > g12 = 0.5: network B, code 1 ahead.
        {"B, quiet normal first",
         Weights().Bias(A, {2, 0, 0}).Bias(B, {1, 0}),
         {},
         {1, 0.788823, 6, 0.5}},
        {"B, code 6 first",
         Weights().Bias(A, {2, 0, 0}).Bias(B, {0, 1}),
         {},
         {6, 0.788823, 1, 0.5}},
        // Equal outputs: the first is not greater, so code 6 leads.
        {"B, a tie puts code 6 first", Weights().Bias(A, {2, 0, 0}), {}, {6, 0.5, 1, 0.5}},
        // g11 = g12 = 0.5 is not "greater": g12 > g13 = 0.211 selects C (9, 3, 7).
        {"C on a tie of groups 11 and 12",
         Weights().Bias(A, {0, 0, -1}).Bias(C, {0, 1, 2}),
         {},
         {7, 0.975996, 3, 0.788823}},
        // g12 = g13 selects D (4, 5, 2, 7, 8, 10).
        {"D on a tie of groups 12 and 13",
         Weights().Bias(D, {-1, 0, 2, 1, 0, 0.5f}),
         {},
         {2, 0.975996, 7, 0.788823}},
        // Outputs clamp: s(3) = 0.953 unscales above 1, s(-5) = 0.007 below 0.
        {"outputs clamp to 0 and 1",
         Weights().Bias(A, {2, 0, 0}).Bias(B, {3, -5}),
         {},
         {1, 1.0, 6, 0.0}},
    };
    for (const ClassifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clyjvavw::SetClassifierWeights(c.weights.Get()));
        const Result r = Classify(c.record);
        EXPECT_EQ(r.code1, c.expected.code1);
        EXPECT_NEAR(r.p1, c.expected.p1, kTolerance);
        EXPECT_EQ(r.code2, c.expected.code2);
        EXPECT_NEAR(r.p2, c.expected.p2, kTolerance);
        if (c.expected.p1 != c.expected.p2) {
            EXPECT_GT(r.p1, r.p2);
        }
    }
}

TEST_F(NeuralClassifierTest, InputsAreClampedToTheirRangeAndScaled) {
    // Network B: x5 (range 0..70) feeds hidden unit 1 with weight 4; that
    // unit feeds output 1 (code 1) with weight 2, whose bias is -2.
    // Output 1 = s(-2 + 2 s(4 a)), a = x5 / 70; output 2 stays 0.5.
    Weights w;
    w.Bias(A, {2, 0, 0}).W1(B, 1, 0, 4).W2(B, 1, 0, 2).W2(B, 0, 0, -2);
    ASSERT_TRUE(clyjvavw::SetClassifierWeights(w.Get()));
    struct {
        double x5;
        double code1;
    } const cases[] = {
        {35.0, 0.425849},   // a = 0.5
        {70.0, 0.488760},   // a = 1
        {1000.0, 0.488760}, // above the range behaves like its maximum
        {0.0, 0.211177},    // a = 0
        {-5.0, 0.211177},   // below the range behaves like its minimum
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x5);
        NeuralRecord record;
        record.x5 = c.x5;
        const Result r = Classify(record);
        EXPECT_EQ(r.code1, 6);
        EXPECT_NEAR(r.p1, 0.5, kTolerance);
        EXPECT_EQ(r.code2, 1);
        EXPECT_NEAR(r.p2, c.code1, kTolerance);
    }
}

TEST_F(NeuralClassifierTest, TheGroupNetworkReadsX0AsItsThirdInput) {
    // Network A: x0 (its third input, range 0..100) feeds hidden unit 1
    // with weight 8, which feeds group 11 with weight 8 and bias -6; group
    // 13 is held at 0. x0 = 100: g11 = s(-6 + 8 s(8)) -> 0.976 > 0.5 (B);
    // x0 = 0: g11 = s(-2) -> 0.024 < g12 = 0.5 > g13 = 0 (C).
    Weights w;
    w.W1(A, 3, 0, 8).W2(A, 1, 0, 8).Bias(A, {-6, 0, -5}).Bias(B, {1, 0}).Bias(C, {1, 0, 0});
    ASSERT_TRUE(clyjvavw::SetClassifierWeights(w.Get()));
    NeuralRecord high;
    high.x0 = 100;
    EXPECT_EQ(Classify(high).code1, 1);
    NeuralRecord low;
    low.x1 = 1000;
    low.x2 = 1000;
    EXPECT_EQ(Classify(low).code1, 9);
}

TEST_F(NeuralClassifierTest, WithoutWeightsThereIsNoClassification) {
    NeuralRecord record;
    EXPECT_FALSE(clyjvavw::HasClassifierWeights());
    EXPECT_EQ(NetClassify(&record), nullptr);
    ASSERT_TRUE(clyjvavw::SetClassifierWeights(Weights().Get()));
    EXPECT_EQ(NetClassify(nullptr), nullptr);
    record.x4 = std::nan("");
    EXPECT_EQ(NetClassify(&record), nullptr);
}

TEST_F(NeuralClassifierTest, AWeightsFileLoadsTheSameNetworks) {
    const Weights w = Weights().Bias(A, {0, 0, -1}).Bias(C, {0, 1, 2});
    ASSERT_TRUE(clyjvavw::LoadClassifierWeights(WriteFile("weights.txt", w.Text())));
    const Result r = Classify({});
    EXPECT_EQ(r.code1, 7);
    EXPECT_NEAR(r.p1, 0.975996, kTolerance);
    EXPECT_EQ(r.code2, 3);
    EXPECT_EQ(clyjvavw::ClassifierWeightsPath("/opt/calyra"), "/opt/calyra/jva-classifier.txt");
}

TEST_F(NeuralClassifierTest, ADamagedWeightsFileIsRefusedAndTheWeightsInUseStay) {
    const std::string good = Weights().Bias(A, {2, 0, 0}).Bias(B, {1, 0}).Text();
    ASSERT_TRUE(clyjvavw::LoadClassifierWeights(WriteFile("good.txt", good)));

    auto replace = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string cutAfterD = good.substr(0, good.rfind("D\n") + 2) + "0 0 0\n";
    struct {
        const char* name;
        std::string text;
    } const damaged[] = {
        {"empty", ""},
        {"wrong heading", replace("calyra-jva-classifier", "jva-weights")},
        {"wrong version", replace("classifier 1", "classifier 2")},
        {"networks out of order", replace("B\n", "C\n")},
        {"short last network", cutAfterD},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"trailing number", good + "1\n"},
        {"not a number", replace(" 2 ", " x ")},
        {"not finite", replace(" 2 ", " nan ")},
        {"beyond single precision", replace(" 2 ", " 1e39 ")},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        EXPECT_FALSE(clyjvavw::ParseClassifierWeights(d.text));
        EXPECT_FALSE(clyjvavw::LoadClassifierWeights(WriteFile("bad.txt", d.text)));
        // The weights loaded before are still the ones in use.
        EXPECT_EQ(Classify({}).code1, 1);
    }
    EXPECT_FALSE(clyjvavw::LoadClassifierWeights(Dir.filePath("missing.txt").toStdString()));
    EXPECT_EQ(Classify({}).code1, 1);
}

} // namespace
