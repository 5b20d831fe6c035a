// Recording control: arming a preset, starting, pausing, resuming,
// restarting, abandoning and ending a recording, and the idle check that
// ends a full recording or reports an interface error. All of it runs on
// the user-interface thread; the interface fills the recording file from a
// thread of its own.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/KeptRecording.h"
#include "app/acquisition/Metronome.h"
#include "app/acquisition/MetronomeSounds.h"
#include "app/acquisition/RecordingCodes.h"
#include "app/acquisition/RecordStatusDialog.h"
#include "app/acquisition/RecordingResources.h"
#include "app/settings/Preset.h"
#include "app/settings/PresetBar.h"
#include "app/shell/ModeResources.h"
#include "app/shell/ProgramStrings.h"
#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/WaitCursor.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Harbor.h"
#include "platform/owl/KeyTargets.h"
#include "platform/owl/Menu.h"
#include "platform/win/FileTime.h"
#include "platform/win/MessageBox.h"
#include "views/emg/LiveEMGView.h"
#include "views/jva/MetronomeWindow.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr UINT kCmStartRecording = 108;
// The commands of the special presets, which have modes of their own.
constexpr UINT kSpecialPresetCommands[] = {202, 207, 23562, 23569, 23594};

} // namespace

// ---------------------------------------------------------------------------
// Whether the hardware streams

bool CALYRAApp::IsAcquiring() const {
    return LiveEMGRunning || AcquiringBesidesMonitor();
}

bool CALYRAApp::AcquiringBesidesMonitor() const {
    // Bite registration and 3D calibration mark the acquisition running
    // while they are live; 3D calibration keeps its tick while it waits
    // stopped, so it is live while the real-time timer runs. EMG activity
    // reads single values from an idle interface and leaves through Quit
    // while live: it does not count.
    const bool calibrating3D =
        RealTimeTimerId != 0 && static_cast<bool>(LiveModeTicks[lm3DCalibration]);
    return RealTimeRunning || BiteRegAcquiring || SkullDemoSampling || calibrating3D;
}

// ---------------------------------------------------------------------------
// Helpers

void CALYRAApp::MinimiseChildren() {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    if (!client) {
        return;
    }
    OWL::TMDIChild* active = client->GetActiveMDIChild();
    for (OWL::TMDIChild* child : client->GetMDIChildren()) {
        child->ShowWindow(SW_MINIMIZE);
    }
    if (active && active->IsWindow()) {
        client->ActivateChild(active);
    }
}

