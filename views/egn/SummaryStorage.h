#pragma once

// What the jaw-tracking summaries (EGN and X-Y) add to the shared summary
// storage (docview/SummaryStorage.h): removing a replaced analysis in a
// transaction of its own, and reading an analysis row back. Every value
// travels as a parameter.

#include "platform/ibpp/ibpp.h"

#include <string>

namespace clyegnvw {

// Deletes an analysis in its own use of the transaction (started and
// committed here); the schema's triggers remove the rows hanging on it.
// Database errors are ignored: the analysis then stays.
void DeleteAnalysis(IBPP::Database database, IBPP::Transaction transaction, int number);

// Reads ANALYSISTITLE and NOTES of an analysis into title and narrative;
// false when the row cannot be read.
bool ReadAnalysisRow(IBPP::Database database, IBPP::Transaction transaction, int number,
                     std::string& title, std::string& narrative);

} // namespace clyegnvw
