// The application object: construction, the end of a session and the
// small accessors. Closing is in Closing.cpp.

#include "app/shell/CALYRAApp.h"
#include "app/shell/ReferenceImages.h"

#include "app/acquisition/MeasurementDialogs.h"
#include "app/acquisition/TScanLinkChannel.h"
#include "app/acquisition/Metronome.h"
#include "app/acquisition/MetronomeSounds.h"
#include "app/patients/QueryService.h"
#include "app/acquisition/RecordingResources.h"
#include "app/acquisition/LiveModeResources.h"
#include "app/acquisition/SkullDemoResources.h"
#include "app/acquisition/TScanRecordingResources.h"
#include "data/RawDataFile.h"

#include "app/settings/Preset.h"
#include "app/settings/PresetEditor.h"
#include "app/settings/PresetSheetRecord.h"
#include "app/settings/PresetStrings.h"

#include "app/shell/ClyDocManager.h"
#include "app/shell/EndSession.h"
#include "app/shell/KeptChanges.h"
#include "app/shell/ModeResources.h"
#include "app/shell/ProgramResources.h"
#include "app/shell/ProgramStrings.h"
#include "app/shell/ProgramVersion.h"
#include "app/shell/RecoveredFiles.h"
#include "app/shell/RestartLoop.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Harbor.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Mutex.h"

#include "database/FirebirdDatabase.h"

#include <QCoreApplication>

#include <QTimer>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Entry i: (cos((i + 180) degrees) + 1) / 2 — a smooth rise from 0 to 1
// and back over one turn, handed to the acquisition interface.
std::array<float, 360> MakeWaveTable() {
    std::array<float, 360> table{};
    for (int i = 0; i < 360; ++i) {
        // Entry 0 is 0 (cosine of 180 degrees is -1), entry 90 is 0.5, entry 180 is the peak of 1
        // and entry 270 is 0.5 again.
        const double radians = (i + 180) * std::numbers::pi / 180.0;
        table[static_cast<std::size_t>(i)] = static_cast<float>((std::cos(radians) + 1.0) / 2.0);
    }
    return table;
}

// The folder "Copy an entire patient disk" starts in. The design's start
// value is the floppy drive A:\; the user's home folder plays that part here.
std::string DefaultImportFolder() {
    // An unset and an empty HOME both lead to "/". Otherwise a slash is appended, so "/home/user"
    // becomes "/home/user/".
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/" : std::string("/");
}

} // namespace

CALYRAApp::CALYRAApp(const calyra::TProgramArguments& args) : OWL::TApplication("Calyra"), Arguments(args) {
    nCmdShow = args.CmdShow;
    AppMutex = std::make_unique<OWL::TMutex>("Calyra_App_Mutex");

    // Start values.
    Mode = 0;
    LinkTime = 0;
    TScanWindow = nullptr;
    TScanLinkKind = 0;
    SettleTime = 500;
    FacePicture = "fface.bmp";
    // Reserves capacity only: both filter lists stay empty here. The sizes match the three EGN and
    // eight EMG channel records.
    EGNFilters.reserve(3);
    EMGFilters.reserve(8);
    PatientSelected = false;

    // The program's module is the view libraries' resource module too.
    calyra::AddProgramStrings(GetResources());
    calyra::AddProgramResources(GetResources());
    calyra::AddModeResources(GetResources());
    calyra::AddRecordingResources(GetResources());
    calyra::AddLiveModeResources(GetResources());
    calyra::AddSkullDemoResources(GetResources());
    calyra::AddTScanRecordingResources(GetResources());
    calyra::AddPresetStrings(GetResources());
    AddPresetSheetResources(GetResources());
    SetClyModule(this);
    PatientSortOrder = 1;
    Channels.fill(ChannelRecord(0, 0, 0, ""));

    ImportFolder = DefaultImportFolder();
    WaveTable = MakeWaveTable();

    const calyra::TVersionBlock& version = calyra::ProgramVersionBlock();
    // The major number is in the upper 16 bits and the minor number in the lower 16, so 0x00030002
    // gives 3 and 2.
    ProductVersionMajor = static_cast<int>(version.ProductVersionMS >> 16);
    ProductVersionMinor = static_cast<int>(version.ProductVersionMS & 0xFFFF);

    // The first argument is the program itself, so parsing is needed only from two upwards. The
    // pointers borrow the strings of the member Arguments and stay valid during the call. The
    // array has no closing null pointer, so the parser must keep to the count.
    if (Arguments.Argv.size() > 1) {
        std::vector<const char*> argv;
        for (const std::string& arg : Arguments.Argv) {
            argv.push_back(arg.c_str());
        }
        ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    }

    // The settings come before the next two steps, which use what was loaded: the board choice
    // reads AcquisitionBoard, and SetColors hands the graph colours to the views.
    LoadSettings(false);
    ChooseAcquisitionBoard();
    SetColors(Colors.data());

    std::setlocale(LC_ALL, "");
}

