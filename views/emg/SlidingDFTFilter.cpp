#include "views/emg/SlidingDFTFilter.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

complex Multiply(const complex& a, const complex& b) {
    return complex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

complex Add(const complex& a, const complex& b) {
    return complex{a.re + b.re, a.im + b.im};
}

// The bins [first, last] that cutting the peak searched in [first, end)
// reads and writes: the search range and two bins either side of it; an
// empty search range gives the peak index 0, so bins 0 to 2.
std::pair<int, int> CutBins(int first, int end, int n) {
    if (first >= end)
        return {0, std::min(2, n - 1)};
    return {std::max(first - 2, 0), std::min(end - 1 + 2, n - 1)};
}

// Two doubles handled in one step (SSE2 on x86-64, NEON elsewhere).
using Pair = double __attribute__((vector_size(16)));

Pair LoadPair(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void StorePair(double* p, Pair v) {
    std::memcpy(p, &v, sizeof v);
}

} // namespace

FFTFilter::FFTFilter(int n, int rate, int noiseFrequency, const complex* twiddles,
                     const complex* inverseTwiddles)
    : N(std::max(n, 1)), rate(rate), noiseFrequency(noiseFrequency),
      binsPerHertz(rate > 0 ? static_cast<double>(std::max(n, 1)) / rate : 0.0), twiddles(twiddles),
      inverseTwiddles(inverseTwiddles), input(N), output(N), slotOf(N, -1) {
    // The bins the mains cuts can touch are known from the start: the same
    // harmonic loop as RemoveMainsHarmonics. The window is empty now, so
    // every bin starts at zero, tracked or not.
    std::vector<char> cut(N, 0);
    if (noiseFrequency > 0) {
        int halfWidth = static_cast<int>(std::floor(5.0 * binsPerHertz + 0.5));
        for (double f = noiseFrequency; N / 2 > f; f += noiseFrequency) {
            int bin = static_cast<int>(std::floor(f * binsPerHertz + 0.5));
            for (int centre : {bin, N - bin}) {
                const int first = std::clamp(centre - halfWidth, 0, N);
                const int end = std::clamp(centre + halfWidth, 0, N);
                auto [low, high] = CutBins(first, end, N);
                std::fill(cut.begin() + low, cut.begin() + high + 1, 1);
                mainsCuts.push_back(MainsCut{first, end, low, high, 0});
            }
        }
    }
    int cutCount = static_cast<int>(std::count(cut.begin(), cut.end(), 1));
    // The delayed-sample identity needs an even N; a cut set over half the
    // spectrum saves nothing.
    everyBin = N % 2 != 0 || 2 * cutCount > N;
    trackedCount = 0;
    for (int k = 0; k < N; ++k)
        if (everyBin || cut[k])
            slotOf[k] = trackedCount++;
    std::vector<complex> zeros(N, complex{0.0, 0.0});
    Pack(zeros, zeros);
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
    std::fill(output.begin(), output.end(), complex{0.0, 0.0});
    for (auto* values : {&binRe, &binIm, &changeRe, &changeIm})
        std::fill(values->begin(), values->end(), 0.0);
    changeSum = complex{0.0, 0.0};
    oldest = newest = complex{0.0, 0.0};
    position = 0;
    full = false;
    sliding = false;
}

void FFTFilter::Pack(const std::vector<complex>& values, const std::vector<complex>& changes) {
    const int size = trackedCount + trackedCount % 2;
    for (auto* array : {&binRe, &binIm, &changeRe, &changeIm, &twiddleRe, &twiddleIm, &sign})
        array->assign(size, 0.0);
    binOfSlot.assign(size, -1);
    for (int k = 0; k < N; ++k) {
        int m = slotOf[k];
        if (m < 0)
            continue;
        binOfSlot[m] = k;
        binRe[m] = values[k].re;
        binIm[m] = values[k].im;
        changeRe[m] = changes[k].re;
        changeIm[m] = changes[k].im;
        twiddleRe[m] = twiddles[k].re;
        twiddleIm[m] = twiddles[k].im;
        sign[m] = (k % 2 == 0) ? 1.0 : -1.0;
    }
    PlaceMainsCuts();
}

void FFTFilter::PlaceMainsCuts() {
    // Every bin a mains cut touches is tracked from the start, and slots
    // follow the bins' order, so each cut's bins have consecutive slots.
    for (MainsCut& cut : mainsCuts)
        cut.base = slotOf[cut.low] - cut.low;
}

void FFTFilter::Track(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, N - 1);
    if (slotOf[first] >= 0 && slotOf[last] >= 0 && slotOf[last] - slotOf[first] == last - first)
        return; // every bin of the range is tracked already
    bool missing = false;
    for (int k = first; k <= last; ++k)
        missing = missing || slotOf[k] < 0;
    if (!missing)
        return;
    std::vector<complex> values(N), changes(N, complex{0.0, 0.0});
    for (int k = 0; k < N; ++k) {
        if (slotOf[k] >= 0) {
            values[k] = Bin(k);
            changes[k] = complex{changeRe[slotOf[k]], changeIm[slotOf[k]]};
        } else if (k >= first && k <= last) {
            values[k] = WindowBin(k);
        }
    }
    trackedCount = 0;
    for (int k = 0; k < N; ++k)
        if (slotOf[k] >= 0 || (k >= first && k <= last))
            slotOf[k] = trackedCount++;
    Pack(values, changes);
}

