#include "views/emg/SlidingDFTFilter.h"

#include "views/emg/SlidingBins.h"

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

// The sign of bin k in the alternating output sum; without a branch, as
// the parity of a cut's first bin follows the data.
double SignOf(int k) {
    return static_cast<double>(1 - 2 * (k & 1));
}

// The bins [first, last] that cutting the peak searched in [first, end)
// reads and writes: the search range and two bins either side of it; an
// empty search range gives the peak index 0, so bins 0 to 2.
std::pair<int, int> CutBins(int first, int end, int n) {
    if (first >= end)
        return {0, std::min(2, n - 1)};
    return {std::max(first - 2, 0), std::min(end - 1 + 2, n - 1)};
}

} // namespace

FFTFilter::FFTFilter(int n, int rate, int noiseFrequency, const complex* twiddles,
                     const complex* inverseTwiddles)
    : N(std::max(n, 1)), rate(rate), noiseFrequency(noiseFrequency),
      binsPerHertz(rate > 0 ? static_cast<double>(std::max(n, 1)) / rate : 0.0), twiddles(twiddles),
      inverseTwiddles(inverseTwiddles), input(N), output(N) {
    // The bins the mains cuts can touch are known from the start: the same
    // harmonic loop as RemoveMainsHarmonics. The window is empty now, so
    // every bin starts at zero, tracked or not.
    std::vector<char> cut(N, 0);
    std::vector<MainsCut> cuts;
    if (noiseFrequency > 0) {
        int halfWidth = static_cast<int>(std::floor(5.0 * binsPerHertz + 0.5));
        for (double f = noiseFrequency; N / 2 > f; f += noiseFrequency) {
            int bin = static_cast<int>(std::floor(f * binsPerHertz + 0.5));
            for (int centre : {bin, N - bin}) {
                const int first = std::clamp(centre - halfWidth, 0, N);
                const int end = std::clamp(centre + halfWidth, 0, N);
                auto [low, high] = CutBins(first, end, N);
                std::fill(cut.begin() + low, cut.begin() + high + 1, 1);
                cuts.push_back(MainsCut{first, end, low, high, 0});
            }
        }
    }
    int cutCount = static_cast<int>(std::count(cut.begin(), cut.end(), 1));
    // The delayed-sample identity needs an even N; a cut set over half the
    // spectrum saves nothing.
    const bool everyBin = N % 2 != 0 || 2 * cutCount > N;
    std::vector<complex> zeros(N, complex{0.0, 0.0});
    Relayout(MakeLayout(cut, everyBin, std::move(cuts)), zeros, zeros);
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

std::shared_ptr<const FFTFilter::BinLayout>
FFTFilter::MakeLayout(const std::vector<char>& tracked, bool everyBin,
                      std::vector<MainsCut> cuts) const {
    auto next = std::make_shared<BinLayout>();
    next->everyBin = everyBin;
    next->slotOf.assign(N, -1);
    for (int k = 0; k < N; ++k)
        if (everyBin || tracked[k])
            next->slotOf[k] = next->trackedCount++;
    const int blocks = (next->trackedCount + slidingbins::kBlock - 1) / slidingbins::kBlock;
    next->slotCount = std::max(blocks, 1) * slidingbins::kBlock;
    next->binOfSlot.assign(next->slotCount, -1);
    next->twiddleRe.assign(next->slotCount, 0.0);
    next->twiddleIm.assign(next->slotCount, 0.0);
    for (int k = 0; k < N; ++k) {
        const int m = next->slotOf[k];
        if (m < 0)
            continue;
        next->binOfSlot[m] = k;
        next->twiddleRe[m] = twiddles[k].re;
        next->twiddleIm[m] = twiddles[k].im;
    }
    // Every bin a mains cut touches is tracked, and slots follow the bins'
    // order, so each cut's bins have consecutive slots.
    for (MainsCut& cut : cuts)
        cut.base = next->slotOf[cut.low] - cut.low;
    // The cuts' bins are apart when no two cuts share a bin.
    std::vector<char> taken(N, 0);
    next->cutsApart = true;
    for (const MainsCut& cut : cuts)
        for (int k = cut.low; k <= cut.high; ++k) {
            next->cutsApart = next->cutsApart && !taken[k];
            taken[k] = 1;
        }
    next->mainsCuts = std::move(cuts);
    return next;
}

void FFTFilter::Relayout(std::shared_ptr<const BinLayout> next, const std::vector<complex>& values,
                         const std::vector<complex>& changes) {
    layout = std::move(next);
    for (auto* array : {&binRe, &binIm, &changeRe, &changeIm})
        array->assign(layout->slotCount, 0.0);
    for (int k = 0; k < N; ++k) {
        const int m = layout->slotOf[k];
        if (m < 0)
            continue;
        binRe[m] = values[k].re;
        binIm[m] = values[k].im;
        changeRe[m] = SignOf(k) * changes[k].re;
        changeIm[m] = SignOf(k) * changes[k].im;
    }
}

complex FFTFilter::Change(int k) const {
    const int m = layout->slotOf[k];
    if (m < 0)
        return complex{0.0, 0.0};
    return complex{SignOf(k) * changeRe[m], SignOf(k) * changeIm[m]};
}

void FFTFilter::Track(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, N - 1);
    const std::vector<int>& slotOf = layout->slotOf;
    bool missing = false;
    for (int k = first; k <= last; ++k)
        missing = missing || slotOf[k] < 0;
    if (!missing)
        return;
    std::vector<char> tracked(N, 0);
    std::vector<complex> values(N), changes(N, complex{0.0, 0.0});
    for (int k = 0; k < N; ++k) {
        if (slotOf[k] >= 0) {
            tracked[k] = 1;
            values[k] = Bin(k);
            changes[k] = Change(k);
        } else if (k >= first && k <= last) {
            tracked[k] = 1;
            values[k] = WindowBin(k);
        }
    }
    // Copies of this filter keep the layout they share; this filter gets
    // its own.
    Relayout(MakeLayout(tracked, layout->everyBin, layout->mainsCuts), values, changes);
}

