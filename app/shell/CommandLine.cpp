// The command line of the program: the switches that pass a patient and
// the linked program's window and recording time, the trace file to open
// after start-up, and opening that trace.

#include "app/shell/CALYRAApp.h"

#include "app/shell/ClyDocManager.h"
#include "app/shell/ClyDocTemplate.h"
#include "app/shell/CommandLineParse.h"
#include "app/shell/ProgramStrings.h"
#include "app/shell/RecordingLoader.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "data/RawDataFile.h"
#include "platform/owl/Frame.h"
#include "platform/owl/WindowFinder.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RegularFile.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// The tag of a practice-management query record, and the message that
// has the query answered.

// The hand-over: the messages of the running instance.
constexpr UINT kMsgCommandLine = 0x800C;
constexpr UINT kMsgSendLinkHandle = 0x800D;

// The longest path, terminating zero included.
constexpr std::size_t kMaxPath = 260;

} // namespace

void CALYRAApp::ParseCommandLine(int argc, const char* const* argv) {
    const calyra::TCommandLineValues values = calyra::ParseCommandLineValues(argc, argv, Arguments.CommandLine());
    CommandLinePatient = PatientRecord();
    CommandLinePatient.FirstName = values.FirstName;
    CommandLinePatient.Initial = values.Initial;
    CommandLinePatient.LastName = values.LastName;
    CommandLinePatient.Sex = values.Sex;
    CommandLinePatient.PatientId = values.PatientId;
    if (values.Day != 0 || values.Month != 0 || values.Year != 0) {
        CommandLinePatient.SetBirthDate(static_cast<unsigned short>(values.Year), static_cast<unsigned short>(values.Month),
                                        static_cast<unsigned short>(values.Day));
    }
    if (values.LinkWindow) {
        // The partner program's window: only ever compared and passed
        // back, never used as a window of this process.
        TScanWindow = reinterpret_cast<HWND>(*values.LinkWindow);
        TScanLinkKind = values.LinkKind;
    }
    if (values.LinkTime) {
        LinkTime = *values.LinkTime;
    }
    if (values.Minimized) {
        nCmdShow = SW_SHOWMINIMIZED;
    }
    TraceToOpen = values.Trace;
    CommandLineDatabase = values.Database;
    CommandLineServer = values.Server;
}

OWL::TDocTemplate* CALYRAApp::TraceTemplateForFile(const std::string& path) {
    TClyDocManager* manager = GetClyDocManager();
    std::ifstream in;
    if (!manager || !win::OpenRegularFile(path, in)) {
        return nullptr;
    }
    // The recording is read only to choose the template.
    const RawDataFile recording(in);
    if (!in.good() || recording.FileStatus() != 2) {
        return nullptr;
    }
    // Until the trace view libraries register their views, a recording that
    // no registered display view takes would open as its "Trace Information"
    // (key "INFO", offered for every recording), which lists the recording's
    // facts rather than showing its signals: such a recording opens in the
    // combined sweep of all its channels instead.
    OWL::TDocTemplate* tpl = manager->FindTraceTemplate(recording, TClyDocManager::kViewFromRecording);
    if (!tpl || std::strcmp(tpl->GetFileFilter(), "INFO") == 0) {
        return manager->FindTemplateByKey("COMBO");
    }
    return tpl;
}

OWL::TDocument* CALYRAApp::OpenTraceDocument(OWL::TDocTemplate& tpl, const std::string& path, bool& cancelled) {
    cancelled = false;
    TClyDocManager* manager = GetClyDocManager();
    if (!manager) {
        return nullptr;
    }
    calyra::TRecordingLoad load = calyra::TRecordingLoad::NotARecording;
    calyra::TRecordingLoader loader(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr);
    std::unique_ptr<RawDataFile> recording = loader.Load(path, load);
    if (load == calyra::TRecordingLoad::Cancelled || load == calyra::TRecordingLoad::TooLarge) {
        cancelled = true; // the read was stopped, or its refusal said why
        return nullptr;
    }
    OWL::TDocument* doc = recording ? tpl.ConstructDoc(nullptr) : nullptr;
    auto* data = dynamic_cast<TDataDocument*>(doc);
    if (!data) {
        delete doc;
        return nullptr;
    }
    data->SetDocPath(path.c_str());
    data->SetTemplate(&tpl);
    // The recording is as its file holds it.
    data->AttachData(recording.release());
    data->SetDirty(false);
    manager->PostEvent(OWL::dnCreate, *data);
    manager->CreateView(*data);
    if (!data->IsOpen() || !data->GetViewList()) {
        manager->PostEvent(OWL::dnClose, *data);
        delete data;
        return nullptr;
    }
    return data;
}

