#pragma once

// What the summaries read back from the database before they trust it: the
// analysis number they are asked to open (decimal text), the marker rows
// of a stored summary (marker number and start frame), and stored values
// per channel compared with what is measured again.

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

// One stored value of a channel: its number and the value.
struct StoredChannelValue {
    std::int16_t Channel = 0;
    double Value = 0.0;
};

// Whether the stored rows give every channel of `measured` its measured
// value, to nine significant digits (the rows hold what the same
// computation gave when they were stored; only the order of a sum may
// differ). False when a measured channel has no row or a value that is not
// a finite number, and when there is nothing to compare. Of two rows with
// one channel number the later counts.
CLY_EXPORT bool StoredValuesMatch(const std::vector<StoredChannelValue>& rows,
                                  const std::vector<StoredChannelValue>& measured);

} // namespace clydocvw