complex FFTFilter::WindowSample(int back) const {
    // While an update slides, the newest sample is not yet in the history.
    if (sliding && back == 0)
        return newest;
    int newestIndex = sliding ? position : (position + N - 1) % N;
    return input[((newestIndex - back) % N + N) % N];
}

complex FFTFilter::WindowBin(int k) const {
    // X[k] = sum over j of x[n - j] e^(+j2πk(j + 1)/N).
    complex sum{0.0, 0.0};
    for (int j = 0; j < N; ++j) {
        long long turn = (static_cast<long long>(k) * (j + 1)) % N;
        sum = Add(sum, Multiply(WindowSample(j), twiddles[turn]));
    }
    return sum;
}

std::vector<complex> FFTFilter::Spectrum() const {
    std::vector<complex> bins(N);
    for (int k = 0; k < N; ++k)
        bins[k] = slotOf[k] >= 0 ? Bin(k) : WindowBin(k);
    return bins;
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
    sliding = false;
    if (++position == N) {
        position = 0;
        full = true;
    }
    return y;
}

void FFTFilter::SDFT() {
    sliding = true;
    const Pair dRe = {newest.re - oldest.re, newest.re - oldest.re};
    const Pair dIm = {newest.im - oldest.im, newest.im - oldest.im};
    const int size = static_cast<int>(binRe.size());
    double* re = binRe.data();
    double* im = binIm.data();
    const double* tRePtr = twiddleRe.data();
    const double* tImPtr = twiddleIm.data();
    if (everyBin) {
        // Every bin slides: X[k] = (X[k] + d) x twiddle[k].
        for (int m = 0; m < size; m += 2) {
            const Pair tRe = LoadPair(tRePtr + m), tIm = LoadPair(tImPtr + m);
            const Pair sRe = LoadPair(re + m) + dRe, sIm = LoadPair(im + m) + dIm;
            StorePair(re + m, sRe * tRe - sIm * tIm);
            StorePair(im + m, sRe * tIm + sIm * tRe);
        }
        return;
    }
    // Each tracked bin slides, and the change the cuts made to it rotates
    // with it (it takes no input); the changes' alternating-sign sum is
    // gathered on the way. One pass, so each twiddle is loaded once.
    double* cRePtr = changeRe.data();
    double* cImPtr = changeIm.data();
    const double* signPtr = sign.data();
    Pair sumRe = {0.0, 0.0}, sumIm = {0.0, 0.0};
    for (int m = 0; m < size; m += 2) {
        const Pair tRe = LoadPair(tRePtr + m), tIm = LoadPair(tImPtr + m);
        const Pair sRe = LoadPair(re + m) + dRe, sIm = LoadPair(im + m) + dIm;
        StorePair(re + m, sRe * tRe - sIm * tIm);
        StorePair(im + m, sRe * tIm + sIm * tRe);
        const Pair cRe = LoadPair(cRePtr + m), cIm = LoadPair(cImPtr + m);
        const Pair rRe = cRe * tRe - cIm * tIm, rIm = cRe * tIm + cIm * tRe;
        StorePair(cRePtr + m, rRe);
        StorePair(cImPtr + m, rIm);
        const Pair s = LoadPair(signPtr + m);
        sumRe += s * rRe;
        sumIm += s * rIm;
    }
    changeSum = complex{sumRe[0] + sumRe[1], sumIm[0] + sumIm[1]};
}

void FFTFilter::RemoveMainsHarmonics() {
    // Without a mains frequency the harmonics never end: nothing to cut.
    if (noiseFrequency <= 0)
        return;
    // The cuts were worked out with the filter (see the constructor): for
    // each harmonic below N/2 hertz (the limit compares the bin count N/2
    // with the frequency in hertz; the two agree when N equals the sample
    // rate) its bin, then its mirror N - bin.
    for (const MainsCut& cut : mainsCuts)
        CutPeak(cut);
}

