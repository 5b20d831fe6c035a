#pragma once

// What the jaw-tracking summaries (EGN and X-Y) share when they store
// themselves in the database: the title prompt, the transaction on the
// recording's database, the analysis row and its narrative blob, and the
// analysis number given as text. Every value travels as a parameter.

#include "platform/ibpp/ibpp.h"

#include <optional>
#include <string>

class TDataDocument;
class TSummaryDocument;

namespace clyegnvw {

// Shows the summary-title dialog (the main program's comment dialog, its
// list from the stored summary titles) while the title is empty and the
// user presses OK. False when the user cancelled; the title holds at most
// 119 characters.
bool PromptForTitle(std::string& title);

// A started transaction on the database the summary's recording is stored
// in. When there is none, or it cannot start, shows "Could not start
// database transaction." under "Database Error" and returns an empty handle.
IBPP::Transaction StartSummaryTransaction(TSummaryDocument& summary);

// The next number of the generator `generator` (ANALYSISNUM_GEN, ...).
int NextGeneratorValue(IBPP::Statement& statement, const char* generator);

// A text blob holding `text` (written in segments; empty text: an empty blob).
IBPP::Blob WriteTextBlob(IBPP::Database database, IBPP::Transaction transaction,
                         const std::string& text);

// Inserts the ANALYSIS row of a summary.
void InsertAnalysisRow(IBPP::Statement& statement, int number, const IBPP::Date& date,
                       const std::string& title, const char* type, const IBPP::Blob& notes,
                       int traceNumber);

// Deletes an analysis in its own use of the transaction (started and
// committed here); the schema's triggers remove the rows hanging on it.
// Database errors are ignored: the analysis then stays.
void DeleteAnalysis(IBPP::Database database, IBPP::Transaction transaction, int number);

// Reads ANALYSISTITLE and NOTES of an analysis into title and narrative;
// false when the row cannot be read.
bool ReadAnalysisRow(IBPP::Database database, IBPP::Transaction transaction, int number,
                     std::string& title, std::string& narrative);

} // namespace clyegnvw
