#pragma once

// Many rows brought into one database from another in a single transaction.
//
// While an ImportBatch is open on a FirebirdDatabase, that object's
// InsertPatient, FindPatientByNumber, FindPatientById, FindPatientByName,
// UpdatePatientNotes, ImportTrace and ImportImage work in the batch's one
// read-write transaction (they see what the batch wrote; nothing is
// committed until the batch is), with their statements prepared once for
// the batch and reused, and the sources of the imports read in one
// read-only transaction each. Every trace and image import runs inside a
// savepoint: a failed one is undone alone and the batch goes on. Without a
// batch these operations keep their own transactions.
//
// A batch that is neither committed nor rolled back is rolled back when it
// ends. One batch at a time per database object, which outlives it.

#include "shared/Export.h"

#include <memory>
#include <string>

class FirebirdDatabase;

namespace clyrdb {
struct BatchState;
}

class CLY_EXPORT ImportBatch {
public:
    // Starts the batch's transaction on `destination`. Throws
    // IBPP::Exception when it cannot be started, and IBPP::LogicException
    // when a batch is open on that object already.
    explicit ImportBatch(FirebirdDatabase& destination);
    ~ImportBatch();
    ImportBatch(const ImportBatch&) = delete;
    ImportBatch& operator=(const ImportBatch&) = delete;

    // Commits everything the batch wrote and closes it. False when the
    // batch has failed or the commit fails: then everything it wrote is
    // rolled back and Error says why.
    bool Commit();
    // Undoes everything the batch wrote and closes it; never throws.
    void Rollback() noexcept;

    // True once the open batch's transaction has become unusable: an
    // import failed and could not be undone alone. Only Rollback is left.
    bool Failed() const;
    // Why the batch failed or its commit did; empty otherwise.
    std::string Error() const;

private:
    void Close() noexcept;

    FirebirdDatabase& database;
    std::unique_ptr<clyrdb::BatchState> state;
    std::string error;
};
