#include "app/patients/ServiceProgress.h"

#include "app/shell/DialogPlacement.h"
#include "app/shell/EndSession.h"
#include "platform/ibpp/ibpp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <thread>

namespace calyra {

namespace {

// The window of the running job. Set and read on the user-interface thread
// only; the worker's texts look it up there when they arrive.
TServiceProgressDialog* ProgressWindow = nullptr;

// Where the Cancel button sits, in dialog units of the wait box's font:
// below the wait box's frame (which ends at 42), centred.
const OWL::TRect kCancelUnits(75, 46, 125, 60);
// The wait box grown by the button's row.
const OWL::TRect kWindowUnits(0, 0, 200, 64);

} // namespace

TServiceProgressDialog::TServiceProgressDialog(OWL::TWindow* parent, ServiceJob& job,
                                               OWL::TModule* module)
    : TMessageDialog(parent, "", kDialogId, module), Job(job) {
    // Takes the program's input while it is shown, as a modal window does,
    // while its creator waits for the job behind it.
    Attr.Style |= DS_SYSMODAL;
    const OWL::TRect button = MapDialogRect(kCancelUnits);
    CancelButton = new OWL::TButton(this, IDCANCEL, "Cancel", button.left, button.top,
                                    button.Width(), button.Height());
}

void TServiceProgressDialog::SetupWindow() {
    TMessageDialog::SetupWindow();
    const OWL::TRect size = MapDialogRect(kWindowUnits);
    GetWidget()->setFixedSize(size.Width(), size.Height());
    CentreOverParent(*this);
}

void TServiceProgressDialog::CmCancel() {
    Job.Cancel();
    if (CancelButton->IsWindow())
        CancelButton->EnableWindow(false);
}

void ShowServiceProgress(const char* text) {
    auto* app = QCoreApplication::instance();
    if (!app || !text)
        return;
    auto show = [text = std::string(text)] {
        if (ProgressWindow)
            ProgressWindow->SetText(text.c_str());
    };
    if (QThread::currentThread() == app->thread())
        show();
    else
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
}

TServiceProgressDialog* CurrentServiceProgress() {
    return ProgressWindow;
}

bool RunServiceJob(OWL::TWindow* parent, OWL::TModule* module, std::mutex& databaseLock,
                   const std::function<bool(ServiceJob& job)>& service, bool& cancelled) {
    // The end of the session waits until the job has ended: closing the
    // window only asks the job to stop.
    const TEndSessionBlocker holdEnd;
    ServiceJob job;
    TServiceProgressDialog window(parent, job, module);
    window.Create();
    TServiceProgressDialog* const outer = std::exchange(ProgressWindow, &window);

    QEventLoop loop;
    bool result = false;
    std::thread worker([&] {
        {
            // The report thread keeps away from the database object while
            // the job uses it.
            std::lock_guard<std::mutex> lock(databaseLock);
            try {
                result = service(job);
            } catch (const IBPP::Exception&) {
                result = false;
            }
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    ProgressWindow = outer;
    window.Destroy();
    cancelled = job.CancelRequested();
    return result;
}

} // namespace calyra
