#pragma once

#include "data/FileFilter.h"

// Import of the older recordings made of a text header file and a raw
// 8-bit data file: up to four jaw-tracking columns and two groups of four
// EMG channels.
class CLY_EXPORT CalyraFilter : public FileFilter {
public:
    RawDataFile* Translate(const char* dataFile, const char* headerFile) override;
};
