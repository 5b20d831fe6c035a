/*
 * Checks the wavelet name lookup, the filter tables and the filter pairs built from them. Expected
 * numbers are written out for chosen wavelets, while loops over the name list test mathematical
 * rules: sum, orthogonality, symmetry. The helpers ask WaveletProperty for family and size first
 * and then read the matching table, so a wrong answer there also shows up in the filter tests.
 * Scaling filters here sum to 1; the factor of root two enters with the low-pass and high-pass
 * pairs tested at the end.
 */
#include "views/wavelet/WaveletFamilies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace clywave;

// The 41 wavelets, in the order of the wavelet view's commands.
const std::vector<std::string> kAllWavelets = {
    "haar",    "meyr",    "morl",    "mexh",    "db1",     "db2",     "db3",     "db4",     "db5",
    "db6",     "db7",     "db8",     "db9",     "db10",    "coif1",   "coif2",   "coif3",   "coif4",
    "coif5",   "sym2",    "sym3",    "sym4",    "sym5",    "sym6",    "sym7",    "sym8",    "bior1.1",
    "bior1.3", "bior1.5", "bior2.2", "bior2.4", "bior2.6", "bior2.8", "bior3.1", "bior3.3", "bior3.5",
    "bior3.7", "bior3.9", "bior4.4", "bior5.5", "bior6.8"};

// The expected values are plain integers compared with what WaveletProperty returns, so
// renumbering the type or family constants makes these cases fail.
struct PropertyCase {
    const char* Name;
    int Type;
    int Family;
    int Size;
};

// A size of 0 has two meanings here: "db11" belongs to a family but has no table, while "meyr" is
// a known wavelet that works without filters.
TEST(WaveletPropertyTest, ClassifiesNamesByPartThenExactName) {
    const PropertyCase cases[] = {
        {"haar", 1, 1, 2},    {"db1", 1, 1, 2},       {"db2", 1, 1, 4},     {"db10", 1, 1, 20},
        {"coif1", 1, 2, 6},   {"coif5", 1, 2, 30},    {"sym2", 1, 3, 4},    {"sym8", 1, 3, 16},
        {"bior1.1", 2, 4, 2}, {"bior1.3", 2, 4, 6},   {"bior2.2", 2, 4, 6}, {"bior3.1", 2, 4, 4},
        {"bior3.9", 2, 4, 20}, {"bior6.8", 2, 4, 18}, {"meyr", 3, 5, 0},    {"morl", 4, 6, 0},
        {"mexh", 4, 7, 0},
        // A family's part without one of its exact names: the family, no filters.
        {"db11", 1, 1, 0},    {"sym9", 1, 3, 0},      {"coif6", 1, 2, 0},   {"bior7.7", 2, 4, 0},
        // The parts are tested first and in order: "mexhat" holds "ha", "dbco" holds "db".
        {"mexhat", 1, 1, 0},  {"dbco", 1, 1, 0},      {"symbi", 1, 3, 0},
        // Nothing known.
        {"gaus1", 0, 0, 0},   {"", 0, 0, 0},          {"MEXH", 0, 0, 0},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WaveletProperty(c.Name, "wtype"), c.Type);
        EXPECT_EQ(WaveletProperty(c.Name, "fname"), c.Family);
        EXPECT_EQ(WaveletProperty(c.Name, "fsize"), c.Size);
    }
}

// An unknown property gives -1, even for a valid wavelet, and property names are case-sensitive. A
// null wavelet name with a valid property gives 0, the same answer as an unknown name.
TEST(WaveletPropertyTest, AnyOtherPropertyIsMinusOne) {
    EXPECT_EQ(WaveletProperty("mexh", "size"), -1);
    EXPECT_EQ(WaveletProperty("db4", "WTYPE"), -1);
    EXPECT_EQ(WaveletProperty("db4", nullptr), -1);
    EXPECT_EQ(WaveletProperty(nullptr, "wtype"), 0);
}

TEST(WaveletPropertyTest, AllFortyOneWaveletsAreKnownWithTheirFilters) {
    EXPECT_EQ(kAllWavelets.size(), 41u);
    // The set drops duplicates: a list of 41 entries with one name repeated would pass the size
    // check above but leave 40 here.
    EXPECT_EQ(std::set<std::string>(kAllWavelets.begin(), kAllWavelets.end()).size(), 41u);
    for (const std::string& name : kAllWavelets) {
        SCOPED_TRACE(name);
        const int type = WaveletProperty(name.c_str(), "wtype");
        EXPECT_NE(type, kNotAWavelet);
        // The remaining types are left out because "meyr", "morl" and "mexh" rightly report a
        // filter size of 0.
        if (type == kOrthogonalWavelet || type == kBiorthogonalWavelet) {
            EXPECT_GT(WaveletProperty(name.c_str(), "fsize"), 0);
        }
    }
}

