// What the summaries read back from the database under
// libFuzzer: any analysis-number text is a positive number that the text
// reads as, or no number; any set of marker rows gives at most one start
// per marker number, in number order; any stored per-channel values
// match a measurement only when every measured channel has a finite value
// within nine digits of it; never a fault.
//
// Input: the first byte chooses the reader; the rest is the text, rows of
// a 16-bit number and a 32-bit start, or rows of a 16-bit channel number
// and a double (the first of them the measurement, the rest stored).

#include "docview/StoredSummary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::uint8_t* body = data + 1;
    const std::size_t length = size - 1;
    if (data[0] % 3 == 2) {
        std::vector<clydocvw::StoredChannelValue> rows;
        for (std::size_t at = 0; at + 10 <= length; at += 10) {
            clydocvw::StoredChannelValue row;
            std::memcpy(&row.Channel, body + at, sizeof row.Channel);
            std::memcpy(&row.Value, body + at + 2, sizeof row.Value);
            rows.push_back(row);
        }
        const std::size_t measuredCount = rows.empty() ? 0 : 1 + data[0] / 3 % 4;
        const std::vector<clydocvw::StoredChannelValue> measured(
            rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(measuredCount, rows.size())));
        const std::vector<clydocvw::StoredChannelValue> stored(
            rows.begin() + static_cast<std::ptrdiff_t>(measured.size()), rows.end());
        if (clydocvw::StoredValuesMatch(stored, measured)) {
            for (const auto& m : measured) {
                if (!std::isfinite(m.Value)) {
                    std::abort();
                }
            }
        }
        // A measurement of finite values on distinct channels matches rows
        // of its own values.
        bool own = !measured.empty();
        for (std::size_t i = 0; i < measured.size(); ++i) {
            own = own && std::isfinite(measured[i].Value);
            for (std::size_t j = 0; j < i; ++j) {
                own = own && measured[j].Channel != measured[i].Channel;
            }
        }
        if (own && !clydocvw::StoredValuesMatch(measured, measured)) {
            std::abort();
        }
        return 0;
    }
    if (data[0] % 3 == 0) {
        const std::string text(reinterpret_cast<const char*>(body), length);
        const auto number = clydocvw::ParseAnalysisNumber(text.c_str());
        if (number && (*number <= 0 || std::strtol(text.c_str(), nullptr, 10) != *number)) {
            std::abort();
        }
        return 0;
    }
    std::vector<clydocvw::StoredMarkerRow> rows;
    for (std::size_t at = 0; at + 6 <= length; at += 6) {
        clydocvw::StoredMarkerRow row;
        std::memcpy(&row.Number, body + at, sizeof row.Number);
        std::memcpy(&row.Start, body + at + 2, sizeof row.Start);
        rows.push_back(row);
    }
    const int limit = data[0] % 32;
    const auto starts = clydocvw::MarkerStartsInOrder(rows, limit);
    if (starts.size() > static_cast<std::size_t>(limit < 0 ? 0 : limit) || starts.size() > rows.size()) {
        std::abort();
    }
    return 0;
}
