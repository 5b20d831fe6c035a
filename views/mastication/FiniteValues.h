#pragma once

// Guards for numbers read from recordings on their way to the screen: a
// damaged recording's gains, a missing channel or a zero range may give
// values that are no finite number or do not fit a pixel coordinate.

#include <algorithm>
#include <cmath>

namespace chewvalues {

// Toward zero, kept within the range of int; 0 for no finite number.
inline int Trunc(double v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

// The value, or 0 when it is no finite number.
inline double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// num / den, or 0 when that is no finite number.
inline double Ratio(double num, double den) {
    if (den == 0.0) {
        return 0.0;
    }
    const double r = num / den;
    return std::isfinite(r) ? r : 0.0;
}

} // namespace chewvalues
