#pragma once

// What the summaries read back from the database before they trust it: the
// analysis number they are asked to open (decimal text) and the marker rows
// of a stored summary (marker number and start frame).

#include "shared/Export.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace clydocvw {

// An analysis number given as decimal text (blanks after it allowed); none
// for a missing, empty, non-numeric, non-positive or out-of-range text.
CLY_EXPORT std::optional<int> ParseAnalysisNumber(const char* text);

// One stored marker row: its number (1 to the marker limit) and start frame.
struct StoredMarkerRow {
    std::int16_t Number = 0;
    std::int32_t Start = 0;
};

// The start frames of the stored markers in marker-number order. Rows with
// a number outside 1..maxMarkers or a negative start are left out; of two
// rows with one number the later counts.
CLY_EXPORT std::vector<unsigned> MarkerStartsInOrder(const std::vector<StoredMarkerRow>& rows,
                                                     int maxMarkers);

} // namespace clydocvw
