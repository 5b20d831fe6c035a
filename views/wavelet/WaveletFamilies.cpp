/*
 * Maps a wavelet name to its type, family and filter size, and builds its low-pass and high-pass
 * filters from constant tables. WaveletFilters runs the whole path: it classifies the name,
 * fetches working copies of the table's taps, normalises them and derives both filters. The copies
 * matter because normalising writes into its input, and the tables have to stay as they are.
 * Families are recognised by a part of the name, members by the exact name. Failures come back as
 * null, -1 or a result code, depending on the function.
 */
#include "views/wavelet/WaveletFamilies.h"

#include "views/wavelet/WaveletTables.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace clywave {
namespace {

bool Contains(const char* name, const char* part) {
    return std::strstr(name, part) != nullptr;
}

// What a wavelet name stands for: the three properties.
struct Classification {
    // The defaults describe a name that is no wavelet at all.
    int Type = kNotAWavelet;
    int Family = 0;
    int Size = 0;
};

// Returns a pointer into the table itself, not a copy, or null when no entry has exactly this
// name.
template <typename Entry>
const Entry* FindExact(std::span<const Entry> table, const char* name) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [name](const Entry& e) { return std::strcmp(e.Name, name) == 0; });
    return it == table.end() ? nullptr : &*it;
}

int FilterSize(std::span<const tables::ScalingFilter> table, const char* name) {
    const tables::ScalingFilter* entry = FindExact(table, name);
    return entry ? static_cast<int>(entry->Taps.size()) : 0;
}

// The families are told apart by a part of the name first ("haar" and every
// "db" name are Daubechies wavelets), and the exact name then gives the
// filter size; a name of a family that is not one of its members keeps the
// family with filter size 0.
Classification Classify(const char* name) {
    // The tests run from top to bottom and the first match wins, so a name containing both "ha"
    // and "co" counts as Daubechies.
    if (!name)
        return {};
    if (Contains(name, "ha") || Contains(name, "db"))
        return {kOrthogonalWavelet, kDaubechiesFamily, FilterSize(tables::DaubechiesFilters(), name)};
    if (Contains(name, "co"))
        return {kOrthogonalWavelet, kCoifletFamily, FilterSize(tables::CoifletFilters(), name)};
    if (Contains(name, "sy"))
        return {kOrthogonalWavelet, kSymletFamily, FilterSize(tables::SymletFilters(), name)};
    if (Contains(name, "bi")) {
        const tables::BiorSplinePair* pair = FindExact(tables::BiorSplinePairs(), name);
        return {kBiorthogonalWavelet, kBiorSplineFamily, pair ? pair->Size : 0};
    }
    // The last three names are compared whole, so "mexh2" is not a wavelet. They have no filter,
    // hence size 0.
    if (std::strcmp(name, "meyr") == 0)
        return {kTableWavelet, kMeyerFamily, 0};
    if (std::strcmp(name, "morl") == 0)
        return {kFormulaWavelet, kMorletFamily, 0};
    if (std::strcmp(name, "mexh") == 0)
        return {kFormulaWavelet, kMexicanHatFamily, 0};
    return {};
}

FloatBuffer CopyFilter(std::span<const tables::ScalingFilter> table, const char* name) {
    const tables::ScalingFilter* entry = name ? FindExact(table, name) : nullptr;
    if (!entry)
        return nullptr;
    // A copy, since OrthogonalFilters rescales the taps in place. Null means either an unknown
    // name or no memory; the caller cannot tell which.
    FloatBuffer copy = AllocateFloats(static_cast<long long>(entry->Taps.size()));
    if (copy)
        std::copy(entry->Taps.begin(), entry->Taps.end(), copy.get());
    return copy;
}

// `taps` centred in `size` values: floor((size - taps) / 2) zeros in front
// and the rest behind.
void PadCentred(std::span<const float> taps, int size, float* out) {
    // With 5 taps in 10 values, front is 2 and 3 zeros follow. There must be no more taps than
    // `size`, or the copy would run outside the output.
    const int front = (size - static_cast<int>(taps.size())) / 2;
    std::fill(out, out + size, 0.0f);
    std::copy(taps.begin(), taps.end(), out + front);
}

// The scaling filter of an orthogonal family by its number, or null.
FloatBuffer OrthogonalScalingFilter(int family, const char* name) {
    switch (family) {
    case kDaubechiesFamily:
        return DaubechiesFilter(name);
    case kCoifletFamily:
        return CoifletFilter(name);
    case kSymletFamily:
        return SymletFilter(name);
    default:
        return nullptr;
    }
}

} // namespace

// Rejects counts whose size in bytes would overflow, and returns null instead of throwing. The
// values are not initialised.
FloatBuffer AllocateFloats(long long count) {
    if (count <= 0 || static_cast<unsigned long long>(count) > SIZE_MAX / sizeof(float))
        return nullptr;
    return FloatBuffer(static_cast<float*>(std::malloc(static_cast<std::size_t>(count) * sizeof(float))));
}

