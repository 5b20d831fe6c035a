#include "views/emg/SlidingDFTFilter.h"

#include "views/emg/SpectralFunctions.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

complex Multiply(const complex& a, const complex& b) {
    return complex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

} // namespace

FFTFilter::FFTFilter(int n, int rate, int noiseFrequency, const complex* twiddles,
                     const complex* inverseTwiddles)
    : N(std::max(n, 1)), rate(rate), noiseFrequency(noiseFrequency),
      binsPerHertz(rate > 0 ? static_cast<double>(std::max(n, 1)) / rate : 0.0), twiddles(twiddles),
      inverseTwiddles(inverseTwiddles), input(N), spectrum(N), output(N) {
    InitFilter();
}

void FFTFilter::MakeTwiddles(int n, std::vector<complex>& forward, std::vector<complex>& inverse) {
    n = std::max(n, 1);
    forward.resize(n);
    inverse.resize(n);
    for (int k = 0; k < n; ++k) {
        double angle = 2.0 * std::numbers::pi * k / n;
        forward[k] = complex{std::cos(angle), std::sin(angle)};
        double back = -2.0 * std::numbers::pi * k * (n - 1) / n;
        inverse[k] = complex{std::cos(back), std::sin(back)};
    }
}

void FFTFilter::InitFilter() {
    std::fill(input.begin(), input.end(), complex{0.0, 0.0});
    std::fill(spectrum.begin(), spectrum.end(), complex{0.0, 0.0});
    std::fill(output.begin(), output.end(), complex{0.0, 0.0});
    oldest = newest = complex{0.0, 0.0};
    position = 0;
    full = false;
}

complex FFTFilter::UpdateFilter(complex x) {
    oldest = input[position];
    newest = x;
    SDFT();
    if (full)
        RemoveMainsHarmonics();
    complex y = InverseSDFT();
    input[position] = newest;
    output[position] = y;
    if (++position == N) {
        position = 0;
        full = true;
    }
    return y;
}

void FFTFilter::SDFT() {
    complex d{newest.re - oldest.re, newest.im - oldest.im};
    for (int k = 0; k < N; ++k) {
        complex sum{spectrum[k].re + d.re, spectrum[k].im + d.im};
        spectrum[k] = Multiply(sum, twiddles[k]);
    }
}

void FFTFilter::RemoveMainsHarmonics() {
    // Without a mains frequency the harmonics never end: nothing to cut.
    if (noiseFrequency <= 0)
        return;
    int halfWidth = static_cast<int>(std::floor(5.0 * binsPerHertz + 0.5));
    // The limit compares the bin count N/2 with the frequency in hertz; the
    // two agree when N equals the sample rate.
    for (double f = noiseFrequency; N / 2 > f; f += noiseFrequency) {
        int bin = static_cast<int>(std::floor(f * binsPerHertz + 0.5));
        RemoveNoise(bin, halfWidth);
        RemoveNoise(N - bin, halfWidth);
    }
}

void FFTFilter::RemoveNoise(int bin, int halfWidth) {
    // The search range stays inside the spectrum.
    int first = std::clamp(bin - halfWidth, 0, N);
    int end = std::clamp(bin + halfWidth, 0, N);
    double amplitude = 0.0;
    int peak = FindPeakFrequencyAndAmplitude(first, end, spectrum.data(), amplitude);
    int i = std::max(peak - 2, 0);
    int j = std::min(peak + 2, N - 1);
    complex edge{(spectrum[i].re + spectrum[j].re) / 2.0, (spectrum[i].im + spectrum[j].im) / 2.0};
    for (int k = i; k <= j; ++k)
        spectrum[k] = edge;
}

complex FFTFilter::InverseSDFT() const {
    // Alternating signs pick the sample N/2 - 1 positions before the newest.
    complex sum{0.0, 0.0};
    for (int k = 0; k < N; k += 2) {
        sum.re += spectrum[k].re;
        sum.im += spectrum[k].im;
    }
    for (int k = 1; k < N; k += 2) {
        sum.re -= spectrum[k].re;
        sum.im -= spectrum[k].im;
    }
    return complex{sum.re / N, sum.im / N};
}

SFFTDataHandler::SFFTDataHandler(RawDataFile* file, int n)
    : RawDataReader(file), N(std::max(n, 1)) {
    FFTFilter::MakeTwiddles(N, twiddles, inverseTwiddles);
    bool vibration = file->VibrationData();
    for (int number = 4; number <= 11 && channelCount < 16; ++number) {
        if (vibration && (number == 8 || number == 11))
            continue;
        if (!file->ChannelPresent(number))
            continue;
        channelSlots[channelCount++] = file->GetChannelOrder(number);
        filters.push_back(std::make_unique<FFTFilter>(N, file->SampleRate(), Noisebust_Frequency(),
                                                      twiddles.data(), inverseTwiddles.data()));
    }
    InitializeFilters();
}

SFFTDataHandler::~SFFTDataHandler() = default;

void SFFTDataHandler::InitializeFilters() {
    readPosition = 0;
    writePosition = 0;
    framesProcessed = 0;
    for (auto& filter : filters)
        filter->InitFilter();
}

void SFFTDataHandler::ProcessData() {
    int count = Data->NumberOfChannels();
    if (count <= 0)
        return;
    std::vector<unsigned short> frame(count);
    while (read_sample(count, frame.data()) != 0) {
        for (int k = 0; k < channelCount; ++k) {
            int slot = channelSlots[k];
            if (slot < 0 || slot >= count)
                continue;
            complex y = filters[k]->UpdateFilter(complex{static_cast<double>(frame[slot]), 0.0});
            // Truncated like the recording's integer samples; kept inside the
            // sample range so a ringing edge cannot wrap round.
            double value = std::clamp(y.re, 0.0, 65535.0);
            frame[slot] = static_cast<unsigned short>(value);
        }
        if (framesProcessed++ >= static_cast<unsigned>(N))
            rewrite_sample(frame.data(), count);
    }
}

int SFFTDataHandler::read_sample(int count, unsigned short* values) {
    // The recording's write position may stand at the very end of the ring
    // (wrapped only by the next frame), so it is compared unwrapped.
    if (Data->SampleCount() == 0 || Data->DataEnd() == readPosition)
        return 0;
    writePosition = readPosition;
    for (int i = 0; i < count; ++i) {
        Data->CheckWrap(readPosition);
        values[i] = (*Data)[readPosition];
        ++readPosition;
    }
    return count;
}

void SFFTDataHandler::rewrite_sample(const unsigned short* values, int count) {
    unsigned position = writePosition;
    for (int i = 0; i < count; ++i) {
        Data->CheckWrap(position);
        Data->replace(position, values[i]);
        ++position;
    }
}
