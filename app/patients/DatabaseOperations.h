#pragma once

// Services of the application's database operations that are not members
// of the application object: repairing a lost connection, and the progress
// of a running transfer of patients between databases.

class FirebirdDatabase;
class TProgressForm;

namespace calyra {

// When `database` exists and its connection was lost, detaches and
// attaches again; client and connection errors of the repair are ignored
// (a version error is not).
void CheckDatabaseConnection(FirebirdDatabase* database);

// The progress form the running transfer shows, and the number of its
// items; both set by the transfer before it calls the database code.
extern TProgressForm* ImportProgressForm;
extern int ImportProgressTotal;

// Moves the bar to done / total, lets one waiting event of the progress
// form through (input for other windows is dropped), and returns true when
// the user cancelled.
bool UpdateImportProgress(int done);

} // namespace calyra
