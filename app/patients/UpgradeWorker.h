#pragma once

// The upgrade of a patient database of an older schema version (1.0, 1.1,
// 2.0, 3.0 or 3.1) to the current 3.2, run on a worker thread of its own
// while the user-interface thread waits with a waiting form.
//
// The original file is never changed until the upgrade is complete. With
// nothing else attached to the database, the worker copies it to a working
// file beside it, runs the schema steps on that copy up to 3.1, and copies
// the 3.1 data into a new 3.2 database made under a name of its own. Only
// when every row arrived there (the copy counts them) and the new database
// opens at 3.2 does the original get "<name>.copy<n>.fdb" as a second name
// and the new database replace it under the database's name, in one rename.
// After any failure the original stays under its own name, as it was, and
// the working files are removed. The job is marked beside the database
// while it runs (database/InterruptedJob.h): when its process dies on the
// way, the next attachment brings the original back online and removes
// what the job left.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class CALYRAApp;
class FirebirdDatabase;

namespace calyra {

// Sets the database file `path` aside under the first free
// "<folder>/<name>.copy<n>.fdb" (n = 1, 2, ...), never over another file.
// The new name, or empty when the file could not be moved.
std::string SetAsideOldDatabase(const std::string& path);

// Why the database file `path` is not converted: another program or user
// has it open.
std::string DatabaseInUseText(const std::string& path);

class TUpgradeWorkerThread {
public:
    // Takes over `database`, attached to the database to upgrade. Made
    // without starting: Start runs the upgrade.
    TUpgradeWorkerThread(CALYRAApp* app, FirebirdDatabase* database, std::string charSet);
    // Waits for the thread and deletes the database object it still owns.
    ~TUpgradeWorkerThread();
    TUpgradeWorkerThread(const TUpgradeWorkerThread&) = delete;
    TUpgradeWorkerThread& operator=(const TUpgradeWorkerThread&) = delete;

    // Starts the upgrade on the thread; `finished` (may be empty) is called
    // on that thread as its very last step, after Running was cleared.
    void Start(std::function<void()> finished);
    // Waits until the thread has ended.
    void WaitFor();

    // True from construction until the upgrade has ended.
    bool IsRunning() const { return Running.load(); }
    // True when the database is at 3.2 now; read once the thread ended.
    bool Succeeded() const { return Success.load(); }
    // The database object at the end: attached to the upgraded database
    // after success, otherwise the object it was given (detached). The
    // caller owns it. Only once the thread has ended.
    FirebirdDatabase* TakeDatabase();

private:
    // The upgrade, on the thread; true when the database file is now of
    // version 3.2 and Database attached to it.
    bool Execute();

    CALYRAApp* App;
    FirebirdDatabase* Database;
    std::string CharSet;
    std::atomic<bool> Success{false};
    std::atomic<bool> Running{true};
    std::thread Thread;
};

} // namespace calyra
