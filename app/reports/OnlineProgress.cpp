#include "app/reports/OnlineProgress.h"

#include "app/reports/OnlineTransport.h"
#include "app/shell/ProgressForms.h"
#include "platform/owl/ProgramEnd.h"

#include <QDialog>
#include <QEventLoop>
#include <QMetaObject>
#include <QProgressBar>
#include <QTimer>

#include <thread>

namespace calyra::reports {

void RunOffGuiThread(HWND owner, const std::string& prompt,
                     const std::function<void(const std::atomic<bool>& cancel)>& work) {
    RunOffGuiThread(owner, "Online Reports", prompt, work);
}

void RunOffGuiThread(HWND owner, const std::string& caption, const std::string& prompt,
                     const std::function<void(const std::atomic<bool>& cancel)>& work) {
    std::atomic<bool> cancel{false};
    // The end of the program (the session ends) cancels the work too, so
    // that the end is not held up behind a server.
    const OWL::TProgramEndListener programEnd([&cancel] { cancel = true; });
    TProgressForm form(owner, caption.c_str(), prompt);
    form.ProgressBar->setRange(0, 0); // busy: the length of a server call is unknown
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (form.Cancelled) {
            cancel = true;
        }
    });
    bool finished = false; // set on this thread only
    std::thread worker([&] {
        // Every server call of the work ends soon after Cancel, not only
        // those handed the flag.
        const online::CancelScope scope(&cancel);
        work(cancel);
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                finished = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    // The rest of the program waits for the answer (it stays painted and
    // Cancel works), so no second command starts meanwhile.
    form.ShowApplicationModal();
    watch.start();
    if (!finished) {
        loop.exec();
    }
    worker.join();
    watch.stop();
    form.Hide();
}

} // namespace calyra::reports
