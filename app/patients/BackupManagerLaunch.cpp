/*
 * Runs the backup manager with administrator rights and turns the way it ended into a message for
 * the user. A run looks for the manager in the given folders, starts it through the elevation
 * program, waits up to a bound and records the outcome, exit code and output in a
 * BackupManagerRun. That record is the only link to the reporting half, which picks text, caption
 * and icon from it, so a run can be described without starting anything. Removing the service
 * chains both halves.
 */
#include "app/patients/BackupManagerLaunch.h"
#include "app/patients/ProcessWait.h"

#include "app/settings/SettingsPaths.h"
#include "docview/WaitCursor.h"
#include "platform/win/Cp1252.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace calyra {

namespace {

// The end of the manager's output shown in a message.
constexpr std::size_t kShownOutput = 1500;

// The program that asks for administrator rights and runs the manager.
QString ElevationProgram() {
    // An empty variable counts as unset, so pkexec is used in both cases.
    const char* chosen = std::getenv(ElevationProgramVariable);
    return QFile::decodeName(chosen && *chosen ? chosen : "pkexec");
}

// Lists the searched folders for the "not found" message, leaving out empty ones: "/opt/a", "" and
// "/opt/b" give "/opt/a, /opt/b".
std::string Joined(const std::vector<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        text += (text.empty() ? "" : ", ") + folder;
    }
    return text;
}

// Drops trailing blanks and line ends, which leaves nothing of a text made only of them, then
// keeps the end of a long text, where the last messages stand. An output of 2000 characters
// becomes "..." and its last 1500.
std::string Trimmed(std::string text) {
    const auto end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    if (text.size() > kShownOutput)
        text = "..." + text.substr(text.size() - kShownOutput);
    return text;
}

// The text with the manager's own words below it, when it said anything.
std::string WithOutput(std::string text, const std::string& output) {
    if (!output.empty())
        text += "\n\n" + output;
    return text;
}

} // namespace

// The manager tells the values apart by position alone, so their order and number must stay as
// they are. The default schedule, inactive, gives 2, 0, 2, 6, 0, 10 and the two paths; the day and
// time are passed even then.
std::vector<std::string> ConfigureModeArguments(const BackupSchedule& schedule) {
    return {"2",
            schedule.Active ? "1" : "0",
            std::to_string(schedule.Day),
            std::to_string(schedule.Hour),
            std::to_string(schedule.Minute),
            std::to_string(schedule.MaxAutobackups),
            schedule.Database,
            schedule.Folder};
}

std::vector<std::string> RemoveModeArguments() {
    return {"1"};
}

