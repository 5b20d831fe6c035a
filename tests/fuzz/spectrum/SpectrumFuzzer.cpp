// The spectral and statistical routines under libFuzzer: any length, any
// range, any smoothing width and any values (not-a-number and infinities
// included) must give a result or a refusal, never a fault or a read or
// write outside an array.
//
// Input: a control byte block, then the values as raw doubles.

#include "docview/Spectrum.h"
#include "docview/Statistics.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

int Int(const std::uint8_t* data, std::size_t at) {
    std::int16_t value;
    std::memcpy(&value, data + at, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t header = 12;
    if (size < header) {
        return 0;
    }
    const int length = Int(data, 0); // transform length asked for
    const int first = Int(data, 2);  // a bin range
    const int last = Int(data, 4);
    const int width = Int(data, 6); // smoothing width
    const int count = Int(data, 8); // values in use of the numeric array
    const int inverse = data[10] & 1;

    const std::size_t available = (size - header) / sizeof(double);
    std::vector<double> values(available);
    if (available) {
        std::memcpy(values.data(), data + header, available * sizeof(double));
    }
    const int pairs = static_cast<int>(available / 2);
    std::vector<complex> work(static_cast<std::size_t>(pairs));
    for (int i = 0; i < pairs; ++i) {
        work[static_cast<std::size_t>(i)] = {values[2 * static_cast<std::size_t>(i)],
                                             values[2 * static_cast<std::size_t>(i) + 1]};
    }

    // The transform may only run over values that exist.
    if (length <= pairs) {
        FFT::Transform(inverse, length, work.data());
    }
    FFT_Results spectrum(pairs, work.data());
    double amplitude = 0.0;
    spectrum.FindPeakFrequencyAndAmplitude(first, last, amplitude);
    spectrum.FindMedianFrequency(last);
    spectrum.Integrate(first, last);
    spectrum.FilterPoints(width);
    FFT_Results copy(&spectrum);
    copy.FilterPoints(width / 3);

    double sd = 0.0;
    Calc_Mean_And_SD(static_cast<int>(available), values.data(), sd);
    TNumericArray array(static_cast<int>(available));
    for (std::size_t i = 0; i < available; ++i) {
        array.Add(static_cast<int>(i), values[i]);
    }
    array.Add(first, 1.0);
    array.NumberOfValues(count);
    array.ComputeMeanAndSD();
    array.CalculateRange();
    return 0;
}
