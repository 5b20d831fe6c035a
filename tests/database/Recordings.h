#pragma once

// Recordings for the trace tests: made in memory with deterministic
// samples, gzip helpers, and comparison through the recording file image.

#include "data/RawDataFile.h"

#include <memory>
#include <string>
#include <vector>

namespace dbtest {

struct RecordingPlan {
    int width = 12;                        // 8, 12 or 16 bits
    std::vector<int> channels{4, 5, 6, 7}; // channel numbers, one slot each
    unsigned frames = 500;
    int gain = 0;                    // gain code of every slot
    int magnification = 1;           // display magnification of every slot
    unsigned short present = 0x0001; // data-present bits
    short traceType = 0;
    const char* description = "Clench test";
    const char* date = "03/07/2011";
    unsigned seed = 1;
};

std::unique_ptr<RawDataFile> MakeRecording(const RecordingPlan& plan);

// The recording file image a recording saves (empty when it saves nothing).
std::string SavedImage(RawDataFile& recording);
// The image of a recording after one read: what every reopened copy saves.
std::string ImageAfterRead(RawDataFile& recording);

// gzip (RFC 1952) of `bytes`, as zlib's gzip writer at level 6 makes it.
std::string Gzip(const std::string& bytes);
// The content of gzip data (at most 1 MiB); "<not gzip>" when it is not
// complete gzip data.
std::string Gunzip(const std::string& data);

} // namespace dbtest
