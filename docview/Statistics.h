#pragma once

// Mean and standard deviation of a series of values: the free function
// Calc_Mean_And_SD and TNumericArray, a fixed-capacity series that keeps
// its mean, deviation and range.

#include "shared/Export.h"

// The mean of the n values; sd receives the sample standard deviation
// (divisor n - 1). The square root is taken only when the variance is
// positive; otherwise the variance itself (0, or a tiny negative left by
// rounding) is passed out. With one value sd is 0 and the value is the
// mean. With no values (n < 1 or null) the mean and sd are 0.
CLY_EXPORT double Calc_Mean_And_SD(int n, const double* values, double& sd);

class CLY_EXPORT TNumericArray {
public:
    // Room for `capacity` values (none for a negative capacity), all 0.0;
    // count 0, which means the whole capacity is in use.
    explicit TNumericArray(int capacity);
    virtual ~TNumericArray();
    TNumericArray(const TNumericArray&) = delete;
    TNumericArray& operator=(const TNumericArray&) = delete;

    // Stores the value at that index (ignored outside the capacity); the
    // count is not changed.
    void Add(int index, double value) {
        if (index >= 0 && index < Capacity) {
            Values[index] = value;
        }
    }
    // How many values are in use (0: all of them).
    void NumberOfValues(int n) { Count = n; }
    int NumberOfValues() const { return Count; }
    int Size() const { return Capacity; }
    // The value at i; 0.0 outside the capacity.
    double operator[](int i) const { return i >= 0 && i < Capacity ? Values[i] : 0.0; }

    // Mean and standard deviation of the values in use.
    void ComputeMeanAndSD();
    // Smallest and largest of the values in use; with none, the minimum is
    // the largest double and the maximum its negation.
    void CalculateRange();

    double Mean() const { return MeanValue; }
    double StandardDeviation() const { return Deviation; }
    double Minimum() const { return MinimumValue; }
    double Maximum() const { return MaximumValue; }

private:
    // The number of values in use, within the capacity.
    int InUse() const;

    int Capacity;
    int Count = 0;
    double* Values;
    double MeanValue = 0.0;
    double Deviation = 0.0;
    double MinimumValue = 0.0;
    double MaximumValue = 0.0;
};
