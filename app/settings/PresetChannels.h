#pragma once

// The channel numbers of the presets and the default channel table the
// preset editor builds a preset's channel list from.
//
// Numbers: 0, 1, 3 jaw-tracker translations (A/P, vertical, lateral);
// 2, 12, 13 rotations (horizontal, frontal, sagittal); 4 to 11 the muscle
// channels 1 to 8, of which 8 and 11 carry joint vibrations when a preset
// asks for them; 255 an empty slot.

#include "data/ChannelRecord.h"

#include <array>

namespace calyra {

// Gain codes of the magnifications 1X, 2X, 5X and 10X.
constexpr int kGain1X = 0;
constexpr int kGain2X = 16;
constexpr int kGain5X = 32;
constexpr int kGain10X = 48;

// The default channel table, in its four sets. The muscle set is taken in
// pairs: rows 0 and 1 are muscles A (channels 4, 7), 2 and 3 muscles B
// (5, 6), 4 and 5 muscles C (8, 11), 6 and 7 muscles D (9, 10). The middle
// joint-vibration row goes only to presets with a metronome and no
// translations.
struct TDefaultChannelTable {
    std::array<ChannelRecord, 8> Muscles;
    std::array<ChannelRecord, 3> Vibrations;
    std::array<ChannelRecord, 3> Translations;
    std::array<ChannelRecord, 3> Rotations;
};

const TDefaultChannelTable& DefaultChannelTable();

} // namespace calyra
