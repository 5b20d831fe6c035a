/*
 * Shifts the pitch of a signal without changing its length, using a phase vocoder on overlapping
 * frames. PitchShift checks its arguments and feeds samples singly to a PhaseVocoder; whenever a
 * frame fills, its spectrum is measured, its bins are moved and a new piece of output is
 * synthesised. Queues and phases carry over from frame to frame, so samples must go in in order
 * and one object serves one signal. ComplexFFT does both transforms in place.
 */
#include "views/jva/PitchShift.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kProgressSamples = 100;

// A power of two shares no bit with its predecessor: 8 & 7 is 0, while 6 & 5 is 4.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The working memory of one call, allocated once; frames allocate nothing.
class PhaseVocoder {
public:
    // Members are initialised in the order they are declared, so N and Latency must stay declared
    // before the queues and Position that use them. A frame of 1024 with oversampling 4 gives Step
    // 256, Latency 768 and an expected advance of pi/2 per bin.
    PhaseVocoder(float factor, int frameSize, int oversampling, float sampleRate)
        : Factor(factor),
          N(frameSize),
          Oversampling(oversampling),
          Step(frameSize / oversampling),
          Latency(frameSize - frameSize / oversampling),
          BinWidth(static_cast<double>(sampleRate) / frameSize),
          ExpectedAdvance(2.0 * kPi * (frameSize / oversampling) / frameSize),
          InputQueue(static_cast<std::size_t>(N), 0.0f),
          OutputQueue(static_cast<std::size_t>(N), 0.0f),
          Workspace(2 * static_cast<std::size_t>(N), 0.0f),
          LastPhase(static_cast<std::size_t>(N / 2 + 1), 0.0f),
          PhaseSum(static_cast<std::size_t>(N / 2 + 1), 0.0f),
          Accumulator(2 * static_cast<std::size_t>(N), 0.0f),
          AnalysisFrequency(static_cast<std::size_t>(N), 0.0f),
          AnalysisMagnitude(static_cast<std::size_t>(N), 0.0f),
          SynthesisFrequency(static_cast<std::size_t>(N), 0.0f),
          SynthesisMagnitude(static_cast<std::size_t>(N), 0.0f),
          Window(static_cast<std::size_t>(N)),
          Position(Latency) {
        for (int k = 0; k < N; ++k) {
            // Dividing by N, not N - 1, makes the window periodic: it is 0 at k = 0 and 1 at N /
            // 2.
            Window[static_cast<std::size_t>(k)] = 0.5 - 0.5 * std::cos(2.0 * kPi * k / N);
        }
    }

    // Takes one input sample and gives the output sample N samples behind it.
    float Next(float sample) {
        InputQueue[static_cast<std::size_t>(Position)] = sample;
        // Position runs from Latency to N - 1, so this reads slots 0 to Step - 1, the ones each
        // frame refills.
        const float out = OutputQueue[static_cast<std::size_t>(Position - Latency)];
        // After the first frame's worth, only the newest Step slots are filled again, so a frame
        // is processed every Step samples.
        if (++Position >= N) {
            ProcessFrame();
            Position = Latency;
        }
        return out;
    }

private:
    void ProcessFrame() {
        Analyse();
        Shift();
        Synthesise();
        // The oldest step samples leave the input frame.
        std::memmove(InputQueue.data(), InputQueue.data() + Step,
                     static_cast<std::size_t>(Latency) * sizeof(float));
    }

    // Hann window, forward transform, and each bin's magnitude and true
    // frequency from its phase advance since the previous frame.
    void Analyse() {
        for (int k = 0; k < N; ++k) {
            Workspace[2 * static_cast<std::size_t>(k)] =
                static_cast<float>(InputQueue[static_cast<std::size_t>(k)] * Window[static_cast<std::size_t>(k)]);
            Workspace[2 * static_cast<std::size_t>(k) + 1] = 0.0f;
        }
        ComplexFFT(Workspace.data(), N, -1);
        for (int k = 0; k <= N / 2; ++k) {
            const auto bin = static_cast<std::size_t>(k);
            const double re = Workspace[2 * bin];
            const double im = Workspace[2 * bin + 1];
            const double magnitude = 2.0 * std::sqrt(re * re + im * im);
            const double phase = PhaseAngle(im, re);
            double d = phase - LastPhase[bin];
            LastPhase[bin] = static_cast<float>(phase);
            // A tone exactly at the bin's centre advances by this much per step, so what remains
            // measures its distance from the centre.
            d -= k * ExpectedAdvance;
            // Bring the deviation into -pi .. pi.
            auto q = static_cast<long>(d / kPi);
            // Rounds q away from zero to an even number, so whole turns are removed. For d = 4.0,
            // q goes from 1 to 2 and d becomes about -2.28; for -4.0, q becomes -2 and d about
            // 2.28.
            if (q >= 0) {
                q += q & 1;
            } else {
                q -= q & 1;
            }
            d -= kPi * static_cast<double>(q);
            AnalysisMagnitude[bin] = static_cast<float>(magnitude);
            // The deviation converts to a fraction of a bin: with oversampling 4, d = pi/4 is half
            // a bin above the centre.
            AnalysisFrequency[bin] =
                static_cast<float>(k * BinWidth + Oversampling * d / (2.0 * kPi) * BinWidth);
        }
    }

