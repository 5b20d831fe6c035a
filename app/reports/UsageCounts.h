#pragma once

// Recordings of the database counted by kind: the totals of the database
// report and the monthly lines of the usage report classify each
// recording the same way.

#include "platform/ibpp/ibpp.h"

#include <string>

class FirebirdDatabase;

// Recordings counted by kind, with the database's patients, summaries and
// images. Zeroed before it is filled.
struct UsageCounts {
    int egn = 0;
    int emg = 0;
    int jvaJT = 0;
    int jvaQuick = 0;
    int mastication = 0;
    int matScan = 0;
    int tScan = 0;
    int recordings = 0;
    int patients = 0;
    int summaries = 0;
    int images = 0;
};

// Counts one recording: in `recordings`, and in the first kind that
// applies (mastication, JVA "JT", JVA "QS", EGN, T-Scan, MatScan, EMG).
void CountRecordingKind(UsageCounts& counts, const std::string& dataEgn, const std::string& dataEmg,
                        const std::string& dataJva, const std::string& dataMast, int matScan,
                        int tScan);

// Counts every row left in an executed statement whose columns are
// DATAEGN, DATAEMG, DATAJVA, DATAMAST, DATAMATSCAN and DATATSCAN.
void CountFetchedKinds(IBPP::Statement& st, UsageCounts& counts);

// The kinds with a count above 0, in report order, each as "\t<kind>: <n>  ".
std::string RecordingKindsText(const UsageCounts& counts);

// One calendar day.
struct TCalendarDay {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

// Counts the recordings made between `first` and `last` (both included) by
// kind, and the patients they belong to, into `counts` (zeroed first), in
// a transaction of its own that is always ended. True; database errors
// leave as IBPP::Exception.
bool CountRecordings(FirebirdDatabase& database, const TCalendarDay& first, const TCalendarDay& last,
                     UsageCounts& counts);
