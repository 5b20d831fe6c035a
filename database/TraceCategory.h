#pragma once

// The values of a trace row that are derived from the recording: the data
// category codes that the lists filter on, and the recording date.

#include <optional>
#include <string>

class RawDataFile;

namespace clyrdb {

struct TraceCategory {
    std::optional<std::string> egn;  // DATAEGN: "F", "R" or none
    std::optional<std::string> emg;  // DATAEMG: "F", "R" or none
    std::optional<std::string> jva;  // DATAJVA: "JT", "QS" or none
    std::optional<std::string> mast; // DATAMAST: "CH", "SP" or none
    short matScan = 0;               // DATAMATSCAN
    short tScan = 0;                 // DATATSCAN
};

TraceCategory CategoriseTrace(RawDataFile& trace);

struct RecordDate {
    int year = 1900;
    int month = 1;
    int day = 1;
};

// Reads the recording's date text (month/day/year). A text without '/'
// gives 1 January 1900; a text with one '/' names month and year (day 1).
RecordDate ReadRecordDate(const char* text);

} // namespace clyrdb
