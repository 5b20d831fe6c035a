#pragma once

// Starting the backup manager (CalyraBackupManager) from the program. The
// manager needs administrator rights: it is started through pkexec, which
// asks for them, with its arguments as an argument list (never a shell
// line); nothing secret travels on it. The program waits for it with its
// windows still painted (user input is held back meanwhile) and tells the
// user how it ended, from the manager's exit code and its own output.
//
// The environment variable CALYRA_ELEVATION_PROGRAM names another program
// to run in pkexec's place (it gets the manager's path and arguments as
// pkexec would); the tests run a script there that records them.

#include "platform/win/WinTypes.h"

#include <chrono>
#include <string>
#include <vector>

namespace calyra {

inline constexpr const char* BackupManagerFileName = "CalyraBackupManager";
inline constexpr const char* ElevationProgramVariable = "CALYRA_ELEVATION_PROGRAM";
inline constexpr const char* CantOpenBackupManagerCaption = "Can't open backup manager.";
inline constexpr const char* BackupManagerCaption = "Calyra Backup Manager";

// The manager's exit codes (backup/manager/BackupManager.h), and pkexec's
// own when it does not run the manager.
enum BackupManagerExit {
    ManagerDone = 0,
    ManagerServiceFailed = 1,
    ManagerBadArguments = 2,
    ManagerSettingsFailed = 3,
    ElevationCancelled = 126,  // the user dismissed the authentication
    ElevationRefused = 127,    // not authorised, or authorisation failed
};

// What the manager is asked to do in its configure mode.
struct BackupSchedule {
    bool Active = false;
    int Day = 2; // 1 Sunday ... 7 Saturday, 8 every day
    int Hour = 6;
    int Minute = 0;
    int MaxAutobackups = 10;
    std::string Database; // the database file
    std::string Folder;   // the folder for the backup files
};

// The arguments after the program: "2", the active flag as 0 or 1, day,
// hour, minute, the number kept, the database file, the backup folder.
std::vector<std::string> ConfigureModeArguments(const BackupSchedule& schedule);
// "1": stop and remove the service.
std::vector<std::string> RemoveModeArguments();

// The manager in the first of `folders` that holds it as an executable
// file; empty when none does.
std::string FindBackupManager(const std::vector<std::string>& folders);

// How a run of the manager ended.
struct BackupManagerRun {
    enum Outcome {
        NotFound,   // no manager in the folders searched
        NotStarted, // the elevation program could not be started
        Exited,     // ExitCode holds its code
        Crashed,    // ended by a signal
        StillRunning, // the wait's bound passed; it goes on by itself
    };
    Outcome Result = NotFound;
    int ExitCode = -1;
    std::string Output; // what it wrote (stdout and stderr), cp1252
    std::string Error;  // why it did not start, or the folders searched
};

// How long the program waits for the manager at most: stopping the
// service waits for a backup in progress, which systemd allows an hour.
inline constexpr std::chrono::milliseconds BackupManagerWaitBound = std::chrono::hours(2);

// Starts the manager found in `folders` (FindBackupManager) with
// `arguments` through the elevation program and waits for it, up to
// `bound`, with the wait cursor shown.
BackupManagerRun RunBackupManager(const std::vector<std::string>& folders,
                                  const std::vector<std::string>& arguments,
                                  std::chrono::milliseconds bound = BackupManagerWaitBound);

// The message box telling how a run ended.
struct BackupManagerReport {
    std::string Text;
    std::string Caption;
    UINT Icon = 0; // MB_ICONINFORMATION or MB_ICONEXCLAMATION
};
// `removing`: the run was the remove mode; `active`: the configure mode's
// active flag (what "done" means).
BackupManagerReport DescribeBackupManagerRun(const BackupManagerRun& run, bool removing, bool active);
// Sounds the icon's message sound and shows the report, owned by `owner`.
void ShowBackupManagerRun(HWND owner, const BackupManagerRun& run, bool removing, bool active);

// The manager of `programFolder` (or, failing that, of the running
// program's own folder) in its remove mode; waits for it and shows how it
// ended, owned by the window that has the focus. Called before a program
// update is installed.
void RemoveBackupService(const std::string& programFolder);

} // namespace calyra
