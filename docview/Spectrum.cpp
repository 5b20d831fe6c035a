#include "docview/Spectrum.h"

#include "data/Filter.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <mutex>
#include <tuple>

static_assert(sizeof(complex) == sizeof(fftw_complex),
              "complex must have the layout of fftw_complex");

namespace {

bool IsPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// FFTW plans, made on first use for each length, direction and alignment
// of the caller's array and kept until the process ends. FFTW's planner is
// not thread-safe, so making plans is serialised; executing a plan on new
// arrays (fftw_execute_dft) is safe from any thread.
class PlanCache {
public:
    static PlanCache& Instance() {
        // Never destroyed: transforms may still run while static objects of
        // other libraries are torn down.
        static PlanCache* cache = new PlanCache;
        return *cache;
    }

    // The in-place plan for n values of the sign's direction whose array
    // starts at `data`'s alignment; null when FFTW could not make one.
    fftw_plan Get(int n, int sign, double* data) {
        const int alignment = fftw_alignment_of(data);
        const Key key{n, sign, alignment};
        std::lock_guard<std::mutex> guard(Lock);
        const auto found = Plans.find(key);
        if (found != Plans.end()) {
            return found->second;
        }
        fftw_plan plan = Make(n, sign, alignment);
        if (plan) {
            Plans.emplace(key, plan);
        }
        return plan;
    }

private:
    using Key = std::tuple<int, int, int>;

    // Plans from FFTW's estimate: planning by measurement would stall the
    // first spectrum of every length for up to a second or more, for
    // little gain at the lengths the views use. The scratch array has the
    // caller's alignment, which the plan is then bound to.
    static fftw_plan Make(int n, int sign, int alignment) {
        const std::size_t extra = 64; // bytes, more than any SIMD alignment
        auto* base = static_cast<unsigned char*>(fftw_malloc(sizeof(fftw_complex) * n + extra));
        if (!base) {
            return nullptr;
        }
        auto* scratch = reinterpret_cast<fftw_complex*>(base + alignment);
        fftw_plan plan = fftw_plan_dft_1d(n, scratch, scratch, sign, FFTW_ESTIMATE);
        fftw_free(base);
        return plan;
    }

    std::mutex Lock;
    std::map<Key, fftw_plan> Plans;
};

// The magnitude of one value: the square root only of a positive sum.
double Magnitude(const complex& c) {
    const double sum = c.re * c.re + c.im * c.im;
    return sum > 0.0 ? std::sqrt(sum) : sum;
}

} // namespace

// ---------------------------------------------------------------------------
// FFT

bool FFT::Transform(int inverse, int n, complex* data) {
    if (!data || !IsPowerOfTwo(n)) {
        return false;
    }
    if (n == 1) {
        return true; // a single value is its own transform (divided by 1)
    }
    // Flag 0 sums with e^(+i...): FFTW's backward sign. A non-zero flag
    // sums with e^(-i...), FFTW's forward sign, and scales by 1/n.
    const int sign = inverse ? FFTW_FORWARD : FFTW_BACKWARD;
    auto* values = reinterpret_cast<fftw_complex*>(data);
    fftw_plan plan = PlanCache::Instance().Get(n, sign, reinterpret_cast<double*>(data));
    if (!plan) {
        return false;
    }
    fftw_execute_dft(plan, values, values);
    if (inverse) {
        // Four doubles a step (2n is a multiple of 4 from n = 2 on), which
        // the compiler turns into vector multiplications.
        const double scale = 1.0 / n;
        double* d = reinterpret_cast<double*>(data);
        for (int i = 0; i < 2 * n; i += 4) {
            d[i] *= scale;
            d[i + 1] *= scale;
            d[i + 2] *= scale;
            d[i + 3] *= scale;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// FFT_Results

FFT_Results::FFT_Results(int n) : Data(new double[std::max(0, n)]()), Number(std::max(0, n)) {}

FFT_Results::FFT_Results(int n, const complex* c) : FFT_Results(n) {
    if (!c) {
        return;
    }
    for (int i = 0; i < Number; ++i) {
        Data[i] = Magnitude(c[i]);
    }
}

FFT_Results::FFT_Results(const FFT_Results* other) : FFT_Results(other ? other->Number : 0) {
    if (other) {
        std::copy_n(other->Data, Number, Data);
    }
}

FFT_Results::FFT_Results(FFT_Results&& other) noexcept : Data(other.Data), Number(other.Number) {
    other.Data = nullptr;
    other.Number = 0;
}

FFT_Results::~FFT_Results() {
    delete[] Data;
}

double FFT_Results::Integrate(int first, int last) const {
    first = std::max(first, 0);
    last = std::min(last, Number);
    double sum = 0.0;
    for (int i = first; i < last; ++i) {
        sum += Data[i];
    }
    return sum;
}

int FFT_Results::FindPeakFrequencyAndAmplitude(int first, int last, double& amplitude) const {
    first = std::max(first, 0);
    last = std::min(last, Number);
    int peak = 0;
    amplitude = -1.0;
    for (int i = first; i < last; ++i) {
        if (Data[i] > amplitude) {
            amplitude = Data[i];
            peak = i;
        }
    }
    return peak;
}

int FFT_Results::FindMedianFrequency(int n) const {
    n = std::min(n, Number);
    const double half = 0.5 * Integrate(0, n);
    double running = 0.0;
    for (int i = 0; i < n; ++i) {
        running += Data[i];
        if (half <= running) {
            return i;
        }
    }
    return std::max(n, 0);
}

void FFT_Results::FilterPoints(int width) {
    if (width < 1 || Number == 0) {
        return;
    }
    // Each output index trails its input index by width / 2, so a value is
    // read before its place is written.
    Filter<double> filter(width);
    int out = -(width / 2);
    for (int in = 0; in < Number; ++in, ++out) {
        filter.Add(Data[in]);
        if (out >= 0) {
            Data[out] = filter.Output();
        }
    }
    // The tail: each remaining index gets the average, then the oldest value
    // leaves the window. A window wider than twice the spectrum leaves
    // indexes below 0 here; they are skipped, values and all, so the window
    // never runs empty before the last index.
    for (out = std::max(out, 0); out < Number; ++out) {
        Data[out] = filter.Output();
        filter.DropOldest();
    }
}
