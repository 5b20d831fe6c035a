// Start-up of the application object: the single-instance check, the main
// window, the document templates and manager, the command line's patient
// or trace or else the splash, and the steps the splash's closing defers.

#include "app/shell/CALYRAApp.h"
#include "app/reports/UpdateSettings.h"

#include "app/shell/ClyDocManager.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/ProgramIcons.h"
#include "app/shell/ProgramResources.h"
#include "app/shell/ProgramStrings.h"
#include "app/shell/SplashDialog.h"
#include "app/settings/AppSettings.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Gadgets.h"
#include "platform/owl/Harbor.h"
#include "platform/owl/Menu.h"
#include "platform/owl/StatusBar.h"
#include "platform/owl/ViewPaintNotice.h"
#include "platform/owl/WindowFinder.h"
#include "platform/win/Mutex.h"

#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace {

constexpr UINT kSplashMilliseconds = 3500;

// Private messages of the program posted during start-up.
constexpr UINT kMsgRemindersCheck = 0x8013;
constexpr UINT kMsgSendLinkHandle = 0x800D;

// The system-menu item that keeps the main window above the others.
constexpr UINT kCmStayOnTop = 239;

// How long a recording opened at the start may take to be drawn before
// the database connects anyway (a main window started minimized draws
// nothing).
constexpr int kConnectAfterViewMilliseconds = 3000;

// The running instance's main frame: among the top-level windows, else
// among the linked program's windows.
HWND FindRunningInstance(HWND linkWindow) {
    HWND running = FindWindowEx(nullptr, nullptr, TCALYRAMDIFrame::kClassName, nullptr);
    if (!running && linkWindow) {
        running = FindWindowEx(linkWindow, nullptr, TCALYRAMDIFrame::kClassName, nullptr);
    }
    return running;
}

bool ClosesSplash(const MSG& msg, UINT_PTR splashTimer) {
    switch (msg.message) {
    case WM_TIMER: return msg.wParam == splashTimer;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: return true;
    default: return false;
    }
}

} // namespace

void CALYRAApp::InitInstance() {
    // The main window opens maximized unless the start asked for minimized.
    if (nCmdShow != SW_SHOWMINIMIZED) {
        nCmdShow = SW_SHOWMAXIMIZED;
    }

    // A second start brings the running instance forward and hands it
    // its command line.
    SecondStart = AppMutex->AlreadyExisted();
    if (SecondStart) {
        if (HWND running = FindRunningInstance(TScanWindow)) {
            nCmdShow = SW_SHOWMINIMIZED;
            ::BringWindowToTop(running);
            if (::IsIconic(running)) {
                ::ShowWindow(running, SW_RESTORE);
            }
            if (Arguments.Argv.size() > 1) {
                HandOverCommandLine(running);
            }
        }
    }

    OWL::TApplication::InitInstance();

    if (SecondStart) {
        PostQuitMessage(0);
        return;
    }

    // (GDI+ has no counterpart here: the window layer draws with Qt.)
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    OWL::TFrameWindow* frame = GetMainWindow();
    if (frame) {
        frame->BringWindowToTop();
    }
    WriteLinkLogHeader();
    StartTScanLink();
    LoadDatabaseConfig();
    Printer = CreatePrinter();
    RegisterDocumentTemplates();
    CreateDocumentManager();
    if (frame) {
        frame->DragAcceptFiles(true);
        OWL::TSystemMenu systemMenu(frame->GetHandle());
        systemMenu.InsertMenu(0, MF_BYPOSITION | MF_STRING | (StayOnTop ? MF_CHECKED : MF_UNCHECKED), kCmStayOnTop,
                              "Stay On Top");
    }

    CheckFirewallPort();
    OfferPracticeSoftwareLink();

    // Recordings kept at the last end are reported over the main window
    // once the splash has gone and the database is connected.
    if (!TakeUpCommandLine() && frame) {
        SplashDialog = new TSplashDialog(frame, TSplashDialog::kDialogId, TSplashDialog::kPictureId, this);
        SplashDialog->Create();
        SplashTimer = ::SetTimer(nullptr, 0, kSplashMilliseconds, nullptr);
        ShowWeeklyWebPage();
    } else if (!OWL::ViewPaintAwaited()) {
        ReportRecoveredFiles();
    }

    if (frame) {
        frame->PostMessage(kMsgSendLinkHandle, reinterpret_cast<WPARAM>(frame->GetHandle()), 0);
    }
    if (ZQVMode) {
        DisplayXYHorizontal(false);
    }
}

void CALYRAApp::RegisterDocumentTemplates() { calyra::RegisterDocumentTemplates(DocTemplates, *this, ZQVMode); }

void CALYRAApp::WriteLinkLogHeader() {
    if (!TScanLogging) {
        return;
    }
    std::ofstream log(TScanLogPath, std::ios::trunc);
    if (log) {
        const std::time_t now = std::time(nullptr);
        char timeOfDay[32];
        std::strftime(timeOfDay, sizeof timeOfDay, "%H:%M:%S", std::localtime(&now));
        log << "Calyra log file created " << timeOfDay << '\n';
    }
}

void CALYRAApp::CreateDocumentManager() {
    auto* manager = new TClyDocManager(TClyDocManager::kModeMDI, this);
    DocTemplates.AttachTo(*manager);
    delete SetDocManager(manager);
}

