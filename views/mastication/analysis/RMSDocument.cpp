#include "views/mastication/analysis/RMSDocument.h"

#include "data/RawDataFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kSlots = 16;

bool HasSamplesOfItsOwn(RawDataFile* raw) {
    return dynamic_cast<RawDataFile16*>(raw) || dynamic_cast<RawDataFile12*>(raw) || dynamic_cast<RawDataFile8*>(raw);
}

// A 16-bit copy of the recording, converted from 8 or 12 bits as its class
// holds them; null for a recording without samples of its own.
TRMSTraceFile* SixteenBitCopy(RawDataFile* raw) {
    if (auto* sixteen = dynamic_cast<RawDataFile16*>(raw)) {
        return new TRMSTraceFile(sixteen);
    }
    if (auto* twelve = dynamic_cast<RawDataFile12*>(raw)) {
        return new TRMSTraceFile(twelve);
    }
    if (auto* eight = dynamic_cast<RawDataFile8*>(raw)) {
        return new TRMSTraceFile(eight);
    }
    return nullptr;
}

// Two doubles worked on together (one SSE2 register on x86-64).
using Pair = double __attribute__((vector_size(16)));
using IntPair = int __attribute__((vector_size(8)));

Pair Root(Pair x) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(x);
#else
    return Pair{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}

// The moving RMS of N interleaved channels over a centred window of
// `window` frames: output frame j is the root of the mean of the squared
// deviations in the window right after input frame j + window / 2 + 1
// entered it; over the last window / 2 + 1 outputs the window shrinks by
// its oldest frame per output, and a window of one frame empties.
//
// The arithmetic is that of one Filter<double> per channel: each sum takes
// away the leaving square, then adds the entering one, and the mean is the
// sum times 1 / (frames held), so the values are the same to the last bit.
// Every channel holds the same number of frames, so the weight is shared,
// and the channels of a frame are independent lanes of the same
// operations, done two at a time; the squares of all channels lie side by
// side in one ring of frames.
//
// `in` and `out` may be the same buffer: output frame j is written after
// input frame j + window / 2 + 1 has been read.
template <unsigned N>
class MovingRMS {
public:
    MovingRMS(unsigned window, const double* baseline)
        : Window(window), Squares(static_cast<std::size_t>(window) * Pairs, Pair{}) {
        for (unsigned i = 0; i < N; ++i) {
            Baseline[i / 2][i % 2] = baseline[i];
        }
    }

    void Run(const unsigned short* in, unsigned short* out, unsigned frames) {
        const unsigned half = Window / 2;
        const unsigned filling = std::min(frames, half + 1);
        for (unsigned s = 0; s < filling; ++s) {
            Enter(in + static_cast<std::size_t>(s) * N);
        }
        for (unsigned s = filling; s < frames; ++s, out += N) {
            Enter(in + static_cast<std::size_t>(s) * N);
            Write(out);
        }
        // The tail: the oldest frame leaves before each output.
        unsigned oldest = Held == Window ? Slot : 0;
        for (unsigned j = frames - filling; j < frames; ++j, out += N) {
            if (Held < 2) {
                Held = 0;
                Sums.fill(Pair{});
            } else {
                const Pair* leaving = Squares.data() + static_cast<std::size_t>(oldest) * Pairs;
                for (unsigned p = 0; p < Pairs; ++p) {
                    Sums[p] -= leaving[p];
                }
                oldest = oldest + 1 == Window ? 0 : oldest + 1;
                --Held;
                Weight = 1.0 / Held;
            }
            Write(out);
        }
    }

private:
    static constexpr unsigned Pairs = (N + 1) / 2;

    // Input frame `frame` enters the window; once it is full the oldest
    // frame's squares leave it (they are 0 while it fills).
    void Enter(const unsigned short* frame) {
        if (Held < Window) {
            ++Held;
            Weight = 1.0 / Held;
        }
        Pair* squares = Squares.data() + static_cast<std::size_t>(Slot) * Pairs;
#pragma GCC unroll 8
        for (unsigned p = 0; p < Pairs; ++p) {
            // An odd channel count leaves the last pair's second lane empty.
            const double second = 2 * p + 1 < N ? frame[2 * p + 1] : 0.0;
            const Pair deviation = Pair{static_cast<double>(frame[2 * p]), second} - Baseline[p];
            const Pair entering = deviation * deviation;
            Sums[p] = (Sums[p] - squares[p]) + entering;
            squares[p] = entering;
        }
        Slot = Slot + 1 == Window ? 0 : Slot + 1;
    }

    // The nearest whole RMS value of every channel's window. A running sum
    // can leave a tiny negative mean where the window holds only zeros;
    // that counts as 0.
    void Write(unsigned short* frame) const {
        std::array<IntPair, Pairs> roots;
        const Pair zero{};
#pragma GCC unroll 8
        for (unsigned p = 0; p < Pairs; ++p) {
            const Pair mean = Sums[p] * Weight;
            const Pair meanSquare = mean > zero ? mean : zero;
            roots[p] = __builtin_convertvector(Root(meanSquare) + 0.5, IntPair);
        }
#pragma GCC unroll 16
        for (unsigned i = 0; i < N; ++i) {
            frame[i] = static_cast<unsigned short>(roots[i / 2][i % 2]);
        }
    }

