#pragma once

#include "data/FileFilter.h"

// Import of the older sonography (joint vibration) recordings: a 564-byte
// binary header file and a raw 8-bit data file of five channels.
class CLY_EXPORT QuelmarFilter : public FileFilter {
public:
    RawDataFile* Translate(const char* dataFile, const char* headerFile) override;
};
