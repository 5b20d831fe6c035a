/*
 * Turns stored text and rows into values a summary can use, or compares them with fresh
 * measurements. The functions share no state, and unusable input shows only in the result: no
 * number, a row left out, or false.
 */
#include "docview/StoredSummary.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace clydocvw {

std::optional<int> ParseAnalysisNumber(const char* text) {
    if (!text || !*text) {
        return std::nullopt;
    }
    // strtol reports overflow through errno and does not clear it on success, so an older error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || value <= 0 || value > INT_MAX) {
        return std::nullopt;
    }
    // "12 " gives 12, but "12a" stops at the letter and gives none.
    while (*end == ' ') {
        ++end;
    }
    if (*end != '\0') {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::vector<unsigned> MarkerStartsInOrder(const std::vector<StoredMarkerRow>& rows, int maxMarkers) {
    if (maxMarkers < 1) {
        return {};
    }
    // One slot per number orders the rows and lets later duplicates overwrite: (3, 50), (1, 10),
    // (3, 70) gives 10, 70.
    std::vector<std::optional<unsigned>> places(static_cast<std::size_t>(maxMarkers));
    for (const StoredMarkerRow& row : rows) {
        if (row.Number >= 1 && row.Number <= maxMarkers && row.Start >= 0) {
            places[static_cast<std::size_t>(row.Number - 1)] = static_cast<unsigned>(row.Start);
        }
    }
    std::vector<unsigned> starts;
    for (const auto& place : places) {
        if (place) {
            starts.push_back(*place);
        }
    }
    return starts;
}

bool StoredValuesMatch(const std::vector<StoredChannelValue>& rows,
                       const std::vector<StoredChannelValue>& measured) {
    constexpr double kRelative = 1e-9;
    if (measured.empty()) {
        return false;
    }
    for (const StoredChannelValue& m : measured) {
        // Searching from the back meets the channel's latest row first.
        const auto row = std::find_if(rows.rbegin(), rows.rend(), [&m](const StoredChannelValue& r) {
            return r.Channel == m.Channel;
        });
        if (row == rows.rend() || !std::isfinite(row->Value) || !std::isfinite(m.Value)) {
            return false;
        }
        const double scale = std::max(std::fabs(row->Value), std::fabs(m.Value));
        // The tolerance grows with the values: near 1000 it is about 0.000001. Two zeros still
        // match, because 0 <= 0.
        if (!(std::fabs(row->Value - m.Value) <= kRelative * scale)) {
            return false;
        }
    }
    return true;
}

} // namespace clydocvw
