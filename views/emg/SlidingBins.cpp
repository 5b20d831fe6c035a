#include "views/emg/SlidingBins.h"

#include <cstring>

namespace slidingbins {

namespace {

// Four doubles handled in one step: one AVX register, or two SSE2 ones in
// the portable form.
using Quad = double __attribute__((vector_size(32)));

// Quads pass by reference: by value their ABI would differ between the two
// forms.
[[gnu::always_inline]] inline Quad& Load(Quad& v, const double* from) {
    std::memcpy(&v, from, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void Store(double* to, const Quad& v) {
    std::memcpy(to, &v, sizeof v);
}

// The arrays of Slots as plain pointers that do not alias one another.
struct Arrays {
    double* __restrict re;
    double* __restrict im;
    double* __restrict changeRe;
    double* __restrict changeIm;
    const double* __restrict twiddleRe;
    const double* __restrict twiddleIm;
};

// Slides the four slots from `at` and rotates their changes; the rotated
// changes go into the sums.
[[gnu::always_inline]] inline void SlideFour(const Arrays& a, int at, const Quad& dRe,
                                             const Quad& dIm, Quad& sumRe, Quad& sumIm) {
    Quad tRe, tIm, xRe, xIm, cRe, cIm;
    Load(tRe, a.twiddleRe + at);
    Load(tIm, a.twiddleIm + at);
    Load(xRe, a.re + at) += dRe;
    Load(xIm, a.im + at) += dIm;
    Load(cRe, a.changeRe + at);
    Load(cIm, a.changeIm + at);
    Store(a.re + at, xRe * tRe - xIm * tIm);
    Store(a.im + at, xRe * tIm + xIm * tRe);
    const Quad rRe = cRe * tRe - cIm * tIm, rIm = cRe * tIm + cIm * tRe;
    Store(a.changeRe + at, rRe);
    Store(a.changeIm + at, rIm);
    sumRe += rRe;
    sumIm += rIm;
}

// The slide of every slot with its change. Each round takes two blocks of
// four slots into two sums that grow independently; the sums are added up
// in a fixed order at the end. Inlined into both forms, so each is compiled
// with its own instruction set from the same operations.
[[gnu::always_inline]] inline complex SlideBody(const Slots& s, complex d) {
    const Arrays a{s.re, s.im, s.changeRe, s.changeIm, s.twiddleRe, s.twiddleIm};
    const Quad dRe = {d.re, d.re, d.re, d.re};
    const Quad dIm = {d.im, d.im, d.im, d.im};
    Quad sumRe0 = {}, sumIm0 = {}, sumRe1 = {}, sumIm1 = {};
    for (int m = 0; m < s.count; m += kBlock) {
        SlideFour(a, m, dRe, dIm, sumRe0, sumIm0);
        SlideFour(a, m + 4, dRe, dIm, sumRe1, sumIm1);
    }
    const Quad re = sumRe0 + sumRe1;
    const Quad im = sumIm0 + sumIm1;
    return complex{(re[0] + re[1]) + (re[2] + re[3]), (im[0] + im[1]) + (im[2] + im[3])};
}

[[gnu::always_inline]] inline void SlideBinsBody(const Slots& s, complex d) {
    double* __restrict re = s.re;
    double* __restrict im = s.im;
    const double* __restrict twiddleRe = s.twiddleRe;
    const double* __restrict twiddleIm = s.twiddleIm;
    const Quad dRe = {d.re, d.re, d.re, d.re};
    const Quad dIm = {d.im, d.im, d.im, d.im};
    for (int at = 0; at < s.count; at += 4) {
        Quad tRe, tIm, xRe, xIm;
        Load(tRe, twiddleRe + at);
        Load(tIm, twiddleIm + at);
        Load(xRe, re + at) += dRe;
        Load(xIm, im + at) += dIm;
        Store(re + at, xRe * tRe - xIm * tIm);
        Store(im + at, xRe * tIm + xIm * tRe);
    }
}

#if defined(__x86_64__)
// AVX only: fused multiply-add would round differently from the portable
// form, so FMA stays off.
[[gnu::target("avx")]] void SlideBinsOnlyWide(const Slots& s, complex d) {
    SlideBinsBody(s, d);
}
#endif

} // namespace

complex SlidePortable(const Slots& s, complex d) {
    return SlideBody(s, d);
}

#if defined(__x86_64__)
[[gnu::target("avx")]] complex SlideWide(const Slots& s, complex d) {
    return SlideBody(s, d);
}

bool WideAvailable() {
    static const bool available = __builtin_cpu_supports("avx");
    return available;
}
#else
complex SlideWide(const Slots& s, complex d) {
    return SlideBody(s, d);
}

bool WideAvailable() {
    return false;
}
#endif

complex Slide(const Slots& s, complex d) {
    return WideAvailable() ? SlideWide(s, d) : SlidePortable(s, d);
}

void SlideBinsOnly(const Slots& s, complex d) {
#if defined(__x86_64__)
    if (WideAvailable()) {
        SlideBinsOnlyWide(s, d);
        return;
    }
#endif
    SlideBinsBody(s, d);
}

} // namespace slidingbins
