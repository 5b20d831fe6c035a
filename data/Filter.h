#pragma once

#include "shared/Export.h"

// Moving-average (boxcar) filter over the last `width` values added. While
// the window fills, the output is the mean of the values held so far; for
// integer types the mean is truncated toward zero.
template <typename T>
class CLY_EXPORT Filter {
public:
    // A width below 1 becomes 1.
    explicit Filter(int width);
    ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // Adds a value; once the window is full the oldest value leaves it.
    void Add(T value);
    // The mean of the values held (sum x weight).
    T Output() const;
    // Lets the oldest value leave the window; with fewer than two values held
    // the filter empties (the weight is kept).
    void DropOldest();
    // Empties the window: no values held, sum 0, weight 1.
    void Reset();

    int Width() const { return width_; }
    int Count() const { return count_; }

private:
    // The window position after `position`, round the ring (no division:
    // the filters run once per drawn point).
    int Next(int position) const { return position + 1 == width_ ? 0 : position + 1; }

    int width_;
    T* window_;
    int writePosition_ = 0;
    int oldestPosition_ = 0;
    int count_ = 0;
    double sum_ = 0.0;
    double weight_ = 1.0;
};

template <typename T>
Filter<T>::Filter(int width) : width_(width < 1 ? 1 : width), window_(new T[width_]()) {}

template <typename T>
Filter<T>::~Filter() {
    delete[] window_;
}

template <typename T>
inline void Filter<T>::Add(T value) {
    if (count_ < width_) {
        ++count_;
        weight_ = 1.0 / count_;
    } else {
        sum_ -= static_cast<double>(window_[oldestPosition_]);
        oldestPosition_ = Next(oldestPosition_);
    }
    sum_ += static_cast<double>(value);
    window_[writePosition_] = value;
    writePosition_ = Next(writePosition_);
}

template <typename T>
inline T Filter<T>::Output() const {
    return static_cast<T>(sum_ * weight_);
}

template <typename T>
inline void Filter<T>::DropOldest() {
    if (count_ < 2) {
        count_ = 0;
        writePosition_ = 0;
        oldestPosition_ = 0;
        sum_ = 0.0;
        return;
    }
    sum_ -= static_cast<double>(window_[oldestPosition_]);
    oldestPosition_ = Next(oldestPosition_);
    --count_;
    weight_ = 1.0 / count_;
}

template <typename T>
void Filter<T>::Reset() {
    count_ = 0;
    writePosition_ = 0;
    oldestPosition_ = 0;
    sum_ = 0.0;
    weight_ = 1.0;
}

// The instantiations the system uses live once, in CLYDATA.
extern template class Filter<unsigned short>;
extern template class Filter<unsigned int>;
extern template class Filter<int>;
extern template class Filter<double>;
