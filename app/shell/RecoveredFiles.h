#pragma once

// Recordings kept when the session ended before they were stored: each is
// written as a recording file into the "Recovered" folder of the user's
// data folder, named by the date and time it was kept, and listed for the
// next start, which tells the user where it is.

#include <string>
#include <vector>

class RawDataFile;

namespace calyra {

// <user data folder>/Recovered
std::string RecoveredFolder();

// Writes `recording` as a new file "yyyy-mm-dd hh-mm-ss.TRC" (with " (n)"
// before the extension when that name is taken) and lists it for the next
// start. The file's path, or empty when it could not be written.
std::string KeepRecording(RawDataFile& recording);

// The files kept and not yet reported; the list is emptied.
std::vector<std::string> TakeUnreportedRecoveries();

} // namespace calyra
