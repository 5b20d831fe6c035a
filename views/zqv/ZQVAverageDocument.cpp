/*
 * Keeps one filtered copy of a recording for the views that share it, and computes figures from
 * its averaged points. Callers go through ForDocument, which looks for an existing child with Find
 * before making one. The means and the byte count are worked out afresh on each call from the
 * point lists of the base class, so they follow a change of filter.
 */
#include "views/zqv/ZQVAverageDocument.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"

#include <algorithm>

TZQVAverageDocument::TZQVAverageDocument(OWL::TDocument* parent) : TEMGAverageDocument(parent) {}

TZQVAverageDocument::~TZQVAverageDocument() = default;

TZQVAverageDocument* TZQVAverageDocument::Find(TDataDocument& doc) {
    for (OWL::TDocument* child : doc.GetChildDocs()) {
        if (auto* average = dynamic_cast<TZQVAverageDocument*>(child)) {
            return average;
        }
    }
    return nullptr;
}

TZQVAverageDocument& TZQVAverageDocument::ForDocument(TDataDocument& doc) {
    if (TZQVAverageDocument* existing = Find(doc)) {
        return *existing;
    }
    // The new document registers itself as a child of `doc`, which owns it.
    return *new TZQVAverageDocument(&doc);
}

double TZQVAverageDocument::AverageBetween(int number, unsigned from, unsigned to) const {
    const std::vector<unsigned>& samples = GetPointSamples();
    const std::vector<double>& values = GetPointValues(number);
    const std::size_t count = std::min(samples.size(), values.size());
    double sum = 0.0;
    unsigned points = 0;
    for (std::size_t p = 0; p < count; ++p) {
        // The end is exclusive so that adjoining stretches do not count a boundary point twice:
        // with points at 100, 200 and 300, the range [100, 300) averages the first two.
        if (samples[p] >= from && samples[p] < to) {
            sum += values[p];
            ++points;
        }
    }
    return points > 0 ? sum / points : 0.0;
}

std::size_t TZQVAverageDocument::MemoryBytes() {
    std::size_t bytes = 0;
    if (RawDataFile* averaged = GetAveragedData()) {
        // Samples up to 8 bits wide count as one byte, wider ones as two: a width of 12 and a
        // MaxIndex of 10000 add 20000 bytes.
        const std::size_t width = averaged->DataWidth() <= 8 ? 1 : 2;
        bytes += static_cast<std::size_t>(averaged->MaxIndex()) * width;
    }
    bytes += GetPointSamples().size() * sizeof(unsigned);
    for (int number = 4; number <= 11; ++number) {
        bytes += GetPointValues(number).size() * sizeof(double);
    }
    return bytes;
}
