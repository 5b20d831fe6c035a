#pragma once

#include "shared/Export.h"

#include <fstream>
#include <memory>

class RawDataFile;
class RawDataFile8;
class OldBinaryHeader;

// An import filter: turns a recording of one of the older programs (a
// header file and a raw data file) into a new 8-bit recording. The main
// program picks the filter by the old file's extension, calls Translate and
// deletes the filter again; a filter keeps no state between calls.
//
// Every failure is reported to the user in one warning box and ends in a
// null result; only a recording that cannot be created fails silently.
class CLY_EXPORT FileFilter {
public:
    FileFilter() = default;
    virtual ~FileFilter();
    FileFilter(const FileFilter&) = delete;
    FileFilter& operator=(const FileFilter&) = delete;

    // Reads the data file `dataFile` as described by the header file
    // `headerFile`. Returns a new recording that the caller owns, or null.
    virtual RawDataFile* Translate(const char* dataFile, const char* headerFile) = 0;

protected:
    // Numbers of the import filters' string table.
    enum StringId : int {
        ErrorLoadingFile = 200, // the title of every box
        ErrorSavingFile = 201,
        ReadError = 202,
        OpenError = 203,
        WriteError = 204,
        DamagedFile = 205,
        UnrecognizedFormat = 206,
    };

    // Shows the filter's warning box: string `id` formatted with `fileName`.
    static void ShowError(int id, const char* fileName);

    // The gain code of an old gain value: 1, 2, 5 and 10 become the codes of
    // 10X, 5X, 2X and 1X; with `extended` so do 20, 40, 100 and 200. Any
    // other value is used as the gain code itself (its low byte).
    static unsigned char GainCode(int value, bool extended);

    // Reads the 564-byte binary header of the older jaw-rotation and
    // sonography programs. Shows the matching message and returns false on
    // failure.
    static bool ReadBinaryHeader(const char* headerFile, OldBinaryHeader& header);

    // Opens the data file for reading and checks that it holds `dataSize`
    // bytes. Shows the matching message and returns false when it does not.
    static bool OpenDataFile(const char* dataFile, unsigned int dataSize, std::ifstream& in);

    // A new, empty 8-bit recording with room for `dataSize` samples; null
    // when the memory is not available.
    static std::unique_ptr<RawDataFile8> CreateRecording(unsigned int dataSize);

    // The first steps of reading a recording of the older programs: opens
    // its data file (OpenDataFile) and makes its empty recording
    // (CreateRecording), described by the header's description text. Null
    // when either step fails.
    static std::unique_ptr<RawDataFile8> StartOldRecording(const char* dataFile, unsigned int dataSize,
                                                           const OldBinaryHeader& header, std::ifstream& in);

    // Appends the data file's first MaxIndex bytes to the recording in file
    // order and sets its sample total and count. Shows the damaged-file
    // message and returns false when the data cannot be read.
    static bool ReadSamples(RawDataFile8& recording, std::ifstream& in, const char* dataFile);

    // The trace type letter of a data file path: the character two places
    // before the first '.', upper-cased; 'A' when there is no such character.
    static short TraceTypeFromPath(const char* path);

    // Sets the trace type from the data file name and computes the
    // statistics; hands the recording to the caller.
    static RawDataFile* Finish(std::unique_ptr<RawDataFile8> recording, const char* dataFile);
};
