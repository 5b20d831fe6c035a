#pragma once

// What the jaw-tracking and the EMG mastication analyses share when they
// store themselves: the title prompt, the ANALYSIS row read back, the
// CHEWCYCLE rows of their cycles (written and read) and the end of a
// reading transaction.

#include "platform/ibpp/ibpp.h"
#include "views/mastication/analysis/Cycle.h"

#include <string>
#include <vector>

namespace clychwvw {

// Shows the title dialog captioned `caption` while the title is empty;
// false when the user cancelled.
bool AskTitle(const char* caption, std::string& title);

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

} // namespace clychwvw