    // Every bin moves to bin k x factor with its frequency scaled; bins that
    // land above half the frame are dropped.
    void Shift() {
        // Magnitudes are added up below and some targets may receive nothing, so values from the
        // last frame must go first.
        std::fill(SynthesisMagnitude.begin(), SynthesisMagnitude.end(), 0.0f);
        std::fill(SynthesisFrequency.begin(), SynthesisFrequency.end(), 0.0f);
        for (int k = 0; k <= N / 2; ++k) {
            const auto target = static_cast<long>(k * static_cast<double>(Factor));
            if (target >= 0 && target <= N / 2) {
                const auto to = static_cast<std::size_t>(target);
                // Several bins can share a target: with factor 0.5, bins 2 and 3 both land on 1.
                // Their magnitudes add up, while the frequency of the last one stands.
                SynthesisMagnitude[to] += AnalysisMagnitude[static_cast<std::size_t>(k)];
                SynthesisFrequency[to] = AnalysisFrequency[static_cast<std::size_t>(k)] * Factor;
            }
        }
    }

    // Phases accumulated from the shifted frequencies, inverse transform of
    // the positive frequencies, windowed overlap-add.
    void Synthesise() {
        for (int k = 0; k <= N / 2; ++k) {
            const auto bin = static_cast<std::size_t>(k);
            // Undoes the analysis step: frequency becomes a deviation in bins, then a phase
            // advance per step.
            double d = (SynthesisFrequency[bin] - k * BinWidth) / BinWidth;
            d = 2.0 * kPi * d / Oversampling + k * ExpectedAdvance;
            // The sum runs on across frames so that each bin's wave continues where the previous
            // frame left it.
            PhaseSum[bin] = static_cast<float>(PhaseSum[bin] + d);
            const double phase = PhaseSum[bin];
            Workspace[2 * bin] = static_cast<float>(SynthesisMagnitude[bin] * std::cos(phase));
            Workspace[2 * bin + 1] = static_cast<float>(SynthesisMagnitude[bin] * std::sin(phase));
        }
        // Bins 0 to N / 2 fill the first N + 2 floats; the rest still holds the forward transform
        // and must be cleared.
        std::fill(Workspace.begin() + N + 2, Workspace.end(), 0.0f);
        ComplexFFT(Workspace.data(), N, 1);
        // ComplexFFT does not normalise, so frame length and overlap are divided out here: 1024
        // and 4 give 2 / 2048.
        const double scale = 2.0 / (N / 2.0 * Oversampling);
        for (int k = 0; k < N; ++k) {
            const auto i = static_cast<std::size_t>(k);
            Accumulator[i] = static_cast<float>(Accumulator[i] + scale * Window[i] * Workspace[2 * i]);
        }
        // The first Step samples get no further contributions from later frames, so they are
        // finished and must be copied before the shift overwrites them.
        std::memcpy(OutputQueue.data(), Accumulator.data(), static_cast<std::size_t>(Step) * sizeof(float));
        // The upper half is never added to and stays zero, so the shift brings in zeros for the
        // next frame; this is why the buffer holds 2N.
        std::memmove(Accumulator.data(), Accumulator.data() + Step, static_cast<std::size_t>(N) * sizeof(float));
    }

    const float Factor;
    const int N;
    const int Oversampling;
    const int Step;
    const int Latency;
    const double BinWidth;
    const double ExpectedAdvance;
    std::vector<float> InputQueue;
    std::vector<float> OutputQueue;
    std::vector<float> Workspace;
    std::vector<float> LastPhase;
    std::vector<float> PhaseSum;
    std::vector<float> Accumulator;
    std::vector<float> AnalysisFrequency;
    std::vector<float> AnalysisMagnitude;
    std::vector<float> SynthesisFrequency;
    std::vector<float> SynthesisMagnitude;
    std::vector<double> Window;
    int Position;
};

} // namespace

