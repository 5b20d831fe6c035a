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
#include <numbers>
#include <utility>

namespace {

// Entry i: (cos((i + 180) degrees) + 1) / 2 — a smooth rise from 0 to 1
// and back over one turn, handed to the acquisition interface.
std::array<float, 360> MakeWaveTable() {
    std::array<float, 360> table{};
    for (int i = 0; i < 360; ++i) {
        const double radians = (i + 180) * std::numbers::pi / 180.0;
        table[static_cast<std::size_t>(i)] = static_cast<float>((std::cos(radians) + 1.0) / 2.0);
    }
    return table;
}

// The folder "Copy an entire patient disk" starts in. The design's start
// value is the floppy drive A:\; the user's home folder plays that part here.
std::string DefaultImportFolder() {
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
    ProductVersionMajor = static_cast<int>(version.ProductVersionMS >> 16);
    ProductVersionMinor = static_cast<int>(version.ProductVersionMS & 0xFFFF);

    if (Arguments.Argv.size() > 1) {
        std::vector<const char*> argv;
        for (const std::string& arg : Arguments.Argv) {
            argv.push_back(arg.c_str());
        }
        ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    }

    LoadSettings(false);
    ChooseAcquisitionBoard();
    SetColors(Colors.data());

    std::setlocale(LC_ALL, "");
}

TClyDocManager* CALYRAApp::GetClyDocManager() const { return dynamic_cast<TClyDocManager*>(GetDocManager()); }

int CALYRAApp::Run() {
    const int code = OWL::TApplication::Run();
    if (SessionEnded) {
        throw calyra::TXEndSession();
    }
    return code;
}

void CALYRAApp::EndSession() {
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
    for (OWL::TDocument* doc : std::vector<OWL::TDocument*>(manager->GetDocList())) {
        if (!doc->IsDirty() || IsLiveDocument(*doc)) {
            continue;
        }
        // Only a recording the database does not hold is kept. A stored
        // one counts as changed through its analyses too (the automatic
        // zoom's empty EMG summary among them); it is in the database
        // already.
        auto* trace = dynamic_cast<TDataDocument*>(doc);
        RawDataFile* recording = trace && trace->GetTraceNumber() == 0 ? trace->GetData() : nullptr;
        if (recording) {
            const std::string path = calyra::KeepRecording(*recording);
            std::fprintf(stderr, path.empty() ? "Calyra: an unsaved recording could not be kept.\n"
                                              : "Calyra: unsaved recording kept as %s\n",
                         path.c_str());
        }
        doc->SetDirty(false);
    }
}

void CALYRAApp::ReportRecoveredFiles() {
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
