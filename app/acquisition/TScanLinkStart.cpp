// Starting the partner program of the link (T-Scan or MatScan). The
// program gets an argument list, never a command string for a shell. Only
// "-h<Calyra's process id>" (how to reach Calyra's socket) and "-r<time>"
// are on its command line, which any local user can read: the patient's
// switches go to the partner over the private socket once it has
// connected, as its start arguments.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/TScanLinkChannel.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/QtText.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace tscan = calyra::tscan;

namespace {

constexpr UINT kIdsUnableToStartTScan = 5089;
constexpr UINT kIdsUnableToStartMatScan = 5093;
// The first view of a recording shown for the partner's time fills the client area.
constexpr UINT kCmLinkFirstView = 203;

// What a start gave, in the numbers of the Part's program start: above 32
// is success; 0 out of memory, 2 file not found, 3 path not found.
constexpr int kStarted = 33;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kOtherFailure = 31;

const char* StartFailureCaption(int result) {
    switch (result) {
    case 0: return "Out of memory";
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Path not found";
    default: return "Unknown error";
    }
}

// Starts `program` with `arguments`, on its own (it outlives Calyra as a
// program started by the user would); `pid` is its process id.
int LaunchPartner(const std::string& program, const std::vector<std::string>& arguments, qint64& pid) {
    if (program.empty()) {
        return kFileNotFound;
    }
    const QFileInfo info(OWL::QtFileName(program));
    if (!info.absoluteDir().exists()) {
        return kPathNotFound;
    }
    if (!info.exists() || !info.isFile()) {
        return kFileNotFound;
    }
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(win::Cp1252ToUtf8(argument));
    }
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(list);
    pid = 0;
    if (!process.startDetached(&pid) || pid <= 0) {
        return kOtherFailure;
    }
    return kStarted;
}

// The box of a start that failed: what failed as its text, why as its caption.
void ReportStartFailure(CALYRAApp& app, int result) {
    const UINT text = app.TScanLinkKind == 1 ? kIdsUnableToStartTScan : kIdsUnableToStartMatScan;
    OWL::TFrameWindow* main = app.GetMainWindow();
    MessageBeep(MB_ICONHAND);
    MessageBox(main ? main->GetHandle() : nullptr, app.LoadString(text).c_str(), StartFailureCaption(result),
               MB_ICONHAND | MB_OK);
}

std::string JoinForLog(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = program;
    for (const std::string& argument : arguments) {
        line += ' ';
        line += argument;
    }
    return line;
}

} // namespace

std::vector<std::string> CALYRAApp::TScanPatientSwitches() const {
    if (!IsPatientSelected()) {
        return {};
    }
    const PatientRecord& patient = CurrentPatient;
    unsigned short year = 0;
    unsigned short month = 0;
    unsigned short day = 0;
    patient.GetBirthDate(year, month, day);
    std::vector<std::string> switches;
    switches.push_back("-f" + patient.FirstName);
    if (!patient.Initial.empty()) {
        switches.push_back("-m" + patient.Initial);
    }
    switches.push_back("-l" + patient.LastName);
    switches.push_back("-y" + std::to_string(year));
    switches.push_back("-d" + std::to_string(day));
    switches.push_back("-j" + std::to_string(month));
    if (!patient.PatientId.empty()) {
        switches.push_back("-i" + patient.PatientId);
    }
    switches.push_back(std::string("-g") + (patient.Sex == "M" ? "2" : "1"));
    return switches;
}

void CALYRAApp::StartTScanProgram() {
    if (!(TScanInstalled || MatScanInstalled) || (TScanLinkKind != 1 && TScanLinkKind != 2)) {
        return;
    }
    StartTScanLink();
    const std::string& program = TScanLinkKind == 1 ? TScanProgramPath : MatScanProgramPath;

    // In review mode the partner is asked for the recording shown.
    std::string timeSwitch;
    OWL::TView* recordingView = nullptr;
    if (Mode == mdReview) {
        if (OWL::TView* view = GetCurrentView()) {
            auto* document = dynamic_cast<TDataDocument*>(&view->GetDocument());
            RawDataFile* recording = document ? document->GetData() : nullptr;
            if (recording) {
                FILETIME time{};
                recording->GetTime(time);
                const std::uint64_t start = tscan::MakeTime(time.dwLowDateTime, time.dwHighDateTime);
                if (start != 0) {
                    timeSwitch = "-r" + tscan::TimeIdentifier(start);
                    recordingView = document->GetViewList();
                }
            }
        }
    }
    if (OWL::TFrameWindow* main = GetMainWindow()) {
        main->ShowWindow(SW_SHOWNORMAL);
    }
    if (recordingView && recordingView->GetWindow()) {
        recordingView->GetWindow()->PostMessage(WM_COMMAND, kCmLinkFirstView, 0);
    }

    std::vector<std::string> startArguments = TScanPatientSwitches();
    if (!timeSwitch.empty()) {
        startArguments.push_back(timeSwitch);
    }
    int result = kStarted;
    std::vector<std::string> argv;
    if (TScanChannel && TScanChannel->IsConnected()) {
        // The partner runs: the switches are its new start line.
        tscan::TFrame frame;
        frame.Kind = tscan::TFrameKind::StartArguments;
        frame.Text = tscan::JoinArguments(startArguments);
        result = TScanChannel->Post(frame) ? kStarted : kOtherFailure;
    } else {
        argv.push_back("-h" + std::to_string(getpid()));
        if (!timeSwitch.empty()) {
            argv.push_back(timeSwitch);
        }
        qint64 pid = 0;
        result = LaunchPartner(program, argv, pid);
        if (result > 32 && TScanChannel) {
            TScanChannel->SetExpectedPeer(static_cast<pid_t>(pid));
            TScanPendingArguments = startArguments;
        }
    }
    if (result > 32) {
        LogTScan("Sent command line: ", JoinForLog(program, argv));
        return;
    }
    ReportStartFailure(*this, result);
}

LRESULT CALYRAApp::StartTScanProgramAtTime(WPARAM timeLow, LPARAM timeHigh) {
    // The program of the link's own kind must be there (not always T-Scan's).
    const bool installed = (TScanLinkKind == 1 && TScanInstalled) || (TScanLinkKind == 2 && MatScanInstalled);
    if (!installed) {
        return 0;
    }
    StartTScanLink();
    const std::string& program = TScanLinkKind == 1 ? TScanProgramPath : MatScanProgramPath;
    const std::string timeSwitch = "-r" + tscan::TimeIdentifier(tscan::MakeTime(
                                              static_cast<std::uint32_t>(timeLow), static_cast<std::uint32_t>(timeHigh)));
    int result = kStarted;
    std::vector<std::string> argv;
    if (TScanChannel && TScanChannel->IsConnected()) {
        tscan::TFrame frame;
        frame.Kind = tscan::TFrameKind::StartArguments;
        frame.Text = tscan::JoinArguments({timeSwitch});
        argv.push_back(timeSwitch);
        result = TScanChannel->Post(frame) ? kStarted : kOtherFailure;
    } else {
        argv = {"-h" + std::to_string(getpid()), timeSwitch};
        qint64 pid = 0;
        result = LaunchPartner(program, argv, pid);
        if (result > 32 && TScanChannel) {
            TScanChannel->SetExpectedPeer(static_cast<pid_t>(pid));
            TScanPendingArguments.clear();
        }
    }
    LogTScan("Sent command line: ", JoinForLog(program, argv));
    if (result > 32) {
        return 1;
    }
    ReportStartFailure(*this, result);
    return 0;
}
