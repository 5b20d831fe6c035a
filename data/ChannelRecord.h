#pragma once

#include "shared/Export.h"

// Description of one recorded channel: channel number, gain code,
// display magnification and label. Presets and the default channel tables
// are built from it; InitializeSampling takes an array of them.
class CLY_EXPORT ChannelRecord {
public:
    static constexpr int LabelLength = 9;

    ChannelRecord();
    ChannelRecord(int number, int gain, int magnification, const char* label);

    int ChannelNumber() const { return number_; }
    void ChannelNumber(short number) { number_ = number; }
    int ChannelGain() const { return gain_; }
    void ChannelGain(short gain) { gain_ = gain; }
    int ChannelMagnification() const { return magnification_; }
    const char* ChannelLabel() const { return label_; }

private:
    int number_ = 0;
    int gain_ = 0;
    int magnification_ = 1;
    char label_[LabelLength + 1] = {};
};
