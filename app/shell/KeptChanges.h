#pragma once

// Changes to stored recordings kept when the session ended before they
// were saved. A stored recording is not kept whole (it is in the database
// already, and storing it again would add it twice); what the user changed
// of it, its comment, EMG type and jaw marks, is kept instead in a small
// file of its own in the "Recovered" folder, offered at the next start and
// written into the stored recording when the user agrees.

#include "data/TraceAnnotations.h"

#include <string>
#include <vector>

namespace calyra {

struct TKeptChange {
    unsigned TraceNumber = 0;
    // The recording's name as the user knows it (its file name).
    std::string TraceName;
    TTraceEdits Edits;
};

// The file's text: a first line naming the format, then one "key=value"
// line for the trace number, the name and each changed field (texts as
// hexadecimal bytes, so that any comment fits on its line).
std::string KeptChangeText(const TKeptChange& change);
// Reads the text back; false (and `change` unusable) for anything that is
// not such a text: an unknown key, a missing trace number, a field out of
// range, a comment longer than a recording holds.
bool ParseKeptChange(const std::string& text, TKeptChange& change);

// Keeps the change of one stored recording as "<Recovered>/stored-<trace
// number>.change"; a change of the same recording kept before and not yet
// offered is merged into it (the newer field wins). The file's path, or
// empty when it could not be written.
std::string KeepChange(const TKeptChange& change);

// The kept change files, oldest trace number first.
std::vector<std::string> KeptChangeFiles();
// The change a file holds; false when it cannot be read or is no change.
bool ReadKeptChange(const std::string& path, TKeptChange& change);

} // namespace calyra
