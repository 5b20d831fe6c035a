// The command line of the program: the switches that pass a patient and
// the linked program's window and recording time, the trace file to open
// after start-up, and opening that trace.

#include "app/shell/CALYRAApp.h"

#include "app/shell/ClyDocManager.h"
#include "app/shell/ClyDocTemplate.h"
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
constexpr DWORD_PTR kCopyDataTag = 9275;
constexpr UINT kMsgPracticeQuery = 0x801D;

// The hand-over: the block's size, and the messages of the running instance.
constexpr std::size_t kHandOverBlock = 512;
constexpr UINT kMsgCommandLine = 0x800C;
constexpr UINT kMsgSendLinkHandle = 0x800D;

// The longest path the parser takes, terminating zero included.
constexpr std::size_t kMaxPath = 260;

void ToUpper(std::string& text) {
    for (char& c : text) {
        c = static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c)));
    }
}

// The value of -R: two 8-digit hexadecimal numbers, high word first; a
// number that cannot be read counts as 0.
unsigned long long ParseLinkTime(const std::string& value) {
    unsigned int high = 0;
    unsigned int low = 0;
    std::sscanf(value.c_str(), "%08X%08X", &high, &low);
    return (static_cast<unsigned long long>(high) << 32) | low;
}

// The extension of a path (from the last '.' of its file name), empty
// when it has none.
std::string Extension(const std::string& path) {
    const std::size_t name = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name)) {
        return {};
    }
    return path.substr(dot);
}

} // namespace

