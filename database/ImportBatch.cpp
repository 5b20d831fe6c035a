/*
 * Opens, ends and tracks an import batch. The constructor puts a pointer to the state into the
 * database object, and Commit, Rollback and the destructor all end through Close, which clears it.
 * The state pointer is set only while the batch is open, so a Rollback or destructor after the end
 * does nothing.
 */
#include "database/ImportBatch.h"

#include "database/FirebirdDatabase.h"
#include "database/ImportBatchState.h"
#include "database/Transactions.h"

namespace clyrdb {

// Members are initialised in the order the struct declares them; the cache is built from tr, so tr
// must stay declared before it.
BatchState::BatchState(const IBPP::Database& db)
    : db(db), tr(StartTransaction(db)), statements(std::make_shared<StatementCache>(db, tr)) {}

BatchSource& BatchState::Source(const IBPP::Database& source) {
    const auto found = sources.find(source.intf());
    if (found != sources.end())
        return found->second;
    // The map gets its entry only after Start succeeds, so a throw here leaves no half-open source
    // behind.
    IBPP::Transaction read = IBPP::TransactionFactory(source, IBPP::amRead);
    read->Start();
    BatchSource side{read, std::make_shared<StatementCache>(source, read)};
    return sources.emplace(source.intf(), std::move(side)).first->second;
}

void BatchState::EndSources() noexcept {
    for (auto& [handle, side] : sources) {
        side.statements.reset();
        try {
            side.tr->Commit();
        } catch (const IBPP::Exception&) {
            // A read-only transaction that cannot end wrote nothing; the
            // engine drops it with the attachment.
        }
    }
    sources.clear();
}

} // namespace clyrdb

ImportBatch::ImportBatch(FirebirdDatabase& destination) : database(destination) {
    if (database.batch != nullptr)
        throw IBPP::LogicException("ImportBatch", "A batch is open on this database already.");
    // Registered only once the state exists: if its transaction cannot start, the database object
    // still shows no open batch.
    state = std::make_unique<clyrdb::BatchState>(database.db);
    database.batch = state.get();
}

ImportBatch::~ImportBatch() {
    Rollback();
}

bool ImportBatch::Commit() {
    if (!state)
        return false;
    if (!state->failure.empty()) {
        Rollback();
        return false;
    }
    try {
        state->statements.reset();
        state->tr->Commit();
    } catch (const IBPP::Exception& e) {
        // Set before Rollback, because Close fills the error from the state's failure only when it
        // is still empty.
        error = e.ErrorMessage();
        Rollback();
        return false;
    }
    Close();
    return true;
}

void ImportBatch::Rollback() noexcept {
    if (!state)
        return;
    state->statements.reset();
    try {
        state->tr->Rollback();
    } catch (const IBPP::Exception&) {
        // A transaction that cannot be rolled back (a lost connection) is
        // dropped by the engine with the attachment; nothing of it stays.
    }
    Close();
}

void ImportBatch::Close() noexcept {
    // Callers have checked that the state exists. The failure text is taken over before the reset
    // destroys it, so Error can still give it afterwards.
    state->EndSources();
    if (error.empty())
        error = state->failure;
    database.batch = nullptr;
    state.reset();
}

bool ImportBatch::Failed() const {
    return state && !state->failure.empty();
}

std::string ImportBatch::Error() const {
    return state ? state->failure : error;
}
