#pragma once

// Services of the application's database operations that are not members
// of the application object: repairing a lost connection, and the progress
// of a running transfer of patients between databases.

#include "platform/win/WinTypes.h"

#include <memory>
#include <string>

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
// form through (input for other windows is dropped), paints the form when
// the bar moved, and returns true when the user cancelled.
bool UpdateImportProgress(int done);

// The progress form of one running transfer, made with an empty prompt and
// installed as ImportProgressForm for the scope's life; the form is hidden
// and deleted, and the previous form and total come back, when it ends.
class TImportProgressScope {
public:
    // `show`: the form is shown and painted at once; otherwise it stays
    // hidden (a transfer of one patient cannot be cancelled).
    TImportProgressScope(HWND owner, const std::string& caption, bool show);
    ~TImportProgressScope();
    TImportProgressScope(const TImportProgressScope&) = delete;
    TImportProgressScope& operator=(const TImportProgressScope&) = delete;

    void SetTotal(int total) { ImportProgressTotal = total; }
    // Whether the user pressed Cancel.
    bool Cancelled() const;
    // Paints the form now (after another form covered it).
    void Repaint();

private:
    std::unique_ptr<TProgressForm> form_;
    TProgressForm* previousForm_;
    int previousTotal_;
};

} // namespace calyra