void CALYRAApp::EnableFrameSizing(bool enable) {
    OWL::TFrameWindow* frame = GetMainWindow();
    HMENU menu = frame && frame->IsWindow() ? frame->GetSystemMenu(false) : nullptr;
    if (!menu) {
        return;
    }
    for (UINT command : {SC_MAXIMIZE, SC_MINIMIZE, SC_SIZE}) {
        ::EnableMenuItem(menu, command, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
    }
}

// ---------------------------------------------------------------------------
// Arming a preset

LRESULT CALYRAApp::OnSelectPreset(WPARAM id, LPARAM presetParam) {
    if (DemoMode) {
        return 0;
    }
    // The monitor of ZQV mode was made for the old preset's channels.
    if (ZQVMode) {
        StopLiveEMG(true);
    }
    if (IsAcquiring() || RecordingStarting) {
        return 0;
    }
    // The preset travels as a pointer in a posted message: only a preset
    // that is still offered is taken (the lists may have been read again
    // since the message was posted).
    auto* posted = reinterpret_cast<TPreset*>(presetParam);
    TPreset* preset = nullptr;
    for (TPreset* offered : OrderedPresets) {
        if (offered == posted) {
            preset = offered;
        }
    }
    MinimiseChildren();
    const UINT command = static_cast<UINT>(id);
    if (std::find(std::begin(kSpecialPresetCommands), std::end(kSpecialPresetCommands), command) !=
        std::end(kSpecialPresetCommands)) {
        if (OWL::TFrameWindow* main = GetMainWindow()) {
            main->PostMessage(WM_COMMAND, command, 0);
        }
        return 0;
    }
    if (!preset || !StartAcquisition(preset, true)) {
        return 0;
    }
    Mode = mdRealTime;
    DeletePresetBar();
    if (auto* frame = dynamic_cast<OWL::TFrameWindow*>(GetMainWindow())) {
        frame->SetMenuDescr(OWL::TMenuDescr(calyra::IDM_RECORDING, 1, 1, 0, 0, 0, 1, this));
        frame->LoadAcceleratorTable(calyra::IDM_RECORDING);
        const std::string caption = LoadString(calyra::IDS_PROGRAM_NAME) + " - " +
                                    LoadString(calyra::IDS_RECORD_MODE) + " [" +
                                    CurrentPreset->GetName() + "]";
        frame->SetCaption(caption.c_str());
        if (AutoRecord) {
            frame->PostMessage(WM_COMMAND, kCmStartRecording, 0);
        }
    }
    if (ZQVMode) {
        StartLiveEMG();
    }
    return 0;
}

void CALYRAApp::EditCurrentPreset() {
    if (ZQVMode) {
        StopLiveEMG(false);
    }
    if (IsAcquiring() || RecordingStarting || !CurrentPreset) {
        return;
    }
    TPreset copy(*CurrentPreset);
    if (EditPreset(copy, false) == IDOK) {
        // The edited copy is armed; the stored presets stay as they are.
        TPreset* edited = new TPreset(copy);
        CurrentPreset.reset(edited);
        StartAcquisition(edited, true);
        // The monitor is made again for the edited channels.
        if (ZQVMode) {
            StopLiveEMG(true);
        }
    }
    if (ZQVMode) {
        StartLiveEMG();
    }
}

// Start and Edit stop the monitor of ZQV mode themselves, so they stay
// usable while only the monitor samples.
void CALYRAApp::CeStartRecording(OWL::TCommandEnabler& enabler) {
    enabler.Enable(!DemoMode && AcquisitionInterface && CurrentPreset &&
                   !AcquiringBesidesMonitor() && !RecordingStarting);
}

void CALYRAApp::CeEditCurrentPreset(OWL::TCommandEnabler& enabler) {
    enabler.Enable(CurrentPreset && !AcquiringBesidesMonitor() && !RecordingStarting);
}

// ---------------------------------------------------------------------------
// Starting

void CALYRAApp::StartRecording() {
    if (DemoMode || !AcquisitionInterface) {
        return;
    }
    // The recording takes the interface from the monitor of ZQV mode.
    const bool monitorWasRunning = LiveEMGRunning;
    if (ZQVMode) {
        StopLiveEMG(false);
    }
    if (HardwareChanged()) {
        AcquisitionInterface.reset();
        InterfaceReplaced = true;
        EnterReviewMode();
        return;
    }
    if (RecordingStarting || IsAcquiring() || AcquisitionInterface->IsAcquiring()) {
        return;
    }
    TWaitCursor wait;
    if (AcquisitionInterface->Status() & calyra::recording::kStatusRateNotSupported) {
        AcquisitionInterface->ClearStatus(calyra::recording::kStatusRateNotSupported);
    }
    RecordingStarting = true;
    MinimiseChildren();
    EnableFrameSizing(false);
    if (AcquisitionInterface->Status() == calyra::recording::kStatusAbsent) {
        RecordingStarting = false;
    } else {
        Paused = false;
        if (StartAcquisition(CurrentPreset.get(), true)) {
            BeginRecording();
        } else {
            RecordingStarting = false;
        }
    }
    if (!RealTimeRunning) {
        // Nothing started: the frame can be sized again, and the monitor
        // the start stopped samples again.
        EnableFrameSizing(true);
        if (ZQVMode && monitorWasRunning) {
            StartLiveEMG();
        }
        return;
    }
    if (AutoPause && !TScanRecordingLinked) {
        PauseFromStatusDialog();
    }
}

void CALYRAApp::BeginRecording() {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    if (!frame || !frame->GetClientWindow() || !AcquisitionInterface || !RecordingFile) {
        RecordingStarting = false;
        return;
    }
    AcquisitionInterface->Reset();
    GraphType graphType = SweepGraphType;
    // The measurement forms and the zeroing prompt run modal loops: the
    // interface or the file may have gone meanwhile (the program closing).
    if (!SetUpRecordingMeasurements(graphType) || !AcquisitionInterface || !RecordingFile) {
        RecordingStarting = false;
        return;
    }
    OpenRecordingWindows(graphType);
    RealTimeRunning = true;
    if (ZQVMode && !AutoPause) {
        StartRecordingLiveEMG();
    }
    RecordingStarting = false;
    AcquisitionInterface->Start();
    GetSystemTimeAsFileTime(&RecordingStartTime);
}

// ---------------------------------------------------------------------------
// Pausing, resuming, restarting, moving back

LRESULT CALYRAApp::PauseRecording(WPARAM, LPARAM) {
    if (!AcquisitionInterface || !RealTimeRunning || Paused) {
        return 0;
    }
    AcquisitionInterface->Pause();
    Paused = true;
    FreezeDisplays(true);
    // While the recording waits, the monitor shows the muscles again.
    if (ZQVMode) {
        StartLiveEMG();
    }
    return 0;
}

LRESULT CALYRAApp::ResumeRecording(WPARAM, LPARAM) {
    if (!AcquisitionInterface || !RealTimeRunning || !Paused || !RecordingFile) {
        return 0;
    }
    const bool monitorWasRunning = LiveEMGRunning;
    if (monitorWasRunning) {
        TakeInterfaceFromMonitor(true);
        StartRecordingLiveEMG();
    }
    // A full recording of ZQV mode cannot take more: it waits to be kept.
    if (ZQVMode && !Continuous && RecordingFile->full()) {
        return 0;
    }
    if (!Continuous && ChannelCount > 0) {
        const unsigned int frame =
            RecordingFile->DataEnd() / static_cast<unsigned int>(ChannelCount);
        if (frame > 0) {
            RecordingFile->AddPause(static_cast<int>(frame));
        }
    }
    FreezeDisplays(false);
    Paused = false;
    AcquisitionInterface->Resume();
    return 0;
}

LRESULT CALYRAApp::RestartRecording(WPARAM, LPARAM) {
    if (!AcquisitionInterface || !RealTimeRunning || !RecordingFile) {
        return 0;
    }
    if (LiveEMGRunning) {
        TakeInterfaceFromMonitor(true);
    }
    RecordingFile->ClearPauses();
    AcquisitionInterface->Restart();
    RestartDisplays();
    if (MetronomeWindow) {
        ResetMetronomeState();
    }
    if (ZQVMode) {
        if (Paused) {
            StartLiveEMG();
        } else if (RecordingLiveEMGView) {
            RecordingLiveEMGView->ResetIndicators();
        }
    }
    return 0;
}

void CALYRAApp::DeleteLastPause() {
    if (!RealTimeRunning || !Paused || Continuous || !RecordingFile) {
        return;
    }
    const int count = RecordingFile->NumberOfPauses();
    const int frame = count > 0 ? RecordingFile->GetPause(count - 1) : 0;
    if (count > 0) {
        RecordingFile->DeleteLastPause();
    }
    MoveDisplaysBack(static_cast<unsigned int>(frame), count == 0);
}

// ---------------------------------------------------------------------------
// Abandoning and ending; the main menu from the recording strip

LRESULT CALYRAApp::AbandonRecording(WPARAM ask, LPARAM) {
    if (ask == calyra::kAbandonAskFirst) {
        ConfirmAbandonRecording();
        return 0;
    }
    if (LiveEMGRunning) {
        TakeInterfaceFromMonitor(false);
    }
    EndRecording();
    Paused = false;
    // The partner drops its movie of a paired recording that had begun.
    if (TScanWindow && RecordingFile && RecordingFile->SampleCount() > 0 &&
        (RecordingFile->TScanData() || RecordingFile->MatScanData())) {
        SendTScanDiscardRecording(RecordingStartTime.dwLowDateTime, RecordingStartTime.dwHighDateTime);
    }
    // The dropped samples go with the recording, so that a late "keep"
    // cannot bring them back as a document; so does a trim waiting for it.
    RecordingFile.reset();
    PendingTScanTrim = 0;
    if (AcquisitionInterface && RecordJawTracking) {
        AcquisitionInterface->SetIdle(true);
    }
    EnableFrameSizing(true);
    if (ZQVMode) {
        StartLiveEMG();
    }
    return 0;
}

bool CALYRAApp::OpenMenuFromRecordingStrip(const MSG& msg) {
    // While recording the keyboard sits in the record status strip, a
    // window of its own: Alt with a letter that is none of its buttons
    // opens the main window's menu, as it does in the main window.
    const auto key = static_cast<UINT>(msg.wParam);
    if (!RecordStatusDialog || !RecordStatusDialog->IsWindow() || key < 'A' || key > 'Z' ||
        OWL::ModalLoopActive() || RecordStatusDialog->HasMnemonic(key)) {
        return false;
    }
    OWL::TWindow* window = OWL::TWindow::FromHandle(msg.hwnd);
    while (window && window != RecordStatusDialog) {
        window = window->GetParentO();
    }
    OWL::TFrameWindow* main = GetMainWindow();
    return window && main && main->OpenMenuByMnemonic(static_cast<char>(key));
}

void CALYRAApp::ConfirmAbandonRecording() {
    // One question at a time; the recording may have ended before it came.
    if (DiscardQuestionOpen || !RecordStatusDialog) {
        return;
    }
    // The recording goes on while the user decides. Should it end by itself
    // meanwhile, it is kept as an open, unsaved document, and the answer
    // still holds for it: yes drops that document.
    const RawDataFile* asked = RecordingFile.get();
    const FILETIME askedStart = RecordingStartTime;
    OWL::TDocManager* manager = GetDocManager();
    const std::vector<OWL::TDocument*> before =
        manager ? manager->GetDocList() : std::vector<OWL::TDocument*>();
    ::MessageBeep(MB_ICONQUESTION);
    OWL::TFrameWindow* main = GetMainWindow();
    DiscardQuestionOpen = true;
    const int answer = ::MessageBox(main ? main->GetHandle() : nullptr, calyra::kDiscardRecordingQuestion,
                                    calyra::kDiscardRecordingCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    DiscardQuestionOpen = false;
    // The same recording, not one started after it.
    const bool stillRecording = RecordStatusDialog && RecordingFile.get() == asked &&
                                RecordingStartTime.dwLowDateTime == askedStart.dwLowDateTime &&
                                RecordingStartTime.dwHighDateTime == askedStart.dwHighDateTime;
    if (answer != IDYES) {
        if (RecordStatusDialog && RecordStatusDialog->IsWindow()) {
            RecordStatusDialog->SetFocus();
        }
    } else if (stillRecording) {
        RecordStatusDialog->Discard();
    } else if (OWL::TDocument* kept = manager ? calyra::FindKeptRecording(*manager, before, asked)
                                              : nullptr) {
        calyra::DropKeptRecording(*manager, kept);
    }
}

void CALYRAApp::EndRecording() {
    // A recording paired with the partner's: the partner stops too.
    if (TScanRecordingLinked) {
        StopTScanRecording();
    }
    if (AcquisitionInterface) {
        AcquisitionInterface->Stop();
        // The file goes to a document or is dropped: the interface must
        // not keep it.
        AcquisitionInterface->SetDataFile(nullptr);
    }
    RealTimeRunning = false;
    Paused = false;
    if (AcquisitionInterface && RecordJawTracking) {
        AcquisitionInterface->SetIdle(true);
    }
    CloseRecordingWindows();
    // The recording's own live levels borrow its file: they go before it.
    CloseRecordingLiveEMG();
    if (CurrentPreset && CurrentPreset->GetClenchMetronome()) {
        MaxOpening = 0;
        LateralDeflection = 0;
    }
}

void CALYRAApp::TakeInterfaceFromMonitor(bool sample) {
    StopLiveEMG(false);
    if (!AcquisitionInterface || !RecordingFile) {
        return;
    }
    // The monitor set the interface up for its own file and rate. The
    // recording's set-up comes back without a file, so that the samples
    // already recorded stay, and then the recording file is given back:
    // the interface goes on filling it from its end.
    HardwareInterface& hw = *AcquisitionInterface;
    hw.Configure(SampleRate, ChannelCount, Channels.data(), nullptr, RecordMetronome,
                 MetronomeWithoutJawData, Continuous, SampleRate * EGN12BitRecordFilter / 1000);
    hw.SetDataFile(RecordingFile.get());
    if (sample) {
        hw.Start();
        if (Paused) {
            hw.Pause();
        }
    }
}

// ---------------------------------------------------------------------------
// The idle check

void CALYRAApp::MarkLostFrames() {
    // The board wrote nothing while it failed and goes on from the frame
    // that is due after its reset: the recording gets a pause mark where
    // the gap lies, as at a resume, so the analyses do not join across it.
    if (Continuous || !RecordingFile || ChannelCount <= 0) {
        return;
    }
    const unsigned frame = RecordingFile->DataEnd() / static_cast<unsigned>(ChannelCount);
    const int pauses = RecordingFile->NumberOfPauses();
    const bool marked =
        pauses > 0 && RecordingFile->GetPause(pauses - 1) == static_cast<int>(frame);
    if (frame > 0 && !marked) {
        RecordingFile->AddPause(static_cast<int>(frame));
    }
}

void CALYRAApp::MonitorRecording() {
    if (!RealTimeRunning || !AcquisitionInterface || !RecordingFile || ErrorPromptOpen) {
        return;
    }
    HardwareInterface& hw = *AcquisitionInterface;
    // A board that failed may have stopped by itself: the recording's own
    // state, not the board's, says whether the error is to be reported.
    if (hw.Status() != 0) {
        const int code = hw.ErrorCode();
        if (code != HardwareInterface::kErrorNotReported) {
            std::string caption = hw.ErrorText();
            if (caption.empty()) {
                char text[80];
                std::snprintf(text, sizeof text, "An error occurred during recording (%d).", code);
                caption = text;
            }
            // Everything recorded so far stays in the file: the recording is
            // paused while the user decides.
            PauseRecording();
            ::MessageBeep(MB_ICONHAND);
            OWL::TFrameWindow* main = GetMainWindow();
            ErrorPromptOpen = true;
            const int answer =
                ::MessageBox(main ? main->GetHandle() : nullptr,
                             "Click OK to keep the recording, or Cancel to try again.",
                             caption.c_str(), MB_OKCANCEL | MB_ICONHAND);
            ErrorPromptOpen = false;
            if (answer == IDCANCEL) {
                AbandonRecording();
            } else {
                FinishRecording();
            }
        } else {
            MarkLostFrames();
        }
        hw.Reset();
        return;
    }
    if (!Continuous && RecordingFile->full() && !LiveModeTicks[lmBiteRegistration]) {
        if (!AutoPause || TScanRecordingLinked) {
            if (OWL::TFrameWindow* main = GetMainWindow()) {
                main->PostMessage(calyra::kMsgFinishRecording, 0, 0);
            }
        } else if (!Paused) {
            PauseFromStatusDialog();
        }
    }
}