void PitchShift(float factor, int count, int frameSize, int oversampling, float sampleRate, const float* input,
                float* output, const std::function<void()>& progress, const std::atomic<bool>* cancel) {
    if (!IsPowerOfTwo(frameSize) || frameSize < 2 || frameSize > kMaxPitchShiftFrame) {
        throw std::invalid_argument("PitchShift: the frame size must be a power of two from 2 to 8192");
    }
    // Keeps Step at 1 or more; a Step of 0 would put Position at N, past the end of the input
    // queue.
    if (oversampling < 1 || oversampling > frameSize) {
        throw std::invalid_argument("PitchShift: the oversampling must be from 1 to the frame size");
    }
    if (count < 0) {
        throw std::invalid_argument("PitchShift: negative sample count");
    }
    PhaseVocoder vocoder(factor, frameSize, oversampling, sampleRate);
    // The vocoder gives each sample back frameSize samples later: it is fed
    // frameSize zeros after the signal, and its first frameSize outputs
    // (from before the signal) are dropped, so output t carries input t.
    const long total = static_cast<long>(count) + frameSize;
    for (long t = 0; t < total; ++t) {
        // A cancelled call returns normally with the output filled only up to this point; the
        // caller has to check its own flag.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            return;
        }
        // The write position trails the read position by a whole frame, so input and output may be
        // the same buffer.
        const float out = vocoder.Next(t < count ? input[t] : 0.0f);
        const long written = t - frameSize;
        if (written >= 0) {
            output[written] = out;
            // 250 samples give two calls, after the 100th and the 200th.
            if (progress && (written + 1) % kProgressSamples == 0) {
                progress();
            }
        }
    }
}

// Transforms frameSize interleaved real and imaginary pairs in place; frameSize must be a power of
// two. Sign -1 is the forward transform and 1 the inverse, neither of them scaled.
void ComplexFFT(float* data, int frameSize, int sign) {
    const int floats = 2 * frameSize;
    // Bit-reversed order of the complex values.
    for (int i = 2; i < floats - 2; i += 2) {
        int j = 0;
        // Builds the reversed index bit by bit. Offsets count floats, so bit 0 is always clear:
        // with 8 values, i = 2 (value 1) gives j = 8 (value 4).
        for (int mask = 2; mask < floats; mask <<= 1) {
            if ((i & mask) != 0) {
                ++j;
            }
            j <<= 1;
        }
        // Swaps each pair once; without the test the second visit would undo it.
        if (i < j) {
            std::swap(data[i], data[j]);
            std::swap(data[i + 1], data[j + 1]);
        }
    }
    // The logarithms' quotient may fall just under a whole number; adding 0.5 before truncating
    // corrects that.
    const auto stages = static_cast<int>(std::log(static_cast<double>(frameSize)) / std::log(2.0) + 0.5);
    int le = 2;
    for (int s = 0; s < stages; ++s) {
        // Block length in floats: 4 in the first stage, then doubling. Half a block holds half >>
        // 1 complex values, so the angle goes pi, pi/2, pi/4.
        le <<= 1;
        const int half = le >> 1;
        float ur = 1.0f;
        float ui = 0.0f;
        const double angle = kPi / (half >> 1);
        const auto wr = static_cast<float>(std::cos(angle));
        const auto wi = static_cast<float>(sign * std::sin(angle));
        for (int j = 0; j < half; j += 2) {
            for (int i = j; i < floats; i += le) {
                float* p1 = data + i;
                float* p2 = data + i + half;
                const float tr = p2[0] * ur - p2[1] * ui;
                const float ti = p2[0] * ui + p2[1] * ur;
                p2[0] = p1[0] - tr;
                p2[1] = p1[1] - ti;
                p1[0] += tr;
                p1[1] += ti;
            }
            // Turns the factor by one angle step; the new real part waits in `next` because the
            // imaginary part still needs the old one.
            const float next = ur * wr - ui * wi;
            ui = ur * wi + ui * wr;
            ur = next;
        }
    }
}

double PhaseAngle(double imaginary, double real) {
    if (imaginary == 0.0) {
        return 0.0;
    }
    if (real == 0.0) {
        return imaginary > 0.0 ? kPi / 2.0 : -kPi / 2.0;
    }
    // Uses the signs of both parts to find the quadrant: imaginary 1 with real -1 gives 3 pi/4.
    return std::atan2(imaginary, real);
}
