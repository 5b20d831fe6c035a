#pragma once

// What the jaw-tracking summaries (EGN and X-Y) add to the shared summary
// storage (docview/SummaryStorage.h): the X-Y rows of a recording, removing
// a replaced analysis, and reading an analysis row back. The writers run
// inside the caller's transaction, so a summary is stored whole or not at
// all. Every value travels as a parameter.

#include "platform/ibpp/ibpp.h"

#include <string>

class RawDataFile;
class TSummaryDocument;

namespace clyegnvw {

// Asks for the summary's title (the one it has offered first) and starts
// the transaction that stores it, the summary document's own part written
// first; a null transaction when the user cancels or either step fails.
IBPP::Transaction BeginTitledCommit(TSummaryDocument& summary, bool force);

// Inserts the X-Y rows of a recording under analysis `number`: the
// XYSUMMARY row and, for a resting recording, the XYRESTSUMMARY row.
// Throws IBPP::Exception.
void InsertXYRows(IBPP::Statement& statement, int number, const RawDataFile& recording);

// Deletes an analysis; the schema's triggers remove the rows hanging on it.
// Throws IBPP::Exception.
void DeleteAnalysis(IBPP::Statement& statement, int number);

// Reads ANALYSISTITLE and NOTES of an analysis into title and narrative;
// false when the row cannot be read.
bool ReadAnalysisRow(IBPP::Database database, IBPP::Transaction transaction, int number,
                     std::string& title, std::string& narrative);

} // namespace clyegnvw
