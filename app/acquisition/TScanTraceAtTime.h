#pragma once

// Recordings named by the partner program's time: which recording covers
// a time, and the name a stored trace opens under.

#include <cstdint>
#include <string>

class RawDataFile;

namespace calyra {

// The document name of a stored trace: its id as a bare file name (no
// folder, no control characters) with ".TRC" appended when it holds none.
std::string TraceDocumentName(const std::string& traceId);

// A recording's start time (100-ns units since 1601, UTC), 0 without one.
std::uint64_t RecordingStartTime(const RawDataFile& recording);
// Whether the recording covers `time`: from 2 s before its start to the
// end of its length.
bool RecordingCoversTime(const RawDataFile& recording, std::uint64_t time);

// The query of a patient's stored traces (TRACENUM, TRACEID, TRACEDATA; the
// patient number its one parameter), for a link kind (1 or 2) only those
// holding that partner's data.
std::string PartnerTracesQuery(int linkKind);

} // namespace calyra
