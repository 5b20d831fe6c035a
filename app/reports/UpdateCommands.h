#pragma once

// What the application keeps of its program and documentation updates:
// the running update with its thread and the poll timer that shows its
// state, and the verified package that waits to be installed.

#include "app/reports/UpdateRun.h"

#include <QPointer>

#include <memory>
#include <string>

class QTimer;
class TWebPage;

namespace calyra::updates {

struct TAppUpdates {
    ~TAppUpdates();

    std::shared_ptr<TUpdateRun> Run;
    std::unique_ptr<TUpdateThread> Thread;
    std::unique_ptr<QTimer> PollTimer;

    // The verified update waiting to be installed, the restart mode chosen
    // for it (1 now, 2 on exit) and whether it replaces the backup service.
    // Kept in memory only: no setting chooses what the installer is given.
    TVerifiedUpdate Pending;
    int RestartMode = 0;
    bool ServiceUpdate = false;

    // The last web page window opened (null once it closed).
    QPointer<TWebPage> WebPage;
};

} // namespace calyra::updates
