/*
 * Carries out the steps a summary goes through when it is stored in or read back from the
 * database. Storing begins with StartSummaryWrite, whose transaction then serves the caller's
 * number, blob and row; the caller commits it, or hands it to RollBack. Failures to start are
 * reported here, while errors from the statement and blob helpers reach the caller as exceptions.
 */
#include "docview/SummaryStorage.h"

#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/InputDialogs.h"
#include "docview/SummaryDocument.h"
#include "platform/owl/Application.h"
#include "platform/owl/ComboBoxData.h"
#include "platform/owl/Frame.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <utility>

namespace clydocvw {
namespace {

// The main program's comment dialog and its combo box.
constexpr int kTitleDialog = 2210;
// IBPP refuses blob segments of 64 KB and more.
constexpr std::size_t kBlobSegment = 0x7FFF;

} // namespace

// A title that is already filled skips the dialog and returns true. The title is assigned from the
// dialog data whichever button closed it, so callers must go by the return value.
bool PromptForTitle(std::string& title) {
    OWL::TComboBoxData titles;
    LoadComboBoxFromRegistry(&titles, RegistryRootKey + ZQVSummariesSubKey);
    title = title.substr(0, std::min(title.size(), SummaryTitleLimit));
    int result = IDOK;
    while (result == IDOK && title.empty()) {
        OWL::TApplication* app = OWL::TApplication::Current();
        OWL::TWindow* owner = app ? app->GetMainWindow() : nullptr;
        TStringDialog dialog(owner, &titles, kTitleDialog, GetClyModule());
        result = dialog.Execute();
        title = titles.GetSelection().substr(0, SummaryTitleLimit);
    }
    return result == IDOK;
}

FirebirdDatabase* SummaryDatabase(TSummaryDocument& summary) {
    auto* data = dynamic_cast<TDataDocument*>(summary.GetDataDocument());
    return data ? data->GetDatabase() : nullptr;
}

// A missing database and a failed start both fall through to the same message. Exceptions of other
// types pass on to the caller.
IBPP::Transaction StartSummaryTransaction(TSummaryDocument& summary) {
    if (FirebirdDatabase* database = SummaryDatabase(summary)) {
        try {
            IBPP::Transaction transaction = IBPP::TransactionFactory(database->GetDatabase());
            transaction->Start();
            return transaction;
        } catch (const IBPP::Exception&) {
            // Reported below.
        }
    }
    ::MessageBox(::GetFocus(), "Could not start database transaction.", "Database Error",
                 MB_OK | MB_ICONEXCLAMATION);
    return IBPP::Transaction();
}

IBPP::Transaction StartSummaryWrite(TSummaryDocument& summary, bool force, bool savedOnlyOnCommit) {
    IBPP::Transaction transaction = StartSummaryTransaction(summary);
    if (transaction.intf() == nullptr) {
        return transaction;
    }
    // Taken before the commit and put back whether that succeeded or not, so a failed write can't
    // leave the summary marked as saved.
    const bool wasSaved = summary.IsSaved();
    // The qualified name bypasses virtual dispatch: a derived Commit that calls this function
    // isn't entered a second time.
    const bool committed = summary.TSummaryDocument::Commit(force);
    if (savedOnlyOnCommit) {
        summary.SetSaved(wasSaved);
    }
    if (!committed) {
        RollBack(transaction);
        return IBPP::Transaction();
    }
    return transaction;
}

void FinishOpening(TSummaryDocument& summary, std::string narrative) {
    summary.SetNarrativeText(std::move(narrative));
    summary.SetSaved(true);
    summary.SetDirty(false);
}

void RollBack(IBPP::Transaction& transaction) {
    try {
        if (transaction.intf() != nullptr && transaction->Started()) {
            transaction->Rollback();
        }
    } catch (const IBPP::Exception&) {
        // Nothing more to undo.
    }
}

// Stepping a Firebird generator isn't undone by a rollback, so stored numbers may have gaps. Zero
// comes back when no row could be fetched.
int NextGeneratorValue(IBPP::Statement& statement, const char* generator) {
    statement->Execute(std::string("select GEN_ID(") + generator + ", 1) from RDB$DATABASE");
    int32_t value = 0;
    if (statement->Fetch()) {
        statement->Get(1, value);
    }
    return value;
}

IBPP::Blob WriteTextBlob(IBPP::Database database, IBPP::Transaction transaction,
                         const std::string& text) {
    IBPP::Blob blob = IBPP::BlobFactory(database, transaction);
    blob->Create();
    // With 70000 characters the loop writes segments of 32767, 32767 and 4466. Empty text skips
    // the loop, but the blob is still created and closed.
    for (std::size_t at = 0; at < text.size(); at += kBlobSegment) {
        const std::size_t size = std::min(kBlobSegment, text.size() - at);
        blob->Write(text.data() + at, static_cast<int>(size));
    }
    blob->Close();
    return blob;
}

void InsertAnalysisRow(IBPP::Statement& statement, int number, const IBPP::Date& date,
                       const std::string& title, const char* type, const IBPP::Blob& notes,
                       int traceNumber) {
    // The statement names no columns, so the six values must stay in the order of the table's own
    // columns.
    statement->Prepare("insert into ANALYSIS values(?, ?, ?, ?, ?, ?)");
    statement->Set(1, static_cast<int32_t>(number));
    statement->Set(2, date);
    statement->Set(3, title);
    statement->Set(4, std::string(type));
    statement->Set(5, notes);
    statement->Set(6, static_cast<int32_t>(traceNumber));
    statement->Execute();
}

} // namespace clydocvw
