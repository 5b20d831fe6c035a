#pragma once

// The header of a recording file found in a patient folder of the old
// flat-file patient database, read straight from the file's first bytes:
// whether the file is a recording at all, and the values of its trace row.
// Nothing here touches a file or the database.

#include "database/TraceCategory.h"
#include "shared/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace clyrdb {

struct OldRecordingHeader {
    // The high byte of the version word is the format mark 0x7F.
    bool isRecording = false;
    TraceCategory category;
    // Always a calendar date: 1 January 1900 when the date text names none.
    RecordDate date;
    std::string description;
};

// How many bytes of a file make its header, from the header length in its
// first word: all of them, but no more than the 2740 bytes of the header
// this system knows.
CLY_EXPORT std::size_t OldHeaderBytes(std::uint16_t headerLength);

// Reads the header from the file's first `size` bytes (at most the count
// OldHeaderBytes gives; more are ignored). Fields beyond what the bytes
// cover read as zero; fewer than 4 bytes hold no version word and are no
// recording.
CLY_EXPORT OldRecordingHeader ReadOldRecordingHeader(const unsigned char* bytes, std::size_t size);

} // namespace clyrdb
