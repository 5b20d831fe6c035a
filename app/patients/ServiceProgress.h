#pragma once

// The progress window of a long service job on the database (backup,
// restore, repair) and the run of such a job on a worker thread.
//
// The job runs on a thread of its own, so the window keeps painting and
// answering while the server works; the user-interface thread waits in a
// local event loop that the worker's end wakes. The window takes the
// program's input while it is shown, so nothing else reaches the database
// meanwhile; its Cancel asks the job to stop (the server finishes the step
// under way and the job's result is then thrown away, see ServiceJob.h).

#include "app/shell/MessageDialogs.h"
#include "database/ServiceJob.h"

#include <functional>
#include <mutex>
#include <string>

namespace calyra {

// The wait box of the program (its frame and one line of text) with a
// Cancel button under the frame.
class TServiceProgressDialog : public TMessageDialog {
public:
    TServiceProgressDialog(OWL::TWindow* parent, ServiceJob& job, OWL::TModule* module = nullptr);

    // Cancel, Escape or closing the window: the job is asked to stop and
    // the button is greyed; the window stays until the job has ended.
    void CmCancel() override;

    OWL::TButton* CancelButton;

protected:
    void SetupWindow() override;

private:
    ServiceJob& Job;
};

// The progress function of the service jobs: shows `text` in the progress
// window of the running job. Safe from any thread; the text reaches the
// window through the user-interface thread's queue. Nothing happens when
// no job runs.
void ShowServiceProgress(const char* text);

// The progress window of the running job; null when none runs. Read on the
// user-interface thread only.
TServiceProgressDialog* CurrentServiceProgress();

// Runs `service` on a worker thread, holding `databaseLock` while it runs,
// with the progress window (owned by `parent`, texts from `module`) shown
// and the user-interface thread waiting in a local event loop. Returns what
// `service` returned; false when it threw. `cancelled` tells whether the
// user asked the job to stop.
bool RunServiceJob(OWL::TWindow* parent, OWL::TModule* module, std::mutex& databaseLock,
                   const std::function<bool(ServiceJob& job)>& service, bool& cancelled);

} // namespace calyra
