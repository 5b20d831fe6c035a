#pragma once

// The values of a trace row that are derived from the recording: the data
// category codes that the lists filter on, and the recording date.

#include <array>
#include <optional>
#include <string>
#include <string_view>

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

// The channel numbers 0 to 13 of a recording: for each, whether a slot in
// use records it, and the gain code and display magnification of the first
// such slot.
struct ChannelGain {
    bool recorded = false;
    int gainCode = 0;
    int magnification = 1;
};
using ChannelGainTable = std::array<ChannelGain, 14>;

// Low gain: no recorded channel is amplified much. 8-bit recordings tell by
// the gain code (5X and 10X are high), wider ones by the display
// magnification. The vibration channels 8 and 11 of a vibration recording
// do not count.
bool IsLowGain(const ChannelGainTable& channels, bool eightBit, bool vibration);

// The category codes of a recording with the data-present bits `flags`
// (ChannelsPresent), the trace type and the outcome of the gain test.
TraceCategory CategoryCodes(unsigned short flags, short traceType, bool lowGain);

struct RecordDate {
    int year = 1900;
    int month = 1;
    int day = 1;
};

// Reads the recording's date text (month/day/year). A text without '/'
// gives 1 January 1900; a text with one '/' names month and year (day 1).
RecordDate ReadRecordDate(const char* text);
// The same rule over the whole of `text`: the number after the last '/' is
// the year, the one after the '/' before it the day, the leading one the
// month.
RecordDate ReadDateText(std::string_view text);

// Whether the date names a day of the calendar the database stores (years
// 1 to 9999).
bool IsCalendarDate(const RecordDate& date);
// `date` when it is a calendar date, otherwise 1 January 1900, the date of
// a recording whose text names none.
RecordDate CalendarDateOr1900(const RecordDate& date);

} // namespace clyrdb
