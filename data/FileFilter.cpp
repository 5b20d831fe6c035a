/*
 * Supplies the steps that the import filters share, from reading a header and checking the data
 * file to filling and finishing the new recording. A filter has to add its channels between
 * creating the recording and ReadSamples, because the channel count turns the number of stored
 * bytes into a number of frames. The recording travels in a unique_ptr, so an early return deletes
 * it; Finish ends that ownership and gives the caller a plain pointer.
 */
#include "data/FileFilter.h"

#include "data/OldBinaryHeader.h"
#include "data/RawDataFile.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace {

// The import filters' string table.
struct FilterString {
    int id;
    const char* text;
};

constexpr FilterString FilterStrings[] = {
    {200, "Error loading file."},
    {201, "Error saving file."},
    {202, "An error occurred while attempting to read the file %s."},
    {203, "Could not open the file %s."},
    {204, "An error occurred while writing to file %s."},
    {205, "The file %s is damaged; use a backup copy."},
    {206, "The file %s has an unrecognized format."},
};

const char* LoadFilterString(int id) {
    for (const FilterString& entry : FilterStrings) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    // An empty text instead of null keeps the format string in ShowError valid for an unknown id.
    return "";
}

// The formatted text of a box is cut at this many characters.
constexpr std::size_t MaxMessageLength = 263;

// The data file is read in blocks of this size.
constexpr std::size_t ReadBlockSize = 512;

} // namespace

FileFilter::~FileFilter() = default;

void FileFilter::ShowError(int id, const char* fileName) {
    char text[MaxMessageLength + 1];
    // The table entry itself is the format string. Entries without %s ignore the file name, and a
    // null name is replaced because %s needs a real string.
    std::snprintf(text, sizeof text, LoadFilterString(id), fileName != nullptr ? fileName : "");
    MessageBox(GetFocus(), text, LoadFilterString(ErrorLoadingFile), MB_OK | MB_ICONWARNING);
}

unsigned char FileFilter::GainCode(int value, bool extended) {
    switch (value) {
    case 1:
        return 48;
    case 2:
        return 32;
    case 5:
        return 16;
    case 10:
        return 0;
    default:
        break;
    }
    // These values are the basic ones times 20 and share their codes: 20 gives 48 like 1, and 200
    // gives 0 like 10.
    if (extended) {
        switch (value) {
        case 20:
            return 48;
        case 40:
            return 32;
        case 100:
            return 16;
        case 200:
            return 0;
        default:
            break;
        }
    }
    // Without `extended`, 20 stays 20; a value of 300 is cut to 44.
    return static_cast<unsigned char>(value);
}

bool FileFilter::ReadBinaryHeader(const char* headerFile, OldBinaryHeader& header) {
    std::ifstream in(headerFile, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        ShowError(OpenError, headerFile);
        return false;
    }
    in.read(reinterpret_cast<char*>(header.Bytes()), OldBinaryHeader::Size);
    // A file shorter than the header also fails here, since an incomplete read sets the stream's
    // fail bit.
    if (!in) {
        ShowError(ReadError, headerFile);
        return false;
    }
    return true;
}

bool FileFilter::OpenDataFile(const char* dataFile, unsigned int dataSize, std::ifstream& in) {
    in.open(dataFile, std::ios::in | std::ios::binary);
    std::error_code error;
    // With an error_code argument, file_size reports a failure through `error` instead of
    // throwing.
    const std::uintmax_t fileSize = in.is_open() ? std::filesystem::file_size(dataFile, error) : 0;
    if (!in.is_open() || error) {
        // Not there, not readable, or not a plain file (a folder, a device).
        ShowError(OpenError, dataFile);
        return false;
    }
    // A larger file passes: ReadSamples stops at the recording's MaxIndex and leaves trailing
    // bytes unread.
    if (fileSize < dataSize) {
        // The header promises more samples than the file holds: the
        // recording would claim frames that were never recorded.
        ShowError(DamagedFile, dataFile);
        return false;
    }
    return true;
}

std::unique_ptr<RawDataFile8> FileFilter::CreateRecording(unsigned int dataSize) {
    std::unique_ptr<RawDataFile8> recording;
    try {
        recording = std::make_unique<RawDataFile8>(dataSize);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Creation can fail in two ways, by a thrown bad_alloc or by a recording that exists but
    // reports a bad status; both end in null.
    if (recording->FileStatus() != RawDataFile::StatusGood) {
        return nullptr;
    }
    return recording;
}

std::unique_ptr<RawDataFile8> FileFilter::StartOldRecording(const char* dataFile, unsigned int dataSize,
                                                            const OldBinaryHeader& header, std::ifstream& in) {
    // The file is checked before memory is taken for the samples. The caller owns the stream,
    // which stays open at its first byte for ReadSamples.
    if (!OpenDataFile(dataFile, dataSize, in)) {
        return nullptr;
    }
    std::unique_ptr<RawDataFile8> recording = CreateRecording(dataSize);
    if (recording) {
        recording->Description(header.Text(OldBinaryHeader::DescriptionText).c_str());
    }
    return recording;
}

bool FileFilter::ReadSamples(RawDataFile8& recording, std::ifstream& in, const char* dataFile) {
    char block[ReadBlockSize];
    std::size_t remaining = recording.MaxIndex();
    // A MaxIndex of 1300 is read as blocks of 512, 512 and 276 bytes. A short read sets the fail
    // bit and ends the loop with `remaining` above 0, which marks the recording invalid.
    while (remaining > 0 && in.good()) {
        const std::size_t wanted = remaining < ReadBlockSize ? remaining : ReadBlockSize;
        in.read(block, static_cast<std::streamsize>(wanted));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            // Where char is signed, a sample of 200 would otherwise arrive as -56.
            recording.write(static_cast<unsigned char>(block[i]));
        }
        remaining -= got;
    }
    // The size was checked when the file was opened; a file that shrank or
    // failed meanwhile is reported as damaged.
    recording.FileStatus(remaining == 0 && !in.bad() ? RawDataFile::StatusGood
                                                    : RawDataFile::StatusInvalid);
    const unsigned int channels = recording.NumberOfChannels();
    // The division drops an incomplete last frame: 1300 bytes in 8 channels make 162 frames, with
    // 4 bytes left over. Without channels the total is 0 rather than a division by zero.
    recording.SampleTotal(channels != 0 ? recording.MaxIndex() / channels : 0);
    recording.SampleCount(recording.SampleTotal());
    if (recording.FileStatus() != RawDataFile::StatusGood) {
        ShowError(DamagedFile, dataFile);
        return false;
    }
    return true;
}

short FileFilter::TraceTypeFromPath(const char* path) {
    const char* dot = std::strchr(path, '.');
    // Two characters must stand before the dot: "B1.DAT" gives 'B', while "1.DAT" gives 'A'.
    if (dot == nullptr || dot - path < 2) {
        return 'A';
    }
    // toupper is defined only for EOF and unsigned char values, hence the inner cast.
    return static_cast<short>(std::toupper(static_cast<unsigned char>(dot[-2])));
}

RawDataFile* FileFilter::Finish(std::unique_ptr<RawDataFile8> recording, const char* dataFile) {
    recording->TraceType(TraceTypeFromPath(dataFile));
    // The statistics cover SampleCount frames, so ReadSamples must have set that count first.
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording.release();
}