// The scaling filter of an orthogonal wavelet from its family's table.
std::vector<float> ScalingFilter(const std::string& name) {
    // The symlet table is the fallback for every family other than the two tested, so callers
    // should pass orthogonal names.
    const int family = WaveletProperty(name.c_str(), "fname");
    FloatBuffer filter = family == kDaubechiesFamily ? DaubechiesFilter(name.c_str())
                         : family == kCoifletFamily  ? CoifletFilter(name.c_str())
                                                     : SymletFilter(name.c_str());
    if (!filter)
        return {};
    // The count comes from "fsize", not from the buffer, so the two must agree: a larger count
    // would read past the end of the filter.
    const int size = WaveletProperty(name.c_str(), "fsize");
    return std::vector<float>(filter.get(), filter.get() + size);
}

// Sum of h[k] g[k + shift] over the overlap.
double Correlation(const std::vector<float>& h, const std::vector<float>& g, int shift) {
    double sum = 0.0;
    for (int k = 0; k < static_cast<int>(h.size()); ++k) {
        // Positions outside g count as zero. The index is signed because a negative shift can put
        // it below 0. For h = g = {0.5, 0.5}, shift 0 gives 0.25 + 0.25 = 0.5 and shift 2 has no
        // overlap, so the sum is 0.
        const int j = k + shift;
        if (j >= 0 && j < static_cast<int>(g.size()))
            sum += double(h[k]) * g[j];
    }
    return sum;
}

TEST(ScalingFilterTest, OrthogonalFiltersSumToOneAndAreOrthogonalToTheirEvenShifts) {
    for (const std::string& name : kAllWavelets) {
        if (WaveletProperty(name.c_str(), "wtype") != kOrthogonalWavelet)
            continue;
        SCOPED_TRACE(name);
        const std::vector<float> h = ScalingFilter(name);
        // A missing table comes back as an empty vector and stops the test here.
        ASSERT_EQ(static_cast<int>(h.size()), WaveletProperty(name.c_str(), "fsize"));
        // The start value 0.0 makes the sum a double; an integer 0 would truncate every partial
        // sum.
        EXPECT_NEAR(std::accumulate(h.begin(), h.end(), 0.0), 1.0, 2e-6);
        // Normalised to sum 1, the energy is 1/2 and every even shift is orthogonal.
        for (int m = 0; 2 * m < static_cast<int>(h.size()); ++m)
            EXPECT_NEAR(Correlation(h, h, 2 * m), m == 0 ? 0.5 : 0.0, 2e-6) << "shift " << 2 * m;
    }
}

