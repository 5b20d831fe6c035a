#pragma once

// Mains-hum removal sample by sample with a sliding discrete Fourier
// transform. FFTFilter keeps the N-point spectrum of the last N samples of
// one channel, updates it with every new sample in O(N), cuts the bins of
// the mains frequency and its harmonics, and returns the sample N/2 - 1
// positions back, rebuilt from the cleaned spectrum. SFFTDataHandler runs one
// filter per EMG channel over the frames arriving in a live recording and
// writes the cleaned values back into the recording's buffer.

#include "data/RawDataReader.h"
#include "docview/Spectrum.h"
#include "shared/Export.h"

#include <memory>
#include <utility>
#include <vector>

class RawDataFile;

// The filter of one channel.
//
// Only the bins that the mains cuts read or write are slid sample by sample.
// Every other bin always equals the exact transform of the window, and the
// alternating-sign sum over an exact transform is the sample N/2 - 1 back,
// so for an even N the output is that sample plus the cut bins' change:
// y = x[n - N/2 + 1] + (1/N) sum over cut bins of s_k (X_cut[k] - X_exact[k]).
// The cost per sample follows the number of cut bins, not N. An odd N, or a
// cut set covering most of the spectrum, slides every bin as the plain
// sliding DFT does.
//
// A copy of a filter shares its bin layout (which bins slide, their
// twiddles, the mains cuts) with the original; the filters of the channels
// of one recording are made as copies of one another.
class CLY_EXPORT FFTFilter {
public:
    // `twiddles` holds e^(+j2πk/N) and `inverseTwiddles` e^(-j2πk(N-1)/N) for
    // k = 0 .. N-1 (see MakeTwiddles); both stay the caller's and must outlive
    // the filter. A noise frequency of 0 or less cuts nothing.
    FFTFilter(int n, int rate, int noiseFrequency, const complex* twiddles,
              const complex* inverseTwiddles);

    // Empties the window: all histories and bins zero, not full.
    void InitFilter();
    // Feeds one sample and returns the filtered value of the sample N/2 - 1
    // samples before it (its real part is the signal). The mains bins are cut
    // only once the window has been filled.
    complex UpdateFilter(complex x);

    // The steps of an update, in order: slide the spectrum by one sample,
    // flatten the peak near `bin` (±halfWidth bins) to the level of its
    // edges, rebuild the delayed sample.
    void SDFT();
    void RemoveNoise(int bin, int halfWidth);
    complex InverseSDFT() const;

    int Length() const { return N; }
    int Rate() const { return rate; }
    bool Full() const { return full; }
    // The tables the filter was given.
    const complex* Twiddles() const { return twiddles; }
    const complex* InverseTwiddles() const { return inverseTwiddles; }
    // The whole N-point sliding spectrum as it stands (bins that no cut
    // touches are computed from the window on demand: O(N) each).
    std::vector<complex> Spectrum() const;
    // Number of bins slid with every sample (N when every bin is).
    int TrackedBins() const { return layout->trackedCount; }
    // This filter and `other` slide their bins with one shared layout.
    bool SharesLayoutWith(const FFTFilter& other) const { return layout == other.layout; }

    // The two tables of an N-point filter.
    static void MakeTwiddles(int n, std::vector<complex>& twiddles,
                             std::vector<complex>& inverseTwiddles);

private:
    // One cut of the mains loop: the peak is searched in bins [first, end)
    // and flattened inside bins [low, high], which are tracked in
    // consecutive slots from `base` + bin on.
    struct MainsCut {
        int first, end, low, high, base;
    };

    // Which bins slide and where: fixed once the filter is made, shared by
    // its copies, and replaced (for this filter alone) only when RemoveNoise
    // is asked to cut bins outside it.
    struct BinLayout {
        // Every bin is slid (odd N, or cuts over most of the spectrum).
        bool everyBin = false;
        int trackedCount = 0;
        // Slots in the sliding arrays: tracked bins in ascending order,
        // padded to whole blocks.
        int slotCount = 0;
        // Index of each bin in the sliding arrays, -1 when not tracked.
        std::vector<int> slotOf;
        std::vector<int> binOfSlot;
        // The twiddle of each slot (0 for the padding).
        std::vector<double> twiddleRe, twiddleIm;
        // The cuts of the mains loop, in the order the loop makes them.
        std::vector<MainsCut> mainsCuts;
        // No mains cut reads a bin that another cut writes, so all peaks
        // can be found before any is flattened.
        bool cutsApart = false;
    };

