// Closing the application: CanClose, which may still refuse, and the
// destructor. The order is fixed: nothing is saved until every window and
// document agreed to close, the linked program is told first, and the
// database is detached near the end, once nothing that may use it is left.
// The backup reminder comes last of the closing steps.

#include "app/shell/CALYRAApp.h"
#include "app/shell/ReferenceImages.h"
#include "app/reports/UsageReport.h"

#include "app/acquisition/MeasurementDialogs.h"
#include "app/acquisition/TScanLinkChannel.h"
#include "app/acquisition/Metronome.h"
#include "app/acquisition/MetronomeSounds.h"
#include "app/patients/QueryService.h"
#include "data/RawDataFile.h"

#include "app/settings/Preset.h"
#include "app/settings/PresetSheetRecord.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/EndSession.h"
#include "app/shell/NotifyForm.h"
#include "app/shell/SplashDialog.h"
#include "database/FirebirdDatabase.h"
#include "docview/DisplaySettings.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Harbor.h"
#include "platform/win/Mutex.h"

#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// How long the destructor waits for the database to detach before the
// program leaves without it.
constexpr std::chrono::seconds kDetachBound{5};

// Sent to the main window with a window handle: the handle goes to the
// linked T-Scan or MatScan program; 0 tells it the window is gone.
constexpr UINT kMsgSendLinkHandle = 0x800D;

// The mode in which a real-time window samples the interface.
constexpr int kRealTimeMode = 3;

} // namespace

bool CALYRAApp::CanClose() {
    // While the session ends nobody is asked: what is not stored is kept.
    const bool endingSession = calyra::IsEndingSession();
    if (endingSession) {
        KeepUnsavedDocuments();
    } else if (!OWL::TApplication::CanClose()) {
        // A window or document refused: nothing is saved, nobody is told.
        return false;
    }
    // A running update ends (cancelled while it checks or downloads).
    if (UpdateRunning) {
        UpdateFinished();
    }
    TellLinkedProgramWindowGone();
    FlushTScanLog();
    SaveSettingsOnClose();
    StopRealTimeMode();
    // Last, once the settings are stored; never while the session ends,
    // which a modal question would hold up.
    if (!endingSession) {
        CheckBackupReminder();
    }
    StopReportThread();
    return true;
}

void CALYRAApp::TellLinkedProgramWindowGone() {
    if (OWL::TFrameWindow* frame = GetMainWindow(); frame && frame->IsWindow()) {
        frame->SendMessage(kMsgSendLinkHandle, 0, 0);
    }
}

void CALYRAApp::SaveSettingsOnClose() {
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        // The settings store could not be written: closing goes on.
        std::fprintf(stderr, "Calyra: the settings could not be saved: %s\n", e.what());
    }
}

void CALYRAApp::StopRealTimeMode() {
    // A recording still running stops here: the interface and the
    // metronome are stopped before the windows go.
    if (RealTimeRunning || RecordingStarting) {
        EndRecording();
    }
    if (Mode != kRealTimeMode) {
        return;
    }
    StopRealTimeTimer();
    // The jaw-tracker set-up's windows and its tutorial go while the main
    // window still holds them.
    if (CalibrationView) {
        Close3DCalibration();
    }
}

CALYRAApp::~CALYRAApp() {
    // A usage report still on its way ends first: it reads the database.
    calyra::StopUsageReportThread();
    // The poll thread ends before anything it reaches goes.
    StopReportThread();
    // The practice software is no longer answered once the program ends.
    QueryService.reset();
    // A splash still open (the program ends before it closed) goes first,
    // while its main window still holds it.
    TSplashDialog::Remove(SplashDialog, SplashTimer);
    // So do notices still sliding or showing.
    TNotifyForm::FreeAll();
    // The partner is let go first: nothing it sends is handled while the
    // program ends.
    StopTScanLink();
    // The board fills a file that a document owns (the live EMG monitor's):
    // it stops before the documents go.
    StopAcquisitionForExit();
    // The documents and their views go first: they may still use the
    // database, the presets and this module.
    delete SetDocManager(nullptr);
    RemoveMailAttachments();
    ReleasePresets();
    ImageLibraries.clear();
    Printer.reset();
    // The next start is a first start again.
    AppMutex.reset();
    DetachDatabase();
    // A verified update chosen to be installed on exit goes to the
    // installer once the database is let go.
    if (InstallUpdateAtExit) {
        InstallProgramUpdate();
    }
    Updates.reset();
    FlushTScanLog();
    if (GetClyModule() == this) {
        SetClyModule(nullptr);
    }
}

void CALYRAApp::StopAcquisitionForExit() {
    if (!AcquisitionInterface) {
        return;
    }
    AcquisitionInterface->Stop();
    AcquisitionInterface->SetDataFile(nullptr);
    LiveEMGRunning = false;
}

void CALYRAApp::ReleasePresets() {
    OrderedPresets.clear();
    PresetList.reset();
    EMGActivityPreset.reset();
    BiteRegistrationPreset.reset();
    AnimationPreset.reset();
    TScanPreset.reset();
    MatScanPreset.reset();
}

void CALYRAApp::DetachDatabase() {
    FirebirdDatabase* database = nullptr;
    {
        std::lock_guard<std::mutex> lock(DatabaseLock);
        database = std::exchange(Database, nullptr);
    }
    if (!database) {
        return;
    }
    // The detach waits for the engine's locks, which another process may
    // hold for ever: it gets a bound, and the program leaves without it
    // when the bound passes (the settings are written by then).
    if (!calyra::RunBounded([database] { delete database; }, kDetachBound)) {
        std::fprintf(stderr, "Calyra: the database did not detach within %lld s; leaving without it.\n",
                     static_cast<long long>(kDetachBound.count()));
        std::fflush(stderr);
        std::_Exit(0);
    }
}