bool CALYRAApp::OpenCommandLineTrace() {
    OWL::TDocTemplate* tpl = TraceTemplateForFile(TraceToOpen);
    bool cancelled = false;
    if (OWL::TDocument* doc = tpl ? OpenTraceDocument(*tpl, TraceToOpen, cancelled) : nullptr) {
        // Not stored in the database yet: closing it offers to store it, and
        // an end of the session keeps it among the recovered recordings.
        doc->SetDirty(true);
        return true;
    }
    if (cancelled) {
        return false; // the user stopped it: nothing more to say
    }
    char text[kMaxPath + 64];
    std::snprintf(text, sizeof text, LoadString(calyra::IDS_COULD_NOT_OPEN_FILE).c_str(), TraceToOpen.c_str());
    MessageBeep(MB_ICONHAND);
    MessageBox(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr, text,
               LoadString(calyra::IDS_ERROR_LOADING_FILE).c_str(), MB_ICONHAND | MB_OK);
    return false;
}

bool CALYRAApp::HandOverCommandLine(HWND running) {
    const std::string block = calyra::MakeHandOverBlock(Arguments.Argv);
    if (block.empty()) {
        return false;
    }
    return SendMessageWithData(running, kMsgCommandLine, Arguments.Argv.size(), block.data(), block.size()) == 1;
}

LRESULT CALYRAApp::ReceiveCommandLine(WPARAM count, LPARAM) {
    const std::string* block = ReceivedMessageData();
    if (!block) {
        return 0;
    }
    const std::vector<std::string> args = calyra::SplitHandOverBlock(*block, count);
    if (args.empty()) {
        return 1;
    }
    // The second start waits for this answer: the line is taken up once
    // the answer has gone, so that what it brings up (a box saying that the
    // file cannot be opened, a patient form) does not hold that start.
    OWL::TFrameWindow* frame = GetMainWindow();
    if (!frame || !frame->GetWidget()) {
        TakeUpCommandLine(args);
        return 1;
    }
    QTimer::singleShot(0, frame->GetWidget(), [this, args] { TakeUpCommandLine(args); });
    return 1;
}

void CALYRAApp::TakeUpCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        line += arg;
        line += ' ';
    }
    LogTScan("Received command line: ", line);

    // The handed-over line is the one a split path is looked up in.
    const calyra::TProgramArguments own = Arguments;
    Arguments.Argv = args;
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    Arguments = own;

    OWL::TFrameWindow* frame = GetMainWindow();
    if (frame) {
        frame->PostMessage(kMsgSendLinkHandle, reinterpret_cast<WPARAM>(frame->GetHandle()), 0);
    }
    if (!Database) {
        ConnectDatabase();
        ShowDatabaseStatus();
        if (!Database) {
            return;
        }
    }
    // A patient named on the line who does not match the current one
    // takes that one's place: a recording linked with the partner ends
    // first (the partner is told to stop too); with the link up and a
    // recording time given, review mode follows.
    bool patientNamed = false;
    if (!CommandLinePatient.LastName.empty() || !CommandLinePatient.PatientId.empty()) {
        if (!CommandLinePatientMatches(CommandLinePatient, CurrentPatient)) {
            if (TScanRecordingLinked && RealTimeRunning) {
                EndRecording();
            }
            if (Mode != mdPatient) {
                ClosePatient();
            }
            SelectCommandLinePatient();
        }
        patientNamed = true;
    }
    if (TScanActive() && patientNamed && LinkTime != 0) {
        EnterReviewMode();
    }

    // Exactly one of: the recording at the partner's time, the trace named
    // on the line, or (a line naming neither a patient nor a trace) the
    // partner program for the selected patient.
    if (LinkTime != 0) {
        OpenTraceAtTime(LinkTime, nullptr);
        LinkTime = 0;
    } else if (!TraceToOpen.empty()) {
        OpenCommandLineTrace();
    } else if (PatientSelected && !patientNamed) {
        StartTScanProgram();
    }
}

bool CALYRAApp::CommandLinePatientMatches(const PatientRecord& commandLine, const PatientRecord& current) {
    auto same = [](const std::string& given, const std::string& own) { return given.empty() || given == own; };
    return same(commandLine.FirstName, current.FirstName) && same(commandLine.Initial, current.Initial) &&
           same(commandLine.LastName, current.LastName) && same(commandLine.Sex, current.Sex) &&
           same(commandLine.DOB, current.DOB) && same(commandLine.PatientId, current.PatientId);
}
