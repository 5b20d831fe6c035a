/*
 * Keeps a marked window as start and length and answers overlap and containment through one
 * half-open range test, so both treat a window's edges alike.
 */
#include "docview/DataMarker.h"

#include <cstdint>
#include <string>

namespace {

// Whether `sample` lies in [start, start + length), without overflow at
// the end of the 32-bit sample range.
bool InRange(unsigned sample, unsigned start, unsigned length) {
    return sample >= start && static_cast<std::uint64_t>(sample) - start < length;
}

} // namespace

TDataMarker::TDataMarker(unsigned start, unsigned length, short number)
    : Start(start), Length(length), MarkerNumber(number), Color(OWL::TColor::Black) {}

TDataMarker::TDataMarker(const TDataMarker& other)
    : Start(other.Start), Length(other.Length), MarkerNumber(other.MarkerNumber),
      Color(OWL::TColor::Black) {}

TDataMarker::~TDataMarker() = default;

const char* TDataMarker::GetIdentifier() { return Label.c_str(); }

void TDataMarker::Number(short n) {
    MarkerNumber = n;
    // Zero or a negative number leaves the earlier label in place.
    if (n > 0) {
        Label = std::to_string(n);
    }
}

bool TDataMarker::Overlaps(const TDataMarker* other) const {
    return other && Overlaps(other->Start, other->Length);
}

bool TDataMarker::Overlaps(unsigned start, unsigned length) const {
    // Two ranges overlap exactly when one's start lies in the other. [10, 20) and [20, 30) only
    // touch: neither start passes, so the answer is false.
    return InRange(Start, start, length) || InRange(start, Start, Length);
}

bool TDataMarker::Contains(unsigned sample) const { return InRange(sample, Start, Length); }