    const unsigned Window;
    std::vector<Pair> Squares;
    std::array<Pair, Pairs> Baseline{};
    std::array<Pair, Pairs> Sums{};
    double Weight = 1.0;
    unsigned Held = 0;
    unsigned Slot = 0;
};

using MovingRMSKernel = void (*)(const unsigned short*, unsigned short*, unsigned, unsigned,
                                 const double*);

template <unsigned N>
void RunMovingRMS(const unsigned short* in, unsigned short* out, unsigned frames, unsigned window,
                  const double* baseline) {
    MovingRMS<N>(window, baseline).Run(in, out, frames);
}

template <std::size_t... I>
constexpr std::array<MovingRMSKernel, sizeof...(I)> MakeMovingRMSKernels(std::index_sequence<I...>) {
    return {&RunMovingRMS<static_cast<unsigned>(I + 1)>...};
}

// The moving RMS of `channels` (1 to 16) interleaved channels, by the
// kernel made for that many.
void MovingRMSOfChannels(const unsigned short* in, unsigned short* out, unsigned frames,
                         unsigned channels, unsigned window, const double* baseline) {
    static constexpr auto kernels = MakeMovingRMSKernels(std::make_index_sequence<kSlots>{});
    kernels[channels - 1](in, out, frames, window, baseline);
}

} // namespace

TEMG_RMSDocument::TEMG_RMSDocument(OWL::TDocument* parent, int timeConstant)
    : TDataDocument(parent), ParentDocument(dynamic_cast<TDataDocument*>(parent)),
      HasRecording(ParentDocument && ParentDocument->GetData() != nullptr) {
    if (ParentDocument) {
        SetDatabaseTrace(ParentDocument->GetDatabase(), ParentDocument->GetTraceNumber());
    }
    CalculateRMS(timeConstant);
    if (ParentDocument) {
        for (int slot = 0; slot < kSlots; ++slot) {
            Scale(slot, ParentDocument->Scale(slot));
        }
    }
}

TEMG_RMSDocument::~TEMG_RMSDocument() = default;

RawDataFile* TEMG_RMSDocument::RawData() const {
    return HasRecording ? ParentDocument->GetData() : nullptr;
}

bool TEMG_RMSDocument::IsOpen() {
    return Trace != nullptr;
}

void TEMG_RMSDocument::SetDescription(const char* text) {
    if (ParentDocument) {
        ParentDocument->SetDirty(true);
    }
    if (RawDataFile* raw = RawData()) {
        raw->Description(text);
    }
    if (Trace) {
        Trace->Description(text);
    }
    NotifyViews(vnDataChanged, 0);
}

void TEMG_RMSDocument::ChangeTimeConstant(int timeConstant) {
    if (timeConstant != Constant) {
        CalculateRMS(timeConstant);
    }
}

int TEMG_RMSDocument::WindowLength(unsigned sampleRate, int timeConstantMs, unsigned frames) {
    const double samples = static_cast<double>(sampleRate) * timeConstantMs * 0.001 + 0.5;
    const double longest = std::max(frames, 1U);
    if (!(samples >= 1.0)) {
        return 1;
    }
    return static_cast<int>(std::min(samples, longest));
}

void TEMG_RMSDocument::CalculateRMS(int timeConstant) {
    Constant = timeConstant;
    std::array<double, kSlots> scales{};
    for (int slot = 0; slot < kSlots; ++slot) {
        scales[static_cast<std::size_t>(slot)] = Scale(slot);
    }

    RawDataFile* raw = RawData();
    if (Trace && HasSamplesOfItsOwn(raw)) {
        // The previous trace goes before the copy is made, so that the copy
        // can take over its sample memory (already in place) instead of
        // faulting in as much again.
        delete DetachData();
        Trace = nullptr;
    }
    if (TRMSTraceFile* copy = SixteenBitCopy(raw)) {
        Trace = copy;
        AttachData(copy);
        CalculateRMSInPlace(*copy,
                            WindowLength(copy->SampleRate(), timeConstant, copy->SampleCount()));
    }

    SetDirty(false);
    for (int slot = 0; slot < kSlots; ++slot) {
        Scale(slot, scales[static_cast<std::size_t>(slot)]);
    }
}

void TRMSTraceFile::SetWrittenFrames(unsigned frames) {
    SetLinearRing(frames * NumberOfChannels(), frames);
    SampleCount(frames);
}

void TEMG_RMSDocument::CalculateRMSInPlace(TRMSTraceFile& data, int window) {
    const unsigned channels = std::min<unsigned>(data.NumberOfChannels(), kSlots);
    auto* words = static_cast<unsigned short*>(data.LockDataBuffer());
    if (channels == 0 || words == nullptr) {
        data.UnlockDataBuffer();
        return;
    }
    // Only frames that lie wholly inside the buffer are read.
    const unsigned frames = std::min(data.SampleCount(), data.MaxIndex() / channels);

    std::array<double, kSlots> baseline{};
    for (unsigned i = 0; i < channels; ++i) {
        baseline[i] = data.GetAverage(data.GetChannelNumber(static_cast<int>(i)));
    }
    data.rewrite();
    MovingRMSOfChannels(words, words, frames, channels, static_cast<unsigned>(std::max(window, 1)),
                        baseline.data());
    data.UnlockDataBuffer();
    data.SetWrittenFrames(frames);

    data.CalculateStatistics(frames, true);
    // The trace's baseline is zero.
    data.ZeroEMGAverages();
}
