#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz input fed through every import filter. The input is split into a
// header file and a data file, both written into a private scratch folder:
//
//   bytes 0-1   header file length H (little-endian; cut to what is there)
//   bytes 2-5   data file length D (little-endian; at most MaxDataFileSize)
//   then        H bytes of header file
//   then        the data pattern: the rest of the input, repeated to make
//               D bytes (zeros when the rest is empty)
//
// The repetition lets a small input describe the full-size data files that
// the binary formats need. Every filter's Translate runs on the two files
// with its message boxes recorded; the entry aborts when a filter breaks its
// contract (a result together with a message, a failure without exactly one
// message, a result whose counts disagree with its buffer). A returned
// recording is read back through a RawDataReader.
//
// Returns 0, as libFuzzer expects.
int ImportFuzzEntry(const std::uint8_t* data, std::size_t size);

// Largest data file the entry writes.
constexpr std::uint32_t MaxDataFileSize = 64 * 1024;