std::string FindBackupManager(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        // An empty folder would leave the bare file name, which is looked up in the current
        // directory, so it is skipped.
        if (folder.empty())
            continue;
        const fs::path candidate = fs::path(folder) / BackupManagerFileName;
        std::error_code error;
        // With the error code passed in, a missing or unreadable folder counts as "no file here"
        // instead of throwing, and the search goes on with the next folder.
        if (fs::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// Each early return sets Result first; ExitCode keeps its -1 unless the outcome is Exited.
BackupManagerRun RunBackupManager(const std::vector<std::string>& folders,
                                  const std::vector<std::string>& arguments,
                                  std::chrono::milliseconds bound) {
    BackupManagerRun run;
    const std::string manager = FindBackupManager(folders);
    if (manager.empty()) {
        run.Result = BackupManagerRun::NotFound;
        run.Error = Joined(folders);
        return run;
    }
    // The manager's path is the first argument of the elevation program, and the manager's own
    // arguments follow it. Each stays a separate list entry, so blanks in a path need no quoting.
    QStringList list{QFile::decodeName(manager.c_str())};
    for (const std::string& argument : arguments)
        list << QFile::decodeName(argument.c_str());

    auto process = std::make_unique<QProcess>();
    // Merging stdout and stderr lets the one readAll below fetch both.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    TWaitCursor wait;
    process->start(ElevationProgram(), list);
    if (!process->waitForStarted(-1)) {
        run.Result = BackupManagerRun::NotStarted;
        run.Error = win::Utf8ToCp1252(process->errorString().toStdString());
        return run;
    }
    // The windows keep painting while the manager runs; the user's input
    // waits until it has ended.
    WaitForProcessEnd(*process, bound);
    // Read before the outcome is decided, so Output is also filled for a run that crashed or is
    // still going. The conversion to cp1252 comes before the trimming, so the cut at 1500 bytes
    // cannot split a character.
    run.Output = Trimmed(win::Utf8ToCp1252(process->readAll().toStdString()));
    if (process->state() != QProcess::NotRunning) {
        // Not killed: the manager may be half-way through changing the
        // service. It is left to finish and its process object goes then.
        run.Result = BackupManagerRun::StillRunning;
        // The destructor of QProcess kills a process that still runs, so ownership is taken from
        // the unique_ptr here. From now on the object belongs to itself and is deleted through the
        // event loop once the manager has finished.
        QProcess* running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        return run;
    }
    // After a crash the exit code means nothing, so it is not read.
    if (process->exitStatus() == QProcess::CrashExit) {
        run.Result = BackupManagerRun::Crashed;
        return run;
    }
    run.Result = BackupManagerRun::Exited;
    run.ExitCode = process->exitCode();
    return run;
}

// Decides in two steps: first by outcome, then, for a run that exited, by exit code. Error is used
// only where the manager never ran; the manager's output is added where it can explain a failure.
BackupManagerReport DescribeBackupManagerRun(const BackupManagerRun& run, bool removing, bool active) {
    switch (run.Result) {
    case BackupManagerRun::NotFound:
        return {std::string("The backup manager ") + BackupManagerFileName + " was not found in " +
                    (run.Error.empty() ? std::string("the program's folder") : run.Error) + ".",
                CantOpenBackupManagerCaption, MB_ICONINFORMATION};
    case BackupManagerRun::NotStarted:
        return {"The program that asks for administrator rights (pkexec) could not be started: " + run.Error,
                CantOpenBackupManagerCaption, MB_ICONINFORMATION};
    case BackupManagerRun::Crashed:
        return {WithOutput("The backup manager ended abnormally. The backup service may be left as it was.",
                           run.Output),
                BackupManagerCaption, MB_ICONEXCLAMATION};
    case BackupManagerRun::StillRunning:
        return {"The backup manager has not finished yet; it goes on by itself. Check the automatic "
                "backup again later.",
                BackupManagerCaption, MB_ICONEXCLAMATION};
    case BackupManagerRun::Exited:
        break;
    }
    switch (run.ExitCode) {
    case ManagerDone:
        // `removing` goes before `active`: a remove run reports the removal whatever `active`
        // says. A configure run with `active` false also ends without the service, but its
        // schedule is stored.
        return {removing ? "The automatic backup service is removed."
                         : active ? "The automatic backup schedule is stored and the backup service started."
                                  : "The automatic backup schedule is stored and the backup service removed.",
                BackupManagerCaption, MB_ICONINFORMATION};
    case ManagerServiceFailed:
        return {WithOutput("The backup manager could not change the backup service.", run.Output),
                BackupManagerCaption, MB_ICONEXCLAMATION};
    case ManagerBadArguments:
        return {WithOutput("The backup manager refused the schedule it was given; nothing was changed.",
                           run.Output),
                BackupManagerCaption, MB_ICONEXCLAMATION};
    case ManagerSettingsFailed:
        return {WithOutput("The backup manager could not store the backup schedule.", run.Output),
                BackupManagerCaption, MB_ICONEXCLAMATION};
    // This code and the next come from the elevation program, not the manager, hence the "can't
    // open" caption.
    case ElevationCancelled:
        return {"The backup manager was not started: the request for administrator rights was cancelled.",
                CantOpenBackupManagerCaption, MB_ICONINFORMATION};
    case ElevationRefused:
        return {"The backup manager was not started: administrator rights were refused or could not be "
                "asked for.",
                CantOpenBackupManagerCaption, MB_ICONINFORMATION};
    default:
        return {WithOutput("The backup manager ended with the unexpected code " + std::to_string(run.ExitCode) +
                               ".",
                           run.Output),
                BackupManagerCaption, MB_ICONEXCLAMATION};
    }
}

void ShowBackupManagerRun(HWND owner, const BackupManagerRun& run, bool removing, bool active) {
    const BackupManagerReport report = DescribeBackupManagerRun(run, removing, active);
    // The icon constant also selects the sound, so the two match.
    MessageBeep(report.Icon);
    MessageBox(owner, report.Text.c_str(), report.Caption.c_str(), MB_OK | report.Icon);
}

void RemoveBackupService(const std::string& programFolder) {
    // The given folder comes first, so its manager wins when both folders hold one. No bound is
    // passed, so the call can hold the caller for up to two hours.
    const BackupManagerRun run = RunBackupManager({programFolder, ExecutableFolder()}, RemoveModeArguments());
    ShowBackupManagerRun(GetFocus(), run, true, false);
}

} // namespace calyra
