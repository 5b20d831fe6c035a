#pragma once

// What every summary document shares when it stores itself in the
// database: the title prompt, the transaction on the recording's database,
// the generator number, the narrative as a text blob and the analysis row.
// Every value travels as a parameter.

#include "platform/ibpp/ibpp.h"
#include "shared/Export.h"

#include <string>

class FirebirdDatabase;
class TSummaryDocument;

namespace clydocvw {

// The longest summary title stored.
constexpr std::size_t SummaryTitleLimit = 119;

// Shows the summary-title dialog (the main program's comment dialog, its
// list from the stored summary titles) while the title is empty and the
// user presses OK. False when the user cancelled; the title holds at most
// SummaryTitleLimit characters.
CLY_EXPORT bool PromptForTitle(std::string& title);

// The database the summary's recording is stored in, or null.
CLY_EXPORT FirebirdDatabase* SummaryDatabase(TSummaryDocument& summary);

// A started transaction on the database the summary's recording is stored
// in. When there is none, or it cannot start, shows "Could not start
// database transaction." under "Database Error" and returns an empty handle.
CLY_EXPORT IBPP::Transaction StartSummaryTransaction(TSummaryDocument& summary);

// Starts the transaction that stores `summary` and lets the summary
// document write its own part (TSummaryDocument::Commit) first; a null
// transaction, nothing left open, when either fails. With
// `savedOnlyOnCommit` the document's saved state stays as it was: it counts
// as stored only once the caller's rows are committed.
CLY_EXPORT IBPP::Transaction StartSummaryWrite(TSummaryDocument& summary, bool force,
                                               bool savedOnlyOnCommit = false);

// The end of reading a stored summary back: its narrative set, the summary
// saved and clean.
CLY_EXPORT void FinishOpening(TSummaryDocument& summary, std::string narrative);

// Rolls a started transaction back; errors of the rollback are ignored.
CLY_EXPORT void RollBack(IBPP::Transaction& transaction);

// The next number of the generator `generator` (ANALYSISNUM_GEN, ...).
CLY_EXPORT int NextGeneratorValue(IBPP::Statement& statement, const char* generator);

// A text blob holding `text` (written in segments; empty text: an empty blob).
CLY_EXPORT IBPP::Blob WriteTextBlob(IBPP::Database database, IBPP::Transaction transaction,
                                    const std::string& text);

// Inserts the ANALYSIS row of a summary.
CLY_EXPORT void InsertAnalysisRow(IBPP::Statement& statement, int number, const IBPP::Date& date,
                                  const std::string& title, const char* type,
                                  const IBPP::Blob& notes, int traceNumber);

} // namespace clydocvw