// An unknown or null property gives -1. A null name is no error: it is answered as a name that is
// no wavelet.
int WaveletProperty(const char* name, const char* property) {
    if (!property)
        return -1;
    const Classification c = Classify(name);
    if (std::strcmp(property, "wtype") == 0)
        return c.Type;
    if (std::strcmp(property, "fname") == 0)
        return c.Family;
    if (std::strcmp(property, "fsize") == 0)
        return c.Size;
    return -1;
}

FloatBuffer DaubechiesFilter(const char* name) {
    return CopyFilter(tables::DaubechiesFilters(), name);
}

FloatBuffer SymletFilter(const char* name) {
    return CopyFilter(tables::SymletFilters(), name);
}

FloatBuffer CoifletFilter(const char* name) {
    return CopyFilter(tables::CoifletFilters(), name);
}

// Both outputs need room for the pair's Size values, the common length to which the two filters
// are padded. A name outside the table gives kCWTOutOfMemory and leaves the outputs untouched.
int BiorSplineFilters(const char* name, float* reconstruction, float* decomposition) {
    const tables::BiorSplinePair* pair = name ? FindExact(tables::BiorSplinePairs(), name) : nullptr;
    if (!pair)
        return kCWTOutOfMemory;
    PadCentred(pair->Reconstruction, pair->Size, reconstruction);
    PadCentred(pair->Decomposition, pair->Size, decomposition);
    return kCWTOk;
}

// The caller provides room for kMeyerSamples values.
void MeyerWavelet(float* values) {
    std::copy(MeyerTable(), MeyerTable() + kMeyerSamples, values);
}

const float* MeyerTable() {
    return tables::MeyerSamples();
}

// Scales the taps in place to a sum of 1, then multiplies by the square root of 2 for the low
// pass. The high pass is the low pass reversed, with every odd index negated. Taps {1, 3} become
// {0.25, 0.75}, the low pass {0.354, 1.061} and the high pass {1.061, -0.354}. A null highPass
// skips that last step.
void OrthogonalFilters(float* scaling, int size, float* lowPass, float* highPass) {
    double sum = 0.0;
    for (int j = 0; j < size; ++j)
        sum += scaling[j];
    // A filter summing to zero has no normalisation; it is left as it is.
    if (sum != 0.0) {
        for (int j = 0; j < size; ++j)
            scaling[j] = static_cast<float>(scaling[j] / sum);
    }
    constexpr float kSqrt2 = 1.414213562f;
    for (int j = 0; j < size; ++j)
        lowPass[j] = kSqrt2 * scaling[j];
    if (highPass) {
        for (int j = 0; j < size; ++j)
            highPass[j] = j % 2 ? -lowPass[size - 1 - j] : lowPass[size - 1 - j];
    }
}

void BiorthogonalFilters(float* decomposition, float* reconstruction, int size, float* lowPass,
                         float* highPass) {
    // The order matters: this call fills both outputs from the reconstruction filter, and the next
    // overwrites only the low pass. The result is a high pass from reconstruction and a low pass
    // from decomposition; swapped, the low pass would come from reconstruction too.
    OrthogonalFilters(reconstruction, size, lowPass, highPass);
    OrthogonalFilters(decomposition, size, lowPass, nullptr);
}

// Both outputs must hold `size` values, and `size` must equal the wavelet's own filter size, which
// WaveletProperty gives as "fsize".
int WaveletFilters(const char* name, float* lowPass, float* highPass, int size) {
    const Classification c = Classify(name);
    if (c.Type == kNotAWavelet)
        return kCWTUnknownWavelet;
    // Only the orthogonal and biorthogonal wavelets have filters, and only
    // of their own size.
    if ((c.Type != kOrthogonalWavelet && c.Type != kBiorthogonalWavelet) || c.Size == 0 || size != c.Size)
        return kCWTOutOfMemory;
    if (c.Type == kOrthogonalWavelet) {
        FloatBuffer scaling = OrthogonalScalingFilter(c.Family, name);
        if (!scaling)
            return kCWTOutOfMemory;
        OrthogonalFilters(scaling.get(), size, lowPass, highPass);
        return kCWTOk;
    }
    FloatBuffer reconstruction = AllocateFloats(size);
    FloatBuffer decomposition = AllocateFloats(size);
    // The filters are fetched only once both buffers exist, because BiorSplineFilters writes to
    // them unchecked.
    if (!reconstruction || !decomposition ||
        BiorSplineFilters(name, reconstruction.get(), decomposition.get()) != kCWTOk)
        return kCWTOutOfMemory;
    BiorthogonalFilters(decomposition.get(), reconstruction.get(), size, lowPass, highPass);
    return kCWTOk;
}

} // namespace clywave
