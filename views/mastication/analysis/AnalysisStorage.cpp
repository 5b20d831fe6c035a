/*
 * Stores and loads mastication analyses and their chewing cycles through IBPP, and asks for a
 * missing title. For saving, StartAnalysisWrite supplies the transaction, while DeleteAnalysis and
 * InsertCycleRows only execute on the statement they are given and leave the commit to the caller.
 * For loading, ReadStoredAnalysis reads the analysis row, lets a callback read the rest in the
 * same transaction, and then ends that transaction.
 */
#include "views/mastication/analysis/AnalysisStorage.h"

#include "database/FirebirdDatabase.h"
#include "docview/SummaryDocument.h"
#include "docview/SummaryStorage.h"
#include "platform/owl/Application.h"
#include "platform/owl/Frame.h"
#include "platform/owl/InputDialog.h"
#include "platform/win/MessageBox.h"

#include <cstdint>
#include <cstring>

namespace clychwvw {
namespace {

// The longest title the title dialog takes.
constexpr int kTitleLength = 80;

} // namespace

// A title that is already set returns at once without a dialog. Confirming an empty entry asks
// again; cancelling returns false and leaves the title empty.
bool AskTitle(const char* caption, std::string& title) {
    while (title.empty()) {
        char buffer[kTitleLength + 1] = {};
        OWL::TApplication* app = OWL::TApplication::Current();
        OWL::TWindow* owner = app ? app->GetMainWindow() : nullptr;
        OWL::TInputDialog dialog(owner, caption, "Enter a title for this summary", buffer,
                                 sizeof buffer);
        if (dialog.Execute() != IDOK) {
            return false;
        }
        // strnlen keeps the read inside the buffer even if no terminator was written.
        title = std::string(buffer, strnlen(buffer, sizeof buffer));
    }
    return true;
}

// Cancelling the title returns an empty transaction and leaves the document untouched, so callers
// must test the result before using it. The title is set before the write starts and stays on the
// document whatever comes of the write.
IBPP::Transaction StartAnalysisWrite(TSummaryDocument& doc, const char* caption, bool force) {
    std::string title = doc.GetTitle();
    if (!AskTitle(caption, title)) {
        return IBPP::Transaction();
    }
    doc.SetTitle(title.c_str());
    return clydocvw::StartSummaryWrite(doc, force, true);
}

void DeleteAnalysis(IBPP::Statement& st, int number) {
    st->Prepare("delete from ANALYSIS where ANALYSISNUM = ?");
    st->Set(1, static_cast<int32_t>(number));
    st->Execute();
}

// Belongs after a successful commit: called earlier, it would leave a failed save looking stored.
void MarkStored(TSummaryDocument& doc, int number) {
    doc.SetDirty(false);
    doc.SetSaved(true);
    doc.SetAnalysisNumber(number);
}

void InsertCycleRows(IBPP::Statement& st, int number, const std::vector<TCycle>& cycles) {
    st->Prepare("insert into CHEWCYCLE (CYCLENUM, CYCLEEND, CYCLEINDEX, CYCLEREJECTED, CYCLESTART, "
                "CYCLETURN, CYCLEVALID, CHEWSUMMARYNUM) values (?, ?, ?, ?, ?, ?, ?, ?)");
    // The statement is prepared once and run again for each cycle, with parameters numbered in the
    // order of the column list. CYCLEEND takes the start of occlusion, not End(), and
    // ReadCycleRows reverses exactly that. Cycle numbers must stay within 1 to 32767: 32768 would
    // be stored as a negative index, and the reader drops such rows.
    for (const TCycle& cycle : cycles) {
        st->Set(1, static_cast<int32_t>(0));
        st->Set(2, static_cast<int32_t>(cycle.OcclusionStart()));
        st->Set(3, static_cast<int16_t>(cycle.Number()));
        st->Set(4, static_cast<int16_t>(cycle.Rejected()));
        st->Set(5, static_cast<int32_t>(cycle.Start()));
        st->Set(6, static_cast<int32_t>(cycle.TurningPoint()));
        st->Set(7, static_cast<int16_t>(cycle.Valid()));
        st->Set(8, static_cast<int32_t>(number));
        st->Execute();
    }
}

std::vector<TCycle> ReadCycleRows(IBPP::Database database, IBPP::Transaction transaction,
                                  int number) {
    IBPP::Statement st = IBPP::StatementFactory(database, transaction);
    st->Prepare("select CYCLEEND, CYCLEINDEX, CYCLEREJECTED, CYCLESTART, CYCLETURN, CYCLEVALID "
                "from CHEWCYCLE where CHEWSUMMARYNUM = ? order by CYCLEINDEX, CYCLENUM");
    st->Set(1, static_cast<int32_t>(number));
    st->Execute();
    std::vector<TCycle> cycles;
    while (st->Fetch()) {
        int32_t occlusion = 0;
        int16_t index = 0;
        int16_t rejected = 0;
        int32_t start = 0;
        int32_t turn = 0;
        int16_t valid = 0;
        st->Get(1, occlusion);
        st->Get(2, index);
        st->Get(3, rejected);
        st->Get(4, start);
        st->Get(5, turn);
        st->Get(6, valid);
        // Checked while the values are still signed, as -1 would turn into a huge sample position
        // once cast. A dropped row leaves a gap, since the other cycles keep their stored numbers.
        if (occlusion < 0 || start < 0 || turn < 0 || index <= 0) {
            continue;
        }
        TCycle cycle;
        cycle.SetNumber(index);
        cycle.SetStart(static_cast<std::uint32_t>(start));
        cycle.SetTurningPoint(static_cast<std::uint32_t>(turn));
        cycle.SetOcclusionStart(static_cast<std::uint32_t>(occlusion));
        // Older versions stored a cycle the user accepted again with its
        // Rejected mark; the stored Valid flag is what the user chose.
        cycle.SetRejected(valid != 0 ? 0 : rejected);
        // Any nonzero stored flag becomes 1.
        cycle.SetValid(valid != 0 ? 1 : 0);
        cycles.push_back(cycle);
    }
    return cycles;
}

// Number, trace and type must all match, so a number belonging to another trace counts as not
// found. In that case false is returned with title and narrative unchanged.
bool ReadAnalysisRow(IBPP::Database database, IBPP::Transaction transaction, int number, int trace,
                     const char* type, std::string& title, std::string& narrative) {
    IBPP::Statement st = IBPP::StatementFactory(database, transaction);
    st->Prepare("select ANALYSISTITLE, NOTES from ANALYSIS where ANALYSISNUM = ? and TRACENUM = ? "
                "and ANALYSISTYPE = ?");
    st->Set(1, static_cast<int32_t>(number));
    st->Set(2, static_cast<int32_t>(trace));
    st->Set(3, std::string(type));
    st->Execute();
    if (!st->Fetch()) {
        return false;
    }
    st->Get(1, title);
    IBPP::Blob notes = IBPP::BlobFactory(database, transaction);
    // Get returns true for a NULL column, so an analysis without notes leaves the narrative as it
    // was.
    if (!st->Get(2, notes)) {
        ReadTextBlob(notes, narrative);
    }
    return true;
}

// The rows have already been read by now, so a failed commit is only rolled back and not reported.
void EndReading(IBPP::Transaction& transaction) {
    try {
        transaction->Commit();
    } catch (const IBPP::Exception&) {
        clydocvw::RollBack(transaction);
    }
}

// An analysis without notes returns an empty string, which is still a success; callers must test
// the optional itself, not the text. A missing row gives nullopt silently, a database error gives
// it after a message.
std::optional<std::string> ReadStoredAnalysis(TSummaryDocument& doc, IBPP::Database database,
                                              IBPP::Transaction& transaction,
                                              const TStoredAnalysisKey& key, const char* failure,
                                              const std::function<void()>& readRows) {
    std::string title;
    std::string narrative;
    try {
        if (!ReadAnalysisRow(database, transaction, key.Number, key.Trace, key.Type, title,
                             narrative)) {
            EndReading(transaction);
            return std::nullopt;
        }
        // Runs inside the try, so a database error in the callback is handled like one in the
        // analysis row.
        readRows();
    } catch (const IBPP::Exception&) {
        // Rolled back before the message box, so that the transaction does not stay open while the
        // box waits for the user.
        clydocvw::RollBack(transaction);
        ::MessageBox(::GetFocus(), failure, "Database Error", MB_OK | MB_ICONEXCLAMATION);
        return std::nullopt;
    }
    EndReading(transaction);
    // The document takes the title and number only after all reading has succeeded, so a failed
    // load leaves both as they were.
    doc.SetTitle(title.c_str());
    doc.SetAnalysisNumber(key.Number);
    return narrative;
}

} // namespace clychwvw
