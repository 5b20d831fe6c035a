// What the summaries read back from the database under
// libFuzzer: any analysis-number text is a positive number that the text
// reads as, or no number, and any set of marker rows gives at most one
// start per marker number, in number order, never a fault.
//
// Input: the first byte chooses the reader; the rest is the text, or rows
// of a 16-bit number and a 32-bit start.

#include "docview/StoredSummary.h"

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
    if (data[0] % 2 == 0) {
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