    void RemoveMainsHarmonics();
    // RemoveNoise for a cut whose bins are known to be tracked.
    void CutPeak(const MainsCut& cut);
    // The peak of a mains cut's search range.
    int MainsPeak(const MainsCut& cut) const;
    // Flattens slots [mi, mj] (bins [i, j]) to the mean of the outer two and
    // books the change.
    void Flatten(int i, int mi, int mj);
    // Starts sliding bins [first, last] (clamped), each from the exact
    // transform of the window as it stands.
    void Track(int first, int last);
    // A layout tracking the bins marked in `tracked` (every bin when
    // `everyBin`), with these mains cuts.
    std::shared_ptr<const BinLayout> MakeLayout(const std::vector<char>& tracked, bool everyBin,
                                                std::vector<MainsCut> cuts) const;
    // Moves to `next` and fills the sliding arrays from `values` and
    // `changes` (every bin; changes as against the exact transform).
    void Relayout(std::shared_ptr<const BinLayout> next, const std::vector<complex>& values,
                  const std::vector<complex>& changes);
    complex Bin(int k) const {
        const int m = layout->slotOf[k];
        return complex{binRe[m], binIm[m]};
    }
    // The change bin k carries, as against the exact transform.
    complex Change(int k) const;
    // The exact transform bin k of the current window.
    complex WindowBin(int k) const;
    // The window sample `back` samples before the newest.
    complex WindowSample(int back) const;

    int N;
    int rate;
    int position = 0;
    int noiseFrequency;
    double binsPerHertz;
    bool full = false;
    // Between SDFT and the end of an update: `newest` is in the spectrum but
    // not yet in the input history.
    bool sliding = false;
    const complex* twiddles;
    const complex* inverseTwiddles;
    std::shared_ptr<const BinLayout> layout;
    std::vector<complex> input;
    std::vector<complex> output;
    // The sliding arrays, one entry per slot of the layout (real and
    // imaginary parts apart): the bin, and the change the cuts made to it
    // against the exact transform times the bin's sign in the alternating
    // output sum (+1 even, -1 odd), so the output needs only their sum.
    std::vector<double> binRe, binIm, changeRe, changeIm;
    // The peaks the mains cuts found in this update.
    std::vector<int> peaks;
    // The alternating-sign sum of the changes, kept up to date by the slide
    // and the cuts.
    complex changeSum{0.0, 0.0};
    complex oldest{0.0, 0.0};
    complex newest{0.0, 0.0};
};

// The frame by frame access of an in-place filter to a live recording's
// ring: reads `count` values from `readPosition` on, wrapping round the
// ring, and remembers in `writePosition` where they came from; 0 when no
// new data has arrived.
CLY_EXPORT int ReadRingFrame(RawDataFile& data, unsigned& readPosition, unsigned& writePosition,
                             int count, unsigned short* values);
// Writes a frame of `count` values back from `writePosition` on.
CLY_EXPORT void RewriteRingFrame(RawDataFile& data, unsigned writePosition,
                                 const unsigned short* values, int count);

// Filters the EMG channels of a live recording in place.
class CLY_EXPORT SFFTDataHandler : public RawDataReader {
public:
    // One N-point filter per EMG channel (numbers 4 to 11 that the recording
    // holds, 8 and 11 left out when they carry joint vibrations) at the
    // recording's sample rate and the process-wide mains frequency.
    SFFTDataHandler(RawDataFile* file, int n);
    ~SFFTDataHandler() override;

    // Read and write positions and the frame count back to 0, every filter
    // emptied.
    void InitializeFilters();
    // Filters every frame that has arrived since the last call. The first N
    // frames after an initialisation stay raw; later frames hold the cleaned
    // signal, delayed by N/2 - 1 frames.
    void ProcessData();

    // Reads one frame of `count` values at the read position; 0 when no new
    // data has arrived.
    int read_sample(int count, unsigned short* values);
    // Writes the frame last read back to where it was read from.
    void rewrite_sample(const unsigned short* values, int count);

    int FilteredChannelCount() const { return channelCount; }
    unsigned FramesProcessed() const { return framesProcessed; }

private:
    std::vector<std::unique_ptr<FFTFilter>> filters;
    std::vector<complex> twiddles;
    std::vector<complex> inverseTwiddles;
    unsigned readPosition = 0;
    unsigned writePosition = 0;
    unsigned framesProcessed = 0;
    int N;
    int channelSlots[16] = {};
    int channelCount = 0;
};