complex FFTFilter::WindowSample(int back) const {
    // While an update slides, the newest sample is not yet in the history.
    if (sliding && back == 0)
        return newest;
    // `back` lies within the window (0 .. N-1), so one wrap either way
    // suffices; no division on the per-sample path.
    const int newestIndex = sliding ? position : (position == 0 ? N - 1 : position - 1);
    int index = newestIndex - back;
    index += index < 0 ? N : 0;
    index -= index >= N ? N : 0;
    return input[index];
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
        bins[k] = layout->slotOf[k] >= 0 ? Bin(k) : WindowBin(k);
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
    const complex d{newest.re - oldest.re, newest.im - oldest.im};
    const slidingbins::Slots slots{.re = binRe.data(),
                                   .im = binIm.data(),
                                   .changeRe = changeRe.data(),
                                   .changeIm = changeIm.data(),
                                   .twiddleRe = layout->twiddleRe.data(),
                                   .twiddleIm = layout->twiddleIm.data(),
                                   .count = layout->slotCount};
    if (layout->everyBin) {
        // Every bin slides: X[k] = (X[k] + d) x twiddle[k].
        slidingbins::SlideBinsOnly(slots, d);
        return;
    }
    // Each tracked bin slides, and the change the cuts made to it rotates
    // with it (it takes no input); the changes' sum is gathered on the way.
    changeSum = slidingbins::Slide(slots, d);
}

void FFTFilter::RemoveMainsHarmonics() {
    // Without a mains frequency the harmonics never end: nothing to cut.
    if (noiseFrequency <= 0)
        return;
    // The cuts were worked out with the filter (see the constructor): for
    // each harmonic below N/2 hertz (the limit compares the bin count N/2
    // with the frequency in hertz; the two agree when N equals the sample
    // rate) its bin, then its mirror N - bin.
    const std::vector<MainsCut>& cuts = layout->mainsCuts;
    if (!layout->cutsApart) {
        for (const MainsCut& cut : cuts)
            CutPeak(cut);
        return;
    }
    // No cut reads what another writes, so the peak searches go first, all
    // together (they do not wait on one another), then the flattening, in
    // the loop's order.
    peaks.resize(cuts.size());
    for (std::size_t c = 0; c < cuts.size(); ++c)
        peaks[c] = MainsPeak(cuts[c]);
    for (std::size_t c = 0; c < cuts.size(); ++c) {
        const int i = std::max(peaks[c] - 2, 0);
        const int j = std::min(peaks[c] + 2, N - 1);
        Flatten(i, i + cuts[c].base, j + cuts[c].base);
    }
}

int FFTFilter::MainsPeak(const MainsCut& cut) const {
    return slidingbins::StrongestBin(binRe.data() + cut.base, binIm.data() + cut.base, cut.first,
                                     cut.end);
}

void FFTFilter::CutPeak(const MainsCut& cut) {
    // RemoveNoise's steps, with the range and its slots known beforehand.
    const int peak = MainsPeak(cut);
    const int i = std::max(peak - 2, 0);
    const int j = std::min(peak + 2, N - 1);
    Flatten(i, i + cut.base, j + cut.base);
}

