/*
 * Constructs channel descriptions that hold their own shortened copy of the label.
 */
#include "data/ChannelRecord.h"

#include <cstring>

ChannelRecord::ChannelRecord() = default;

ChannelRecord::ChannelRecord(int number, int gain, int magnification, const char* label)
    : number_(number), gain_(gain), magnification_(magnification) {
    if (label != nullptr) {
        std::strncpy(label_, label, LabelLength);
    }
    // strncpy writes no terminator after a label of nine or more characters.
    label_[LabelLength] = '\0';
}
