/*
 * Reduces a series of doubles to its mean, sample deviation and range. TNumericArray works over
 * the values in use and keeps the results, so its getters show the state at the last compute call,
 * not later additions.
 */
#include "docview/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

double Calc_Mean_And_SD(int n, const double* values, double& sd) {
    sd = 0.0;
    if (n < 1 || !values) {
        return 0.0;
    }
    if (n < 2) {
        return values[0];
    }
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += values[i];
        squares += values[i] * values[i];
    }
    // For 1, 2, 3 the sum is 6 and the squares 14, so the variance is (14 - 36 / 3) / 2 = 1.
    const double variance = (squares - sum * sum / n) / (n - 1);
    sd = variance > 0.0 ? std::sqrt(variance) : variance;
    return sum / n;
}

TNumericArray::TNumericArray(int capacity)
    : Capacity(std::max(0, capacity)), Values(new double[Capacity]()) {}

TNumericArray::~TNumericArray() {
    delete[] Values;
}

int TNumericArray::InUse() const {
    // A count of 9 over a capacity of 5 gives 5; a negative count, like 0, gives the whole
    // capacity.
    return Count > 0 ? std::min(Count, Capacity) : Capacity;
}

void TNumericArray::ComputeMeanAndSD() {
    MeanValue = Calc_Mean_And_SD(InUse(), Values, Deviation);
}

void TNumericArray::CalculateRange() {
    MinimumValue = std::numeric_limits<double>::max();
    MaximumValue = -std::numeric_limits<double>::max();
    const int n = InUse();
    for (int i = 0; i < n; ++i) {
        if (Values[i] < MinimumValue) {
            MinimumValue = Values[i];
        }
        if (Values[i] > MaximumValue) {
            MaximumValue = Values[i];
        }
    }
}