void FFTFilter::Flatten(int i, int mi, int mj) {
    // The five bins around the peak become the mean of the outer two.
    double* __restrict bRe = binRe.data();
    double* __restrict bIm = binIm.data();
    const double edgeRe = (bRe[mi] + bRe[mj]) / 2.0;
    const double edgeIm = (bIm[mi] + bIm[mj]) / 2.0;
    if (layout->everyBin) {
        for (int m = mi; m <= mj; ++m) {
            bRe[m] = edgeRe;
            bIm[m] = edgeIm;
        }
        return;
    }
    // The cut's change against the exact transform, signed for the output
    // sum, and its share of that sum. Five bins (the peak inside the
    // spectrum) are the rule, so they go without a loop.
    double* __restrict cRe = changeRe.data();
    double* __restrict cIm = changeIm.data();
    double sumRe = 0.0, sumIm = 0.0;
    auto flattenOne = [&](int m, double sign) {
        const double stepRe = sign * (edgeRe - bRe[m]), stepIm = sign * (edgeIm - bIm[m]);
        cRe[m] += stepRe;
        cIm[m] += stepIm;
        sumRe += stepRe;
        sumIm += stepIm;
        bRe[m] = edgeRe;
        bIm[m] = edgeIm;
    };
    const double sign = SignOf(i);
    if (mj - mi == 4) {
        flattenOne(mi, sign);
        flattenOne(mi + 1, -sign);
        flattenOne(mi + 2, sign);
        flattenOne(mi + 3, -sign);
        flattenOne(mi + 4, sign);
    } else {
        for (int m = mi; m <= mj; ++m)
            flattenOne(m, (m - mi) % 2 == 0 ? sign : -sign);
    }
    changeSum = complex{changeSum.re + sumRe, changeSum.im + sumIm};
}

void FFTFilter::RemoveNoise(int bin, int halfWidth) {
    // The search range stays inside the spectrum.
    const int first = std::clamp(bin - halfWidth, 0, N);
    const int end = std::clamp(bin + halfWidth, 0, N);
    const auto [low, high] = CutBins(first, end, N);
    // Tracked bins of a range have consecutive slots.
    const std::vector<int>* slotOf = &layout->slotOf;
    if ((*slotOf)[low] < 0 || (*slotOf)[high] < 0 ||
        (*slotOf)[high] - (*slotOf)[low] != high - low) {
        Track(low, high);
        slotOf = &layout->slotOf;
    }
    const int base = (*slotOf)[low] - low; // slot = bin + base inside the range
    // The strongest bin of the range, the earlier of equal powers (the rule
    // of FindPeakFrequencyAndAmplitude; an empty range gives bin 0).
    const int peak =
        slidingbins::StrongestBin(binRe.data() + base, binIm.data() + base, first, end);
    const int i = std::max(peak - 2, 0);
    const int j = std::min(peak + 2, N - 1);
    Flatten(i, (*slotOf)[i], (*slotOf)[j]);
}

complex FFTFilter::InverseSDFT() const {
    if (layout->everyBin) {
        // Alternating signs pick the sample N/2 - 1 positions before the
        // newest.
        double re = 0.0, im = 0.0;
        for (int m = 0; m < layout->trackedCount; ++m) {
            if (m % 2 == 0) {
                re += binRe[m];
                im += binIm[m];
            } else {
                re -= binRe[m];
                im -= binIm[m];
            }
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
        // The channels' filters are copies of the first, sharing its bin
        // layout and twiddles.
        if (filters.empty())
            filters.push_back(std::make_unique<FFTFilter>(N, file->SampleRate(),
                                                          Noisebust_Frequency(), twiddles.data(),
                                                          inverseTwiddles.data()));
        else
            filters.push_back(std::make_unique<FFTFilter>(*filters.front()));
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

int ReadRingFrame(RawDataFile& data, unsigned& readPosition, unsigned& writePosition, int count,
                  unsigned short* values) {
    if (data.SampleCount() == 0 || data.DataEnd() == readPosition)
        return 0;
    writePosition = readPosition;
    for (int i = 0; i < count; ++i) {
        data.CheckWrap(readPosition);
        values[i] = data[readPosition];
        ++readPosition;
    }
    return count;
}

void RewriteRingFrame(RawDataFile& data, unsigned writePosition, const unsigned short* values,
                      int count) {
    unsigned position = writePosition;
    for (int i = 0; i < count; ++i) {
        data.CheckWrap(position);
        data.replace(position, values[i]);
        ++position;
    }
}

int SFFTDataHandler::read_sample(int count, unsigned short* values) {
    // The recording's write position may stand at the very end of the ring
    // (wrapped only by the next frame), so it is compared unwrapped.
    return ReadRingFrame(*Data, readPosition, writePosition, count, values);
}

void SFFTDataHandler::rewrite_sample(const unsigned short* values, int count) {
    RewriteRingFrame(*Data, writePosition, values, count);
}