// Gives null both before there is a manager and when the manager is of another class, so callers
// must check the result.
TClyDocManager* CALYRAApp::GetClyDocManager() const { return dynamic_cast<TClyDocManager*>(GetDocManager()); }

// The exception is thrown only after the base class has returned from the message loop, so it
// never has to pass through an event handler. The exit code is dropped in that case.
int CALYRAApp::Run() {
    const int code = OWL::TApplication::Run();
    if (SessionEnded) {
        throw calyra::TXEndSession();
    }
    return code;
}

void CALYRAApp::EndSession() {
    // Set before the window goes, so that Run finds the flag however the loop comes to end.
    SessionEnded = true;
    if (OWL::TFrameWindow* frame = GetMainWindow(); frame && frame->IsWindow()) {
        frame->Destroy();
    }
    QCoreApplication::exit(0);
}

void CALYRAApp::KeepUnsavedDocuments() {
    OWL::TDocManager* manager = GetDocManager();
    if (!manager) {
        return;
    }
    // Walks a copy of the document list, so a change to the manager's own list during the loop
    // cannot upset the iteration.
    for (OWL::TDocument* doc : std::vector<OWL::TDocument*>(manager->GetDocList())) {
        if (!doc->IsDirty() || IsLiveDocument(*doc)) {
            continue;
        }
        // Only a recording the database does not hold is kept. A stored
        // one counts as changed through its analyses too (the automatic
        // zoom's empty EMG summary among them); it is in the database
        // already, and only what the user changed of it is kept.
        auto* trace = dynamic_cast<TDataDocument*>(doc);
        // Trace number 0 means not stored, so this branch and the next exclude each other. A
        // document with a parent is skipped here, which leaves its root document to record the
        // edits.
        if (trace && trace->GetTraceNumber() != 0 && !trace->GetParentDoc()) {
            KeepStoredRecordingChange(*trace);
        }
        RawDataFile* recording = trace && trace->GetTraceNumber() == 0 ? trace->GetData() : nullptr;
        if (recording) {
            const std::string path = calyra::KeepRecording(*recording);
            // Both formats get the path as argument; the failure text has no placeholder, and
            // printf ignores a surplus argument.
            std::fprintf(stderr, path.empty() ? "Calyra: an unsaved recording could not be kept.\n"
                                              : "Calyra: unsaved recording kept as %s\n",
                         path.c_str());
        }
        // Reached by every changed document that is not live, whatever its kind and whether or not
        // keeping it succeeded, so that none still counts as changed when the program closes.
        doc->SetDirty(false);
    }
}

void CALYRAApp::KeepStoredRecordingChange(TDataDocument& trace) {
    calyra::TKeptChange change;
    change.TraceNumber = trace.GetTraceNumber();
    // A document may have no path, and a std::string must not be made from a null pointer.
    change.TraceName = trace.GetDocPath() ? trace.GetDocPath() : "";
    change.Edits = trace.UnstoredEdits();
    // A stored recording can count as changed through its analyses alone. Then there is no user
    // edit to keep, and no file is written.
    if (change.Edits.Empty()) {
        return;
    }
    const std::string path = calyra::KeepChange(change);
    std::fprintf(stderr, path.empty() ? "Calyra: the unsaved changes of a stored recording could not be kept.\n"
                                      : "Calyra: unsaved changes of a stored recording kept as %s\n",
                 path.c_str());
}

void CALYRAApp::ReportRecoveredFiles() {
    ReportRecoveredRecordings();
    OfferKeptChanges();
}

void CALYRAApp::ReportRecoveredRecordings() {
    const std::vector<std::string> files = calyra::TakeUnreportedRecoveries();
    if (files.empty()) {
        return;
    }
    std::string text = "When Calyra last ended, recordings that were not stored were kept as files:\n";
    for (const std::string& file : files) {
        text += "\n" + file;
    }
    text += "\n\nTo store one in the database, select its patient, then drag the file from the folder " +
            calyra::RecoveredFolder() + " onto the Calyra window: the recording opens, and closing it offers "
            "to save it.";
    MessageBeep(MB_ICONASTERISK);
    MessageBox(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr, text.c_str(), "Recovered Recordings",
               MB_ICONASTERISK | MB_OK);
}

