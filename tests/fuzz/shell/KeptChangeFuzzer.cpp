// The kept change of a stored recording, as a damaged or foreign file may
// hold it: a text that is taken reads back the same after being written
// again, and its comment is no longer than a recording holds.

#include "app/shell/KeptChanges.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    calyra::TKeptChange change;
    if (!calyra::ParseKeptChange(text, change)) {
        return 0;
    }
    if (change.TraceNumber == 0 || change.Edits.Empty() || (change.Edits.Comment && change.Edits.Comment->size() > 126)) {
        std::abort();
    }
    calyra::TKeptChange again;
    if (!calyra::ParseKeptChange(calyra::KeptChangeText(change), again) || again.TraceNumber != change.TraceNumber ||
        again.TraceName != change.TraceName || !(again.Edits == change.Edits)) {
        std::abort();
    }
    return 0;
}
