// The application's program and documentation updates (the due checks,
// the status shown while an update runs, its end, the installation of a
// downloaded package), the update set-up command and the what's-new page.

#include "app/reports/UpdateCommands.h"

#include "app/patients/BackupManagerLaunch.h"
#include "app/patients/FirebirdServer.h"
#include "app/reports/UpdateForms.h"
#include "app/reports/UpdateInstaller.h"
#include "app/reports/UpdateManifest.h"
#include "app/reports/UpdateSettings.h"
#include "app/reports/WebPage.h"
#include "app/settings/SettingsPaths.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramVersion.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Shell.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace calyra::updates {

// The running update is cancelled before its thread object goes, so the thread has been told to
// stop by then; Run itself is a member and outlives this body.
TAppUpdates::~TAppUpdates() {
    if (Run) {
        Run->CancelUpdate();
    }
    Thread.reset();
    PollTimer.reset();
}

} // namespace calyra::updates

using namespace calyra::updates;

namespace {

// Why updates cannot run here; empty when they can.
std::string UnavailableReason(const TUpdateSettings& settings) {
    if (settings.ServerURL.rfind("https://", 0) != 0 || settings.ServerURL.size() <= 8) {
        return "Updates are not available: no update site is set up.";
    }
    if (!InstalledPublicKey()) {
        return "Updates are not available: the update key is not installed.";
    }
    return {};
}

std::string ProgramVersionText() {
    std::string version;
    ProjectRCVersion().GetProductVersion(version);
    return version;
}

HWND MainHandle(const CALYRAApp& app) {
    OWL::TFrameWindow* frame = app.GetMainWindow();
    return frame ? frame->GetHandle() : nullptr;
}

// Opens a document the documentation update installed: a folder in the
// file manager, a file with the desktop's viewer. Only what lies inside
// the documents folder is opened.
void OpenInstalledDocument(const std::string& path, const std::string& folder, HWND owner) {
    const QFileInfo info(QString::fromStdString(path));
    // Both paths are resolved before they are compared, so symbolic links and ".." are already
    // followed; a path that does not exist resolves to an empty one. The added slash keeps a
    // sibling out: for /docs, /docs/a.htm passes and /docs-old/a.htm does not.
    const QString root = QFileInfo(QString::fromStdString(folder)).canonicalFilePath();
    const QString target = info.canonicalFilePath();
    if (root.isEmpty() || target.isEmpty() || !(target == root || target.startsWith(root + QLatin1Char('/')))) {
        return;
    }
    if (info.isDir()) {
        ShellExecute(owner, "explore", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    } else if (info.isFile()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    }
}

// Starts `options`' update on its own thread and the timer that shows its
// state on the user-interface thread.
void StartUpdateThread(CALYRAApp& app, const TUpdateOptions& options) {
    // Callers check UpdateRunning first, so Run and Thread of an earlier update are finished with
    // before they are replaced. The run is shared between the thread that works and the
    // user-interface code that polls it.
    if (!app.Updates) {
        app.Updates = std::make_shared<TAppUpdates>();
    }
    TAppUpdates& updates = *app.Updates;
    updates.Run = std::make_shared<TUpdateRun>(options);
    updates.Thread = std::make_unique<TUpdateThread>(updates.Run);
    app.UpdateRunning = true;
    // One timer serves successive updates and fires five times a second. Its handler keeps a
    // reference to app, which therefore has to outlive the timer.
    if (!updates.PollTimer) {
        updates.PollTimer = std::make_unique<QTimer>();
        updates.PollTimer->setInterval(200);
        QObject::connect(updates.PollTimer.get(), &QTimer::timeout, [&app] { app.ShowUpdateProgress(); });
    }
    updates.PollTimer->start();
}

} // namespace

void CALYRAApp::CheckForProgramUpdate(bool forced) {
    if (UpdateRunning) {
        return;
    }
    const int today = calyra::TodayDayNumber();
    const TUpdateSettings settings = ReadUpdateSettings();
    if (!IsProgramCheckDue(settings, today, forced)) {
        return;
    }
    if (const std::string reason = UnavailableReason(settings); !reason.empty()) {
        // Without an update site or key nothing is fetched; only a check the
        // user asked for says so.
        if (forced) {
            MessageBox(MainHandle(*this), reason.c_str(), "Internet Update", MB_OK | MB_ICONINFORMATION);
        }
        return;
    }
    bool cancelled = false;
    if (settings.Connection == 1) {
        cancelled = MessageBox(MainHandle(*this), "Can Calyra connect to the internet to look for program updates?",
                               "Internet Update", MB_YESNO | MB_ICONQUESTION) != IDYES;
    }
    // The day is recorded before the answer is looked at, so a check the user declines counts as
    // made today.
    WriteLastUpdate(today);
    if (cancelled) {
        return;
    }
    TUpdateOptions options;
    options.Kind = TUpdateKind::Program;
    options.ServerURL = settings.ServerURL;
    options.ControlFile = ProgramControlFile(ProductVersionMajor, ProductVersionMinor);
    options.CurrentVersion = ProgramVersionText();
    if (settings.Logging) {
        options.LogFile = calyra::UserDataFolder() + "/CALYRAUPDATE.LOG";
    }
    StartUpdateThread(*this, options);
}

void CALYRAApp::CheckForDocumentUpdate(bool forced) {
    if (UpdateRunning) {
        return;
    }
    const int today = calyra::TodayDayNumber();
    const TUpdateSettings settings = ReadUpdateSettings();
    // Unlike the program check, this one gives no reason when updates are unavailable, even when
    // forced, and records no day here.
    if (!IsDocumentCheckDue(settings, today, forced) || !UnavailableReason(settings).empty()) {
        return;
    }
    if (settings.Connection == 1 &&
        MessageBox(MainHandle(*this), "Can Calyra connect to the internet to look for updates?", "Internet Update",
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    TUpdateOptions options;
    options.Kind = TUpdateKind::Documents;
    options.ServerURL = settings.ServerURL;
    options.ControlFile = "webdoc.inf";
    options.DocumentsFolder = WebDocumentsFolder;
    options.InstalledDocs = settings.InstalledDocs;
    if (settings.Logging) {
        options.LogFile = calyra::UserDataFolder() + "/DOCUPDATE.LOG";
    }
    // The documentation is fetched and unpacked on the update thread too.
    StartUpdateThread(*this, options);
}

int CALYRAApp::GetUpdateStatus(int& percent) const {
    if (!Updates || !Updates->Run) {
        return 0;
    }
    percent = Updates->Run->Percent();
    return Updates->Run->State();
}

void CALYRAApp::ShowUpdateProgress() {
    if (!UpdateRunning) {
        if (Updates && Updates->PollTimer) {
            Updates->PollTimer->stop();
        }
        return;
    }
    int percent = 0;
    const int state = GetUpdateStatus(percent);
    switch (state) {
    case usCreated: break;
    case usChecking: ShowStatusText("Checking for updates..."); break;
    case usDownloading: {
        char text[64];
        std::snprintf(text, sizeof text, "Downloading updates (%d%%)", percent);
        ShowStatusText(text);
        break;
    }
    case usUpToDate:
        // Only the program update ends so; the documentation is looked for next.
        ShowStatusText("Calyra is up to date");
        // This has to come before the documentation check, which returns at once while
        // UpdateRunning is set and puts its own run and thread in the places emptied here.
        UpdateFinished();
        CheckForDocumentUpdate(true);
        break;
    case usCannotConnect:
        ShowStatusText("Can't connect to update site");
        UpdateFinished();
        break;
    case usNotAvailable:
    case usRefused: {
        // The update ended without installing anything: the status bar says why.
        const std::string why = Updates->Run->GetUpdateMessage();
        ShowStatusText(why.c_str());
        // The message was copied out above because this call releases the run it came from.
        UpdateFinished();
        break;
    }
    // The finished states usProgramReady and usDocumentsInstalled arrive here as well;
    // UpdateFinished acts on them after the status text is cleared.
    default:
        ShowStatusText("");
        UpdateFinished();
        break;
    }
}

// Ends the current run, whether it finished by itself or is still working, and then acts on its
// result. It waits for the thread and may show dialogs, so it belongs on the user-interface thread
// and can block.
void CALYRAApp::UpdateFinished() {
    if (!Updates || !Updates->Run) {
        UpdateRunning = false;
        return;
    }
    // This second reference keeps the run alive until the function returns, although Updates->Run
    // is reset on the way.
    const std::shared_ptr<TUpdateRun> run = Updates->Run;
    int state = run->State();
    if (state == usChecking || state == usDownloading) {
        run->CancelUpdate();
    }
    UpdateRunning = false;
    // The timer stops before the dialogs below open, so no tick for this run calls
    // ShowUpdateProgress while a dialog handles events.
    if (Updates->PollTimer) {
        Updates->PollTimer->stop();
    }
    if (Updates->Thread) {
        Updates->Thread->WaitFor();
        Updates->Thread.reset();
    }
    // The state once the thread has ended.
    state = run->State();
    const std::string message = run->GetUpdateMessage();
    const std::string file = run->GetUpdateFile();
    const std::string sha256 = run->VerifiedSha256();
    const bool service = run->ServiceUpdate();
    TVerifiedUpdate verified = state == usProgramReady ? run->TakeUpdate() : TVerifiedUpdate{};
    // Files the update made and did not hand over are deleted with it.
    Updates->Run.reset();

    if (state == usDocumentsInstalled) {
        ShowWebDocs = true;
        WriteInstalledDocs(sha256);
        if (!message.empty() &&
            MessageBox(MainHandle(*this), message.c_str(), "New Content", MB_YESNO | MB_ICONQUESTION) == IDYES &&
            !file.empty()) {
            OpenInstalledDocument(file, WebDocumentsFolder, MainHandle(*this));
        }
    }
    if (state != usProgramReady || !verified.Present()) {
        return;
    }
    int mode = 0;
    TUpdateRestartDialog dialog(MainHandle(*this));
    switch (dialog.ShowModal()) {
    case mrCancel:
        // Discarded: the files this update made go.
        for (const std::string* path : {&verified.Package, &verified.Manifest, &verified.Signature}) {
            ::unlink(path->c_str());
        }
        break;
    // 6 is the result of "Close && Update Now"; "Update on Exit" gives 7 and falls to the default,
    // as does every result other than 6 and mrCancel.
    case 6: mode = 1; break;
    default:
        InstallUpdateAtExit = true;
        mode = 2;
        break;
    }
    if (mode == 0) {
        return;
    }
    // The choice is stored before InstallProgramUpdate is called, since that method takes no
    // arguments and reads the package and mode from here.
    Updates->Pending = verified;
    Updates->ServiceUpdate = service;
    Updates->RestartMode = mode;
    WriteRestartMode(mode);
    if (mode == 1) {
        InstallProgramUpdate();
    }
}

bool CALYRAApp::InstallProgramUpdate() {
    // Nothing is done without a chosen mode and a package that is present; a second call after a
    // successful start ends here, because both are cleared below.
    if (!Updates || Updates->RestartMode == 0 || !Updates->Pending.Present()) {
        return false;
    }
    if (DatabaseType == 0 && Updates->ServiceUpdate && calyra::GetBackupServiceState() != 0) {
        calyra::RemoveBackupService(ProgramFolder);
    }
    // The flag is cleared whether or not the installer starts. Pending and RestartMode survive a
    // failed start, so a later call can try again.
    InstallUpdateAtExit = false;
    std::string error;
    if (!StartInstaller(Updates->Pending, error)) {
        MessageBox(MainHandle(*this), error.c_str(), "Can't start update.", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // The installer owns the files now.
    const int mode = Updates->RestartMode;
    Updates->Pending = {};
    Updates->ServiceUpdate = false;
    Updates->RestartMode = 0;
    // This tests the copy, as RestartMode is already 0. The close is posted rather than sent, so
    // this method can return to its caller before the window handles it.
    if (mode == 1) {
        if (OWL::TFrameWindow* frame = GetMainWindow()) {
            frame->PostMessage(WM_CLOSE, 0, 0);
        }
    }
    return true;
}

void CALYRAApp::ShowWhatsNew() {
    // The window is checked before the page is touched, because showing the page also deletes it:
    // without a place to show it, the page stays for another time.
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    if (!frame || !frame->GetClientWindow()) {
        return;
    }
    QFile page(QString::fromStdString(win::Cp1252ToUtf8(ProgramFolder + "/whatsnew.htm")));
    if (!page.exists() || !page.open(QIODevice::ReadOnly)) {
        return;
    }
    // At most 4 MiB are read; anything beyond 4,194,304 bytes is left out of the page shown.
    const QByteArray html = page.read(4 * 1024 * 1024);
    page.close();
    // Shown once: the page goes once it was read (an installation the user
    // may not change keeps it, and it shows after each update only).
    page.remove();
    if (!Updates) {
        Updates = std::make_shared<TAppUpdates>();
    }
    auto* window = new TWebPage(frame->GetClientWindow()->GetHandle(), "Calyra has been updated");
    window->ShowHtml(QString::fromUtf8(html), QFileInfo(page).absolutePath());
    Updates->WebPage = window;
}

void CALYRAApp::ShowUpdateSetup() {
    // The whole record is read and only the form's six values are replaced, so the update site and
    // the other settings pass through unchanged.
    TUpdateSettings settings = ReadUpdateSettings();
    TUpdateSetupForm form(MainHandle(*this), settings.Frequency, settings.Connection, settings.PassiveFTP,
                          settings.Logging, settings.WebDocs, settings.SendUsageReport, !UpdateRunning);
    if (form.ShowModal() != mrOk) {
        return;
    }
    settings.Frequency = form.Frequency;
    settings.Connection = form.Connection;
    settings.PassiveFTP = form.PassiveFTP;
    settings.Logging = form.Logging;
    settings.WebDocs = form.Documentation;
    settings.SendUsageReport = form.UsageReport;
    WriteSetupValues(settings);
    // The values are written first because CheckForProgramUpdate reads the settings afresh and so
    // works with the connection and logging choices just made.
    if (form.CheckNow) {
        CheckForProgramUpdate(true);
    }
}