bool CALYRAApp::TakeUpCommandLine() {
    bool takenUp = false;
    if (!CommandLinePatient.LastName.empty() || !CommandLinePatient.PatientId.empty()) {
        ConnectDatabase();
        ShowDatabaseStatus();
        SelectCommandLinePatient();
        takenUp = true;
    }
    if (!TraceToOpen.empty()) {
        // A recording named alone is shown first, and the database connects
        // once its view has been drawn: the user sees the recording without
        // waiting for the engine, and every question or error of the
        // connection comes as it would have, over the recording.
        OWL::TFrameWindow* frame = GetMainWindow();
        const bool connectAfterView = !Database && frame && frame->GetWidget();
        if (connectAfterView) {
            OWL::AfterNextViewPaint(frame->GetWidget(), [this] {
                if (!Database) {
                    ConnectDatabase();
                    ShowDatabaseStatus();
                }
                if (Database) {
                    CheckUsageReport();
                }
                ReportRecoveredFiles();
            });
        } else if (!Database) {
            ConnectDatabase();
            ShowDatabaseStatus();
        }
        // Review mode follows the opened trace once the modes exist.
        const bool opened = OpenCommandLineTrace();
        takenUp = true;
        if (connectAfterView) {
            if (opened && nCmdShow != SW_SHOWMINIMIZED) {
                QTimer::singleShot(kConnectAfterViewMilliseconds, frame->GetWidget(),
                                   [] { OWL::RunViewPaintActionNow(); });
            } else {
                // No view to wait for.
                OWL::RunViewPaintActionNow();
            }
            return takenUp;
        }
    }
    if (Database) {
        CheckUsageReport();
    }
    return takenUp;
}


void CALYRAApp::InitMainWindow() {
    const std::string caption = LoadString(calyra::IDS_PROGRAM_NAME) + " - " + LoadString(calyra::IDS_PATIENT_MODE);
    auto* frame = new TCALYRAMDIFrame(caption.c_str(), calyra::IDM_PATIENT_MODE, *new CALYRAMDIClient(this), true, this);
    delete SetMainWindow(frame);
    Harbor = std::make_unique<OWL::THarbor>(*frame);
    ShowMainToolbar();
    frame->SetMenuDescr(OWL::TMenuDescr(calyra::IDM_PATIENT_MODE, 1, 0, 1, 0, 1, 1, this));
    frame->SetIcon(this, calyra::IDI_PROGRAM);
    frame->SetIconSm(this, calyra::IDI_PROGRAM);

    // Status bar, left to right: database connection (80), the message
    // area, magnet strength (75), unread reports (76), patient or device
    // (77) and the time of day (78).
    using OWL::TGadget;
    using OWL::TGadgetWindow;
    using OWL::TTextGadget;
    StatusBar = new OWL::TStatusBar(frame, TGadget::Recessed, 0, new OWL::TGadgetWindowFont(10, false, false));
    auto text = [](int id, int width) { return new TTextGadget(id, TGadget::Recessed, TTextGadget::Left, width, " "); };
    StatusBar->Insert(*text(80, 8), TGadgetWindow::Before);
    auto* time = new OWL::TTimeGadget(&OWL::TTimeGadget::GetSystemTime, 78, TGadget::Recessed, TTextGadget::Center, 8);
    StatusBar->Insert(*time, TGadgetWindow::After);
    TGadget* patient = text(77, 10);
    StatusBar->Insert(*patient, TGadgetWindow::Before, time);
    TGadget* reports = text(76, 8);
    StatusBar->Insert(*reports, TGadgetWindow::Before, patient);
    StatusBar->Insert(*text(75, 4), TGadgetWindow::Before, reports);
    frame->Insert(*StatusBar, TCALYRAMDIFrame::Bottom);

    if (!SecondStart) {
        frame->MoveWindow(MainWindowRect, false);
    }
}

bool CALYRAApp::ProcessAppMsg(MSG& msg) {
    if (SplashDialog && ClosesSplash(msg, SplashTimer)) {
        CloseSplash();
    }
    // The message that closed the splash is then handled as usual.
    return ProcessShellMessage(msg);
}

void CALYRAApp::CloseSplash() {
    TSplashDialog::Remove(SplashDialog, SplashTimer);
    if (OWL::TFrameWindow* frame = GetMainWindow()) {
        frame->PostMessage(kMsgRemindersCheck, 0, 0);
    }
    if (!Database) {
        ConnectDatabase();
        ShowDatabaseStatus();
    }
    // From the main loop: the splash may close inside the handling of a
    // key or a click. Tied to the main window, so that a program ended
    // before then does not report.
    OWL::TFrameWindow* mainWindow = GetMainWindow();
    if (mainWindow && mainWindow->GetWidget()) {
        QTimer::singleShot(0, mainWindow->GetWidget(), [this] { ReportRecoveredFiles(); });
    }
    // After an update was applied the what's-new page shows; otherwise the
    // program looks for updates when that is due.
    if (calyra::updates::ReadUpdateRestartFlag()) {
        if (OWL::TFrameWindow* frame = GetMainWindow()) {
            frame->PostMessage(WM_COMMAND, 226, 0);
        }
    } else {
        CheckForProgramUpdate(false);
    }
    StartReportThread();
    if (Database) {
        CheckUsageReport();
    }
}
