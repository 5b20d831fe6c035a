#pragma once

// The limiting check of a finished recording: which recorded channels sat
// at the edge of the converter's range.

#include <string>
#include <vector>

class RawDataFile;

namespace calyra {

// The labels of the slots whose channel limited (two consecutive samples
// within the margin of 0 or of the maximum value, over the whole file), in
// slot order. Channels 0 and 3, and 1 unless the file is a quick scan, use
// the margin MaximumValue / 10; channels 8 and 11, only in files with
// joint-vibration data, MaximumValue / 128. The rotation channels 2, 12 and
// 13 use MaximumValue / 10 like the translation channels; channels 4 to 7,
// 9 and 10 are not checked.
std::vector<std::string> LimitedChannelLabels(RawDataFile& file);

} // namespace calyra