void CALYRAApp::ParseCommandLine(int argc, const char* const* argv) {
    CommandLinePatient = PatientRecord();
    TraceToOpen.clear();
    CommandLineDatabase.clear();
    CommandLineServer.clear();
    long day = 0;
    long month = 0;
    long year = 0;
    const std::string rawLine = Arguments.CommandLine();

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (!arg.empty() && arg[0] == '-') {
            const char letter = static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(arg.size() > 1 ? arg[1] : 0)));
            std::string value = arg.size() > 2 ? arg.substr(2) : std::string();
            bool hasValue = !value.empty();
            if (!hasValue && i + 1 < argc) {
                const char* next = argv[i + 1] ? argv[i + 1] : "";
                if (next[0] == '-') {
                    continue; // the next argument is a switch of its own: this letter is dropped
                }
                value = next;
                hasValue = true;
                ++i;
            }
            if (letter == 'Z') {
                nCmdShow = SW_SHOWMINIMIZED;
                continue;
            }
            if (!hasValue) {
                continue; // a switch at the end of the line sets nothing
            }
            ToUpper(value);
            switch (letter) {
            case 'A':
            case 'H':
                // The partner program's window: only ever compared and
                // passed back, never used as a window of this process.
                LinkWindow = reinterpret_cast<HWND>(static_cast<std::intptr_t>(std::strtol(value.c_str(), nullptr, 0)));
                LinkKind = letter == 'A' ? 2 : 1;
                break;
            case 'D': day = std::atol(value.c_str()); break;
            case 'M': month = std::atol(value.c_str()); break;
            case 'Y': year = std::atol(value.c_str()); break;
            case 'F': CommandLinePatient.FirstName = value; break;
            case 'I': CommandLinePatient.Initial = value; break;
            case 'L': CommandLinePatient.LastName = value; break;
            case 'S': CommandLinePatient.Sex = value; break;
            case 'N':
                value.erase(value.find_last_not_of(' ') + 1);
                CommandLinePatient.PatientId = value;
                break;
            case 'R': LinkTime = ParseLinkTime(value); break;
            case 'O': CommandLineServer = value; break;
            case 'P': CommandLineDatabase = value; break;
            default: break; // other letters are accepted and not used
            }
            continue;
        }

        // A path: the shell may have split one with blanks into several
        // arguments, so it is taken from the whole line from where it starts.
        const std::size_t at = rawLine.find(arg);
        std::string text = (at != std::string::npos && !arg.empty()) ? rawLine.substr(at) : arg;
        if (text.size() >= kMaxPath) {
            text.resize(kMaxPath - 1);
        }
        std::string extension = Extension(text);
        if (extension.empty()) {
            continue;
        }
        ToUpper(extension);
        // The path ends with its ".TRC" or ".FDB": what the whole line has
        // after it belongs to other arguments.
        auto pathUpTo = [&](std::size_t mark) {
            std::string path = text.substr(0, text.size() - extension.size() + mark + 4);
            if (!path.empty() && path.back() == '"') {
                path.pop_back();
            }
            if (!path.empty() && path.front() == '"') {
                path.erase(0, 1);
            }
            return path;
        };
        if (const std::size_t trc = extension.find(".TRC"); trc != std::string::npos) {
            TraceToOpen = pathUpTo(trc);
            break;
        }
        if (const std::size_t fdb = extension.find(".FDB"); fdb != std::string::npos) {
            CommandLineDatabase = pathUpTo(fdb);
            break;
        }
    }

    if (day != 0 || month != 0 || year != 0) {
        CommandLinePatient.SetBirthDate(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                                        static_cast<unsigned short>(day));
    }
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
    if (load == calyra::TRecordingLoad::Cancelled) {
        cancelled = true;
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
    if (tpl && OpenTraceDocument(*tpl, TraceToOpen, cancelled)) {
        // The recording is as its file holds it: closing it asks nothing.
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
    std::string block;
    for (const std::string& arg : Arguments.Argv) {
        block.append(arg.c_str()); // up to an embedded NUL, as the C string it is
        block.push_back('\0');
    }
    block.push_back('\0');
    // A line that does not fit is not handed over, rather than cut.
    if (block.size() > kHandOverBlock) {
        return false;
    }
    return SendMessageWithData(running, kMsgCommandLine, Arguments.Argv.size(), block.data(), block.size()) == 1;
}

LRESULT CALYRAApp::ReceiveCommandLine(WPARAM count, LPARAM) {
    const std::string* block = ReceivedMessageData();
    if (!block) {
        return 0;
    }
    // At most `count` strings, and never past the block's end.
    const std::size_t size = std::min(block->size(), kHandOverBlock);
    std::vector<std::string> args;
    for (std::size_t at = 0; args.size() < count && at < size;) {
        const std::size_t end = block->find('\0', at);
        if (end == std::string::npos || end >= size) {
            break; // an unterminated last string is dropped
        }
        args.push_back(block->substr(at, end - at));
        at = end + 1;
    }
    if (args.empty()) {
        return 1;
    }
    if (LinkLogging) {
        std::ofstream log(LinkLogFile, std::ios::app);
        log << "Received command line: ";
        for (const std::string& arg : args) {
            log << arg << ' ';
        }
        log << '\n';
    }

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
            return 1;
        }
    }
    // A patient named on the line who does not match the current one
    // takes that one's place (ending a linked recording comes with the
    // T-Scan link); with the link up and a recording time given, review
    // mode follows.
    bool patientNamed = false;
    if (!CommandLinePatient.LastName.empty() || !CommandLinePatient.PatientId.empty()) {
        if (!CommandLinePatientMatches(CommandLinePatient, CurrentPatient)) {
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

    // Exactly one of: the recording at the linked program's time (shown
    // once the link exists), the trace named on the line, or (with the
    // link) the partner program for the selected patient.
    if (LinkTime != 0) {
        LinkTime = 0;
    } else if (!TraceToOpen.empty()) {
        OpenCommandLineTrace();
    }
    return 1;
}

bool CALYRAApp::CommandLinePatientMatches(const PatientRecord& commandLine, const PatientRecord& current) {
    auto same = [](const std::string& given, const std::string& own) { return given.empty() || given == own; };
    return same(commandLine.FirstName, current.FirstName) && same(commandLine.Initial, current.Initial) &&
           same(commandLine.LastName, current.LastName) && same(commandLine.Sex, current.Sex) &&
           same(commandLine.DOB, current.DOB) && same(commandLine.PatientId, current.PatientId);
}

LRESULT CALYRAApp::EvCopyData(WPARAM, LPARAM data) {
    const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(data);
    if (!Database || !record || record->dwData != kCopyDataTag || record->cbData > CopyDataBuffer.size() ||
        !record->lpData) {
        return 0;
    }
    CopyDataBuffer.fill(0);
    std::memcpy(CopyDataBuffer.data(), record->lpData, record->cbData);
    // The record's second 32-bit word names the query.
    std::uint32_t query = 0;
    std::memcpy(&query, CopyDataBuffer.data() + 4, sizeof query);
    if (query == 0) {
        return 0;
    }
    if (OWL::TFrameWindow* frame = GetMainWindow()) {
        frame->PostMessage(kMsgPracticeQuery, query, 0);
    }
    return 1;
}
