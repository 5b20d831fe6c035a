// Offering and running the upgrade of a database of an older schema
// version, wherever a connection found one.

#include "app/patients/DatabaseAttachments.h"
#include "app/patients/DatabaseConfig.h"
#include "app/patients/UpgradeWorker.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/EndSession.h"
#include "app/shell/ProgramStrings.h"
#include "app/shell/ProgressForms.h"
#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QEventLoop>

#include <chrono>
#include <mutex>
#include <utility>

using namespace calyra;

namespace {

// How long the end of the session waits for an unconverted database to be
// detached.
constexpr std::chrono::milliseconds kEndingDetachBound{3000};

constexpr const char* kMayTakeMinutes = "This may take several minutes.";
constexpr int kTargetMajor = 3;
constexpr int kTargetMinor = 2;

bool Convertible(int major, int minor) {
    switch (major * 10 + minor) {
    case 10:
    case 11:
    case 20:
    case 30:
    case 31: return true;
    default: return false;
    }
}

} // namespace

std::string CALYRAApp::UpgradeQuestion(int major, int minor, bool offerBackup) {
    std::string text = clyrdb::FormatText(LoadString(IDS_DATABASE_IS_VERSION).c_str(), major, minor);
    text += clyrdb::FormatText(LoadString(IDS_NEEDS_CONVERSION).c_str(), kTargetMajor, kTargetMinor);
    if (offerBackup)
        text += LoadString(IDS_BACKUP_BEFORE_CONVERSION);
    return text + LoadString(IDS_PERFORM_CONVERSION);
}

bool CALYRAApp::UpgradeDatabase(bool offerBackup) {
    if (!Database)
        return false;
    int major = 0;
    int minor = 0;
    Database->GetVersion(major, minor);

    // A version no conversion leads from, or a database on a network
    // server (converted there, never by a client): said, and not opened.
    if (!Convertible(major, minor) || (DatabaseType == NetworkServerDatabase && !DatabaseServer.empty())) {
        ReplaceDatabase(nullptr);
        MessageBeep(MB_ICONSTOP);
        const std::string text =
            clyrdb::FormatText(LoadString(IDS_DATABASE_IS_VERSION).c_str(), major, minor) +
            clyrdb::FormatText(LoadString(IDS_NEEDS_DATABASE_VERSION).c_str(), kTargetMajor, kTargetMinor);
        MessageBox(FormOwner(), text.c_str(), LoadString(IDS_VERSION_MISMATCH).c_str(), MB_OK | MB_ICONSTOP);
        return false;
    }
    // Converted only while nothing else uses it (the worker makes sure of
    // it once more before it copies).
    if (OtherConnections(*Database) > 0) {
        const std::string path = Database->GetDatabase()->DatabaseName();
        ReplaceDatabase(nullptr);
        ShowMaintenanceBox(DatabaseInUseText(path), IDS_DATABASE_ERROR, MB_ICONEXCLAMATION);
        return false;
    }

    MessageBeep(MB_ICONSTOP);
    if (MessageBox(FormOwner(), UpgradeQuestion(major, minor, offerBackup).c_str(),
                   LoadString(IDS_VERSION_MISMATCH).c_str(), MB_YESNO | MB_ICONSTOP) != IDYES) {
        if (!IsEndingSession()) {
            ReplaceDatabase(nullptr);
            return false;
        }
        // The question was closed by the session's end. The embedded engine,
        // told of the end-session signal, can stall detaching this database
        // here: it is detached on a thread of its own, and the end goes on
        // after a bounded wait (the engine's own shutdown at the program's
        // end is bounded as well). Nothing was changed in it.
        FirebirdDatabase* unconverted = nullptr;
        {
            std::lock_guard<std::mutex> lock(DatabaseLock);
            unconverted = std::exchange(Database, nullptr);
        }
        RunBounded([unconverted] { delete unconverted; }, kEndingDetachBound);
        return false;
    }
    if (offerBackup) {
        FirebirdDatabase* const offered = Database;
        const bool backedUp = RunDatabaseWizard(6);
        // The wizard may have left this database for another one: that one
        // is the user's choice, and the older database stays as it is.
        if (Database != offered)
            return false;
        if (!backedUp) {
            ReplaceDatabase(nullptr);
            return false;
        }
    }

    bool upgraded = false;
    {
        // The end of the session waits for the worker, which owns the
        // database meanwhile.
        const TEndSessionBlocker holdEnd;
        TAnimatedProgressForm waiting(FormOwner(), LoadString(IDS_UPDATING_DATABASE), kMayTakeMinutes,
                                      TCommonAVI::aviCopyFiles);
        // Takes the program's input while it shows: nothing else may reach
        // for the database meanwhile.
        waiting.ShowApplicationModal();

        FirebirdDatabase* database = nullptr;
        {
            std::lock_guard<std::mutex> lock(DatabaseLock);
            database = std::exchange(Database, nullptr);
        }
        TUpgradeWorkerThread worker(this, database, DatabaseCharSet);
        // The user-interface thread keeps painting and showing the worker's
        // message boxes in a local event loop, which the worker's end wakes.
        QEventLoop loop;
        worker.Start([&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
        loop.exec();
        worker.WaitFor();
        upgraded = worker.Succeeded();
        ReplaceDatabase(worker.TakeDatabase());
        waiting.Hide();
    }
    if (upgraded)
        return true;
    ShowMaintenanceBox(LoadString(IDS_CONVERSION_FAILED), IDS_DATABASE_ERROR, MB_ICONSTOP);
    ReplaceDatabase(nullptr);
    return false;
}
