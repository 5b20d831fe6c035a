/*
 * Blocks the caller until a process ends or a time limit passes, using a local event loop that
 * either signal can quit.
 */
#include "app/patients/ProcessWait.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace calyra {

void WaitForProcessEnd(QProcess& process, std::chrono::milliseconds bound) {
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(bound);
    // Checked after connecting: a process that has already ended emits no further signal, and the
    // loop would sit out the whole bound.
    if (process.state() != QProcess::NotRunning) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace calyra