void FFTFilter::CutPeak(const MainsCut& cut) {
    // RemoveNoise's steps, with the range and its slots known beforehand.
    const int base = cut.base;
    const double* re = binRe.data() + base; // indexed by bin
    const double* im = binIm.data() + base;
    int peak = 0;
    double best = -1.0;
    for (int k = cut.first; k < cut.end; ++k) {
        const double power = re[k] * re[k] + im[k] * im[k];
        const bool stronger = power > best;
        best = stronger ? power : best;
        peak = stronger ? k : peak;
    }
    const int mi = std::max(peak - 2, 0) + base;
    const int mj = std::min(peak + 2, N - 1) + base;
    double* bRe = binRe.data();
    double* bIm = binIm.data();
    const double edgeRe = (bRe[mi] + bRe[mj]) / 2.0;
    const double edgeIm = (bIm[mi] + bIm[mj]) / 2.0;
    if (everyBin) {
        for (int m = mi; m <= mj; ++m) {
            bRe[m] = edgeRe;
            bIm[m] = edgeIm;
        }
        return;
    }
    double* cRe = changeRe.data();
    double* cIm = changeIm.data();
    const double* s = sign.data();
    double sumRe = 0.0, sumIm = 0.0;
    for (int m = mi; m <= mj; ++m) {
        const double stepRe = edgeRe - bRe[m], stepIm = edgeIm - bIm[m];
        cRe[m] += stepRe;
        cIm[m] += stepIm;
        sumRe += s[m] * stepRe;
        sumIm += s[m] * stepIm;
        bRe[m] = edgeRe;
        bIm[m] = edgeIm;
    }
    changeSum = complex{changeSum.re + sumRe, changeSum.im + sumIm};
}

void FFTFilter::RemoveNoise(int bin, int halfWidth) {
    // The search range stays inside the spectrum.
    const int first = std::clamp(bin - halfWidth, 0, N);
    const int end = std::clamp(bin + halfWidth, 0, N);
    const auto [low, high] = CutBins(first, end, N);
    // Tracked bins of a range have consecutive slots.
    if (slotOf[low] < 0 || slotOf[high] < 0 || slotOf[high] - slotOf[low] != high - low)
        Track(low, high);
    const double* re = binRe.data();
    const double* im = binIm.data();
    const int base = slotOf[low] - low; // slot = bin + base inside the range
    // The strongest bin of the range, the earlier of equal powers (the rule
    // of FindPeakFrequencyAndAmplitude; an empty range gives bin 0).
    int peak = 0;
    double best = -1.0;
    for (int k = first; k < end; ++k) {
        const double power = re[k + base] * re[k + base] + im[k + base] * im[k + base];
        if (power > best) {
            best = power;
            peak = k;
        }
    }
    // The five bins around the peak are flattened to the mean of the outer
    // two.
    const int i = std::max(peak - 2, 0);
    const int j = std::min(peak + 2, N - 1);
    const int mi = slotOf[i], mj = slotOf[j];
    const double edgeRe = (binRe[mi] + binRe[mj]) / 2.0;
    const double edgeIm = (binIm[mi] + binIm[mj]) / 2.0;
    double sumRe = 0.0, sumIm = 0.0;
    for (int m = mi; m <= mj; ++m) {
        if (!everyBin) {
            // The cut's change against the exact transform, and its share of
            // the alternating sum.
            const double stepRe = edgeRe - binRe[m], stepIm = edgeIm - binIm[m];
            changeRe[m] += stepRe;
            changeIm[m] += stepIm;
            sumRe += sign[m] * stepRe;
            sumIm += sign[m] * stepIm;
        }
        binRe[m] = edgeRe;
        binIm[m] = edgeIm;
    }
    changeSum = complex{changeSum.re + sumRe, changeSum.im + sumIm};
}

complex FFTFilter::InverseSDFT() const {
    if (everyBin) {
        // Alternating signs pick the sample N/2 - 1 positions before the
        // newest.
        double re = 0.0, im = 0.0;
        for (int m = 0; m < trackedCount; ++m) {
            re += sign[m] * binRe[m];
            im += sign[m] * binIm[m];
        }
        return complex{re / N, im / N};
    }
    // The untouched spectrum gives back the delayed sample itself; the cuts
    // add their change with the same alternating signs.
    complex delayed = WindowSample(N / 2 - 1);
    return complex{delayed.re + changeSum.re / N, delayed.im + changeSum.im / N};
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