TEST(ScalingFilterTest, TellingValuesOfTheOrthogonalTables) {
    const auto expectStarts = [](const std::string& name, const std::vector<float>& values) {
        SCOPED_TRACE(name);
        const std::vector<float> h = ScalingFilter(name);
        // This assertion leaves just the lambda, so the wavelets listed after a failing one are
        // still checked. The expected values may be a prefix of the filter, as for "sym4" with
        // four of its eight taps.
        ASSERT_GE(h.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(h[i], values[i], 1e-7) << "tap " << i;
    };
    expectStarts("haar", {0.5f, 0.5f});
    expectStarts("db2", {0.3415064f, 0.5915064f, 0.1584937f, -0.09150635f});
    expectStarts("sym4", {0.02278517f, -0.008912351f, -0.07015881f, 0.2106173f});
    expectStarts("coif1", {-0.05142973f, 0.2389297f, 0.6028594f, 0.2721405f, -0.05142973f, -0.01107027f});
    // The two smallest symlets are the Daubechies filters.
    EXPECT_EQ(ScalingFilter("sym2"), ScalingFilter("db2"));
    EXPECT_EQ(ScalingFilter("sym3"), ScalingFilter("db3"));
    EXPECT_EQ(ScalingFilter("db1"), ScalingFilter("haar"));
}

// Unlike the classification, the table functions don't accept a family's part alone: "db11" is
// classified as Daubechies yet has no filter. A null name gives a null result as well.
TEST(ScalingFilterTest, EachFamilyGivesOnlyItsOwnExactNames) {
    EXPECT_EQ(DaubechiesFilter("sym2"), nullptr);
    EXPECT_EQ(DaubechiesFilter("db11"), nullptr);
    EXPECT_EQ(SymletFilter("db2"), nullptr);
    EXPECT_EQ(SymletFilter("sym1"), nullptr);
    EXPECT_EQ(CoifletFilter("coif6"), nullptr);
    EXPECT_EQ(CoifletFilter(nullptr), nullptr);
    EXPECT_NE(CoifletFilter("coif5"), nullptr);
}

// Both filters of a biorthogonal wavelet, padded to its filter size.
struct BiorPair {
    std::vector<float> Reconstruction, Decomposition;
};

BiorPair BiorFilters(const std::string& name) {
    const int size = WaveletProperty(name.c_str(), "fsize");
    BiorPair pair{std::vector<float>(size), std::vector<float>(size)};
    // BiorSplineFilters gets bare pointers without a length, so both vectors must already have the
    // full filter size. The check is an EXPECT because a fatal assertion can't be used in a
    // function that returns a value.
    EXPECT_EQ(BiorSplineFilters(name.c_str(), pair.Reconstruction.data(), pair.Decomposition.data()), kCWTOk);
    return pair;
}

// The filter without its padding, and the number of zeros in front.
std::vector<float> Unpadded(const std::vector<float>& padded, int* front) {
    // Both loops stop when the ends meet, so a non-empty input keeps at least one element. For {0,
    // 0.25, 0.5, 0.25, 0, 0}, first stops at 1 and last at 3, giving three taps and a front of 1.
    int first = 0, last = static_cast<int>(padded.size()) - 1;
    while (first < last && padded[first] == 0.0f)
        ++first;
    while (last > first && padded[last] == 0.0f)
        --last;
    *front = first;
    return std::vector<float>(padded.begin() + first, padded.begin() + last + 1);
}

TEST(BiorSplineFilterTest, PairsAreSymmetricCentredSumToOneAndBiorthogonal) {
    for (const std::string& name : kAllWavelets) {
        if (WaveletProperty(name.c_str(), "wtype") != kBiorthogonalWavelet)
            continue;
        SCOPED_TRACE(name);
        const int size = WaveletProperty(name.c_str(), "fsize");
        const BiorPair pair = BiorFilters(name);
        int frontR = 0, frontD = 0;
        const std::vector<float> r = Unpadded(pair.Reconstruction, &frontR);
        const std::vector<float> d = Unpadded(pair.Decomposition, &frontD);
        // The division rounds down, so an odd amount of padding leaves its extra zero at the back:
        // three taps in a size of 6 have one zero in front and two behind.
        EXPECT_EQ(frontR, (size - static_cast<int>(r.size())) / 2);
        EXPECT_EQ(frontD, (size - static_cast<int>(d.size())) / 2);
        EXPECT_NEAR(std::accumulate(r.begin(), r.end(), 0.0), 1.0, 1e-6);
        EXPECT_NEAR(std::accumulate(d.begin(), d.end(), 0.0), 1.0, 1e-6);
        EXPECT_TRUE(std::equal(r.begin(), r.end(), r.rbegin()));
        EXPECT_TRUE(std::equal(d.begin(), d.end(), d.rbegin()));
        // With their centres aligned, the two are biorthogonal over even shifts.
        const int centre = (static_cast<int>(d.size()) - static_cast<int>(r.size())) / 2;
        // For bior2.2 the centre offset is (5 - 3) / 2 = 1. Shift 0 then gives 0.0625 + 0.375 +
        // 0.0625 = 0.5, and shift 2 gives 0.0625 - 0.0625 = 0.
        for (int m = -3; m <= 3; ++m)
            EXPECT_NEAR(Correlation(r, d, centre + 2 * m), m == 0 ? 0.5 : 0.0, 2e-6) << "shift " << 2 * m;
    }
}

TEST(BiorSplineFilterTest, TellingPairsArePaddedAsStored) {
    const BiorPair bior13 = BiorFilters("bior1.3");
    EXPECT_EQ(bior13.Reconstruction, (std::vector<float>{0, 0, 0.5f, 0.5f, 0, 0}));
    EXPECT_EQ(bior13.Decomposition, (std::vector<float>{-0.0625f, 0.0625f, 0.5f, 0.5f, 0.0625f, -0.0625f}));
    const BiorPair bior22 = BiorFilters("bior2.2");
    EXPECT_EQ(bior22.Reconstruction, (std::vector<float>{0, 0.25f, 0.5f, 0.25f, 0, 0}));
    EXPECT_EQ(bior22.Decomposition, (std::vector<float>{-0.125f, 0.25f, 0.75f, 0.25f, -0.125f, 0}));
    float r[20], d[20];
    // A name that merely contains the family's part is reported with the out-of-memory code.
    EXPECT_EQ(BiorSplineFilters("bior7.7", r, d), kCWTOutOfMemory);
}

TEST(MeyerTableTest, TellingRowsSymmetryAndEnergy) {
    float table[kMeyerSamples];
    MeyerWavelet(table);
    const std::pair<int, float> rows[] = {
        {0, 0.000629f}, {110, -0.879245f}, {120, 1.155428f}, {128, -0.727199f}, {255, 0.001100f}};
    for (const auto& [i, value] : rows)
        EXPECT_NEAR(table[i], value, 1e-6) << "sample " << i;
    // min_element returns the first of equal values, so the expected index is 110 and not its
    // mirror image, 130.
    EXPECT_EQ(std::min_element(table, table + kMeyerSamples) - table, 110);
    EXPECT_EQ(std::max_element(table, table + kMeyerSamples) - table, 120);
    // Symmetric about t = 0.5 (sample 120): t and 1 - t are samples i and 240 - i.
    for (int i = 0; i <= 240; ++i)
        EXPECT_NEAR(table[i], table[240 - i], 1e-6) << "sample " << i;
    // Unit energy over the 16 units the table spans.
    double energy = 0.0;
    // The factor 1/16 is the spacing between samples, which turns the sum of squares into an
    // approximate integral.
    for (float v : table)
        energy += double(v) * v / 16.0;
    EXPECT_NEAR(energy, 1.0, 1e-5);
}

TEST(FilterPairTest, OrthogonalFiltersNormaliseAndMirror) {
    std::vector<float> scaling = {1, 3, 3, 1};
    std::vector<float> low(4), high(4);
    // The scaling filter is normalised in place, so the caller's array changes: the sum 1 + 3 + 3
    // + 1 = 8 divides every tap.
    OrthogonalFilters(scaling.data(), 4, low.data(), high.data());
    EXPECT_EQ(scaling, (std::vector<float>{0.125f, 0.375f, 0.375f, 0.125f}));
    const float r2 = 1.414213562f;
    EXPECT_EQ(low, (std::vector<float>{r2 * 0.125f, r2 * 0.375f, r2 * 0.375f, r2 * 0.125f}));
    // highPass[j] = lowPass[size-1-j], negated for odd j.
    EXPECT_EQ(high, (std::vector<float>{low[3], -low[2], low[1], -low[0]}));
    // Without a high-pass array only the low-pass filter is made.
    std::vector<float> again = {2, 2};
    std::vector<float> lowOnly(2);
    OrthogonalFilters(again.data(), 2, lowOnly.data(), nullptr);
    EXPECT_FLOAT_EQ(lowOnly[0], r2 * 0.5f);
}

TEST(FilterPairTest, BiorthogonalLowPassFromDecompositionHighPassFromReconstruction) {
    std::vector<float> low(6), high(6);
    ASSERT_EQ(WaveletFilters("bior2.2", low.data(), high.data(), 6), kCWTOk);
    const float r2 = 1.414213562f;
    const std::vector<float> decomposition = {-0.125f, 0.25f, 0.75f, 0.25f, -0.125f, 0};
    const std::vector<float> reconstruction = {0, 0.25f, 0.5f, 0.25f, 0, 0};
    for (int j = 0; j < 6; ++j) {
        EXPECT_FLOAT_EQ(low[j], r2 * decomposition[j]) << j;
        // The mirror runs over all six positions, padding included, so the two zeros at the back
        // of the reconstruction filter become the first two high-pass taps.
        const float mirrored = r2 * reconstruction[5 - j];
        EXPECT_FLOAT_EQ(high[j], j % 2 ? -mirrored : mirrored) << j;
    }
}

TEST(FilterPairTest, WaveletFiltersCodes) {
    // Thirty taps hold the longest filter in the list, coif5.
    std::vector<float> low(30), high(30);
    EXPECT_EQ(WaveletFilters("db2", low.data(), high.data(), 4), kCWTOk);
    EXPECT_FLOAT_EQ(low[0], 1.414213562f * 0.3415064f);
    EXPECT_EQ(WaveletFilters("db2", low.data(), high.data(), 6), kCWTOutOfMemory); // not its size
    EXPECT_EQ(WaveletFilters("db11", low.data(), high.data(), 22), kCWTOutOfMemory);
    EXPECT_EQ(WaveletFilters("mexh", low.data(), high.data(), 4), kCWTOutOfMemory); // no filters
    // The unknown-wavelet code is for names that classify as nothing; a recognised name with a
    // wrong size or no filters gives the out-of-memory code above.
    EXPECT_EQ(WaveletFilters("gaus1", low.data(), high.data(), 4), kCWTUnknownWavelet);
}

} // namespace
