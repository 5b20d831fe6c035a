#pragma once

// A plain transcription of the continuous wavelet transform's steps, in
// double precision and with direct convolution, to check the library's
// transform against: the sampled integral of the wavelet, the kernel of
// each scale, the full convolution, its first difference and the centre
// times -sqrt(a).

#include <vector>

namespace clywave::testing {

// The kernel of scale `a` for wavelet `name` (the sampled integral
// stretched and reversed), as the transform builds it.
std::vector<double> ReferenceKernel(const char* name, int a);

// The transform of `signal` at the scales 1 to `scales`: row s-1 for scale s.
std::vector<std::vector<double>> ReferenceCWT(const std::vector<float>& signal, int scales, const char* name);

} // namespace clywave::testing
