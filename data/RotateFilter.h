#pragma once

#include "data/FileFilter.h"

// Import of the older jaw-rotation recordings: a 564-byte binary header
// file and a raw 8-bit data file of five (or, with joint vibrations, seven)
// channels at 200 Hz.
class CLY_EXPORT RotateFilter : public FileFilter {
public:
    RawDataFile* Translate(const char* dataFile, const char* headerFile) override;
};
