/*
 * Names the recorded channels that limited. LimitedChannelLabels walks the file's slots, turns
 * each into its channel number and asks LimitingMargin how near the ends of the range counts; the
 * file itself then searches its samples.
 */
#include "app/acquisition/RecordingChecks.h"

#include "data/RawDataFile.h"

namespace calyra {

namespace {

constexpr int kLimitingRun = 2;

// The margin of channel `number` in `file`, 0 when it is not checked.
unsigned short LimitingMargin(const RawDataFile& file, int number) {
    // The divisions below drop the fraction: a maximum of 4095 gives a margin of 409 for a tenth
    // and 31 for a 128th.
    const unsigned short maximum = file.MaximumValue();
    switch (number) {
    case 0:
    case 3:
    case 2:
    case 12:
    case 13: return static_cast<unsigned short>(maximum / 10);
    case 1: return file.QuickScan() ? 0 : static_cast<unsigned short>(maximum / 10);
    case 8:
    case 11: return file.VibrationData() ? static_cast<unsigned short>(maximum / 128) : 0;
    default: return 0;
    }
}

} // namespace

std::vector<std::string> LimitedChannelLabels(RawDataFile& file) {
    std::vector<std::string> labels;
    for (int slot = 0; slot < file.NumberOfChannels(); ++slot) {
        const int number = file.GetChannelNumber(slot);
        const unsigned short margin = LimitingMargin(file, number);
        if (margin != 0 && file.CheckForLimiting(number, margin, kLimitingRun, 0, 0)) {
            labels.emplace_back(file.ChannelLabel(slot));
        }
    }
    return labels;
}

} // namespace calyra
