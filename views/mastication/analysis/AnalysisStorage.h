#pragma once

// What the jaw-tracking and the EMG mastication analyses share when they
// store themselves: the title prompt and the start of the writing
// transaction, the replaced analysis deleted, the stored state after the
// commit, the ANALYSIS row read back, the CHEWCYCLE rows of their cycles
// (written and read) and the reading transaction.

#include "platform/ibpp/ibpp.h"
#include "views/mastication/analysis/Cycle.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TSummaryDocument;

namespace clychwvw {

// Shows the title dialog captioned `caption` while the title is empty;
// false when the user cancelled.
bool AskTitle(const char* caption, std::string& title);

// Asks for the title of `doc` while it has none (AskTitle), gives it to
// the document and starts the transaction that stores it; the document
// counts as stored only once its rows are committed. A null transaction
// when the user cancelled or the transaction could not start.
IBPP::Transaction StartAnalysisWrite(TSummaryDocument& doc, const char* caption, bool force);

// Deletes the ANALYSIS row `number`; the delete triggers take the
// analysis's other rows along. Throws IBPP::Exception.
void DeleteAnalysis(IBPP::Statement& st, int number);

// After the commit: `doc` is clean, saved, and stored as analysis `number`.
void MarkStored(TSummaryDocument& doc, int number);

// The title and the narrative of the ANALYSIS row `number` of trace `trace`
// when it is an analysis of `type`; false when there is no such row.
// Throws IBPP::Exception.
bool ReadAnalysisRow(IBPP::Database database, IBPP::Transaction transaction, int number, int trace,
                     const char* type, std::string& title, std::string& narrative);

// One CHEWCYCLE row per cycle, accepted or not, under the analysis
// `number`. The cycle's end is not stored (it is found again on opening);
// CYCLEEND holds the start of its occlusion. Throws IBPP::Exception.
void InsertCycleRows(IBPP::Statement& st, int number, const std::vector<TCycle>& cycles);

// The CHEWCYCLE rows of the analysis `number` in cycle order, without rows
// that cannot be a cycle (negative frames, no cycle number). A cycle stored
// as accepted comes back without its Rejected mark, so that it stays
// accepted when the rejections are applied again. Throws IBPP::Exception.
std::vector<TCycle> ReadCycleRows(IBPP::Database database, IBPP::Transaction transaction,
                                  int number);

// Ends a transaction that only read; a failing commit is rolled back.
void EndReading(IBPP::Transaction& transaction);

// Which stored analysis to read: its number, the trace it was made on
// and its ANALYSISTYPE.
struct TStoredAnalysisKey {
    int Number;
    int Trace;
    const char* Type;
};

// Reads the stored analysis `key` in `transaction`: its ANALYSIS row
// (ReadAnalysisRow), then its own rows with `readRows`, and ends the
// transaction; `doc` then takes the stored title and number, and the
// stored narrative is returned. Nothing when there is no such analysis, or
// when a read throws IBPP::Exception: that read is rolled back and shows
// `failure` under "Database Error".
std::optional<std::string> ReadStoredAnalysis(TSummaryDocument& doc, IBPP::Database database,
                                              IBPP::Transaction& transaction,
                                              const TStoredAnalysisKey& key, const char* failure,
                                              const std::function<void()>& readRows);

} // namespace clychwvw