namespace {

// A value outside 1 to 3 is shown as "not set" instead of failing, so an unexpected number in a
// kept file still gives a readable question.
const char* EMGTypeName(EMGFunctionType type) {
    switch (type) {
    case 1: return "Clench";
    case 2: return "Swallow";
    case 3: return "Other";
    default: return "not set";
    }
}

// What a kept change holds, one line a field.
std::string ChangeLines(const TTraceEdits& edits) {
    // Each line starts with its own line feed, so the result can follow a colon directly. The
    // tests ask whether a field is present, not whether it has content: a comment the user emptied
    // still gives a line, with empty quotes.
    std::string lines;
    if (edits.Comment) {
        lines += "\nthe comment: \"" + *edits.Comment + "\"";
    }
    if (edits.EMGType) {
        lines += std::string("\nthe functional EMG type: ") + EMGTypeName(*edits.EMGType);
    }
    if (edits.JawMarks) {
        lines += "\nthe marked jaw positions";
    }
    return lines;
}

constexpr const char* kKeptChangeCaption = "Unsaved Changes";

} // namespace

void CALYRAApp::OfferKeptChanges() {
    // The changes go into the database: without it they wait for a start
    // that has one.
    if (!Database) {
        return;
    }
    for (const std::string& path : calyra::KeptChangeFiles()) {
        // Asked before each file, because the session may have begun to end while the previous
        // question was open.
        if (calyra::IsEndingSession()) {
            return; // the rest is offered at the next start
        }
        OfferKeptChange(path);
    }
}

// The file is the record of what is still to be settled. It is removed when it is unreadable, when
// its recording is gone, after No and after a successful save. It stays when the database does not
// answer, when the save fails or when the session ends.
void CALYRAApp::OfferKeptChange(const std::string& path) {
    calyra::TKeptChange change;
    if (!calyra::ReadKeptChange(path, change)) {
        std::fprintf(stderr, "Calyra: %s holds no change of a stored recording; it was removed.\n", path.c_str());
        unlink(path.c_str());
        return;
    }
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    // The result has three cases: negative for a failed query, 0 for a trace that no longer
    // exists, and above 0 for the patient's number. Treating a failure like 0 would delete a
    // change that could still be saved.
    const int patient = Database->GetPatnumFromTrace(static_cast<int>(change.TraceNumber));
    if (patient < 0) {
        return; // the database did not answer: asked again at the next start
    }
    if (patient == 0) {
        const std::string text = "When Calyra last ended, changes to the stored recording " + change.TraceName +
                                 " were not saved, and that recording is no longer in the database:" +
                                 ChangeLines(change.Edits) + "\n\nThe changes were dropped.";
        MessageBox(owner, text.c_str(), kKeptChangeCaption, MB_ICONEXCLAMATION | MB_OK);
        unlink(path.c_str());
        return;
    }
    std::string whose;
    // The patient's name only helps the user recognise the recording. When the record is not
    // found, the sentence simply leaves it out.
    if (const std::unique_ptr<PatientRecord> record(Database->FindPatientByNumber(std::to_string(patient).c_str()));
        record) {
        whose = " of " + record->FirstName + " " + record->LastName;
    }
    const std::string text = "When Calyra last ended, changes to the stored recording " + change.TraceName + whose +
                             " were not saved:" + ChangeLines(change.Edits) +
                             "\n\nSave these changes to the stored recording?";
    MessageBeep(MB_ICONQUESTION);
    const int answer = MessageBox(owner, text.c_str(), kKeptChangeCaption, MB_ICONQUESTION | MB_YESNO);
    // Must come before the answer is used: a box closed by the end of the session gives no real
    // answer, and taking it for No would delete the file.
    if (calyra::IsEndingSession()) {
        return; // closed unanswered by the end of the session: asked again next time
    }
    // No skips the save and goes straight on to removing the file. Yes gets there only when the
    // save succeeded.
    if (answer == IDYES && !ApplyKeptChange(change)) {
        std::fprintf(stderr, "Calyra: the changes in %s could not be saved; they are offered again.\n",
                     path.c_str());
        return;
    }
    unlink(path.c_str());
}

bool CALYRAApp::ApplyKeptChange(const calyra::TKeptChange& change) {
    const int number = static_cast<int>(change.TraceNumber);
    // The patient is looked up again, since the database may have changed while the question was
    // open, and StoreTrace needs the number. Without a patient above 0 the recording is not
    // opened, and the change counts as not saved.
    const int patient = Database->GetPatnumFromTrace(number);
    const std::unique_ptr<RawDataFile> recording(
        patient > 0 ? Database->OpenTrace(std::to_string(number).c_str()) : nullptr);
    if (!recording) {
        return false;
    }
    // The edits go onto a copy just read from the database, so fields without an edit are written
    // back as they were stored. Only the same trace number coming back counts as success.
    change.Edits.ApplyTo(*recording);
    // The row of this trace number is replaced; its trace id stays.
    return Database->StoreTrace(recording.get(), patient, "", true, number) == number;
}
