/*
 * Turns one fuzz input into a header file and a data file, then has three import filters each
 * translate the same pair. The input starts with two little-endian sizes, followed by the header's
 * bytes and a pattern that is repeated to fill the data file. A filter must either give no
 * recording and exactly one error box, or give a good recording with no box. Such a recording is
 * then read to its end, and any broken expectation aborts the process.
 */
#include "tests/fuzz/import/ImportFuzzEntry.h"

#include "data/CalyraFilter.h"
#include "data/QuelmarFilter.h"
#include "data/RawDataFile.h"
#include "data/RawDataReader.h"
#include "data/RotateFilter.h"
#include "platform/win/MessageBox.h"
#include "tests/fuzz/import/ScratchFolder.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr std::size_t LayoutBytes = 6;
// Sizes the per-channel arrays in ReadBack, so Check must hold the channel count to it before
// calling ReadBack.
constexpr unsigned int MaxSlots = 16;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The folder is made on the first call and shared by all later inputs in the process.
const ScratchFolder& Folder() {
    static const ScratchFolder folder("impfuzz-");
    Require(!folder.Path().empty());
    return folder;
}

// Walks the whole recording with a read cursor and reads every sample.
void ReadBack(RawDataFile& recording) {
    const unsigned int channels = recording.NumberOfChannels();
    RawDataReader reader(&recording);
    unsigned short values[MaxSlots];
    if (recording.SampleCount() == 0) {
        // A data file smaller than one frame: there is nothing to read.
        Require(reader.read(static_cast<int>(channels), values) == 0);
        return;
    }
    // Every frame start lies in the buffer, so the cursor comes back to the
    // write position within MaxIndex frames.
    for (unsigned int frame = 0; frame <= recording.MaxIndex() && !reader.empty(); ++frame) {
        reader.read(static_cast<int>(channels), values);
    }
    Require(reader.empty());
    unsigned short minima[MaxSlots];
    unsigned short maxima[MaxSlots];
    reader.GetMinMax(minima, maxima);
    for (unsigned int slot = 0; slot < channels; ++slot) {
        Require(minima[slot] <= maxima[slot]);
        Require(maxima[slot] <= recording.MaximumValue());
    }
}

void Check(FileFilter& filter, const std::string& dataFile, const std::string& headerFile) {
    // Stands before Translate so that the boxes raised during the import are counted.
    win::MessageBoxRecorder boxes;
    std::unique_ptr<RawDataFile> recording(filter.Translate(dataFile.c_str(), headerFile.c_str()));
    if (!recording) {
        Require(boxes.Count() == 1);
        Require(boxes.Boxes().front().caption == "Error loading file.");
        return;
    }
    Require(boxes.Count() == 0);
    Require(recording->FileStatus() == RawDataFile::StatusGood);
    const unsigned int channels = recording->NumberOfChannels();
    Require(channels >= 1 && channels <= MaxSlots);
    // The division drops a partial frame: a MaxIndex of 10 with 4 channels gives 2 samples.
    Require(recording->SampleTotal() == recording->MaxIndex() / channels);
    Require(recording->SampleCount() == recording->SampleTotal());
    ReadBack(*recording);
}

} // namespace

int ImportFuzzEntry(const std::uint8_t* data, std::size_t size) {
    if (size < LayoutBytes) {
        return 0;
    }
    // A size larger than the input is cut to what is left: 20 bytes stating a header of 16 give
    // 14, and the pattern is then empty.
    const std::size_t headerSize = std::min<std::size_t>(data[0] | (data[1] << 8), size - LayoutBytes);
    // The bytes are widened before the shift, since a high byte shifted by 24 could overflow an
    // int. The cap bounds the allocation below.
    const std::uint32_t dataSize = std::min<std::uint32_t>(
        static_cast<std::uint32_t>(data[2]) | (static_cast<std::uint32_t>(data[3]) << 8) |
            (static_cast<std::uint32_t>(data[4]) << 16) | (static_cast<std::uint32_t>(data[5]) << 24),
        MaxDataFileSize);
    const std::uint8_t* header = data + LayoutBytes;
    const std::uint8_t* pattern = header + headerSize;
    const std::size_t patternSize = size - LayoutBytes - headerSize;

    std::string dataBytes(dataSize, '\0');
    // An empty pattern leaves the data all zeros and would make the remainder below divide by
    // zero.
    if (patternSize > 0) {
        for (std::uint32_t i = 0; i < dataSize; ++i) {
            dataBytes[i] = static_cast<char>(pattern[i % patternSize]);
        }
    }
    const ScratchFolder& folder = Folder();
    const std::string headerFile = folder.Write("header.hdr", header, headerSize);
    // The trace type comes from the two characters before the first '.'.
    const std::string dataFile = folder.Write("trace.dat", dataBytes);
    Require(!headerFile.empty() && !dataFile.empty());

    CalyraFilter calyra;
    Check(calyra, dataFile, headerFile);
    RotateFilter rotate;
    Check(rotate, dataFile, headerFile);
    QuelmarFilter quelmar;
    Check(quelmar, dataFile, headerFile);
    return 0;
}
