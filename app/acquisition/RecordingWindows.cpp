// The windows of a recording: the metronome child and its place in the MDI
// client, the measurements asked before the recording starts, and the
// timer of the idle check.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/ChewingPrompt.h"
#include "app/acquisition/MeasurementDialogs.h"
#include "app/acquisition/Metronome.h"
#include "app/acquisition/MetronomeSounds.h"
#include "app/acquisition/RealTimeWindow.h"
#include "app/acquisition/RecordStatusDialog.h"
#include "app/acquisition/RecordingCodes.h"
#include "app/acquisition/RecordingResources.h"
#include "app/patients/RegistryKey.h"
#include "app/settings/Preset.h"
#include "app/shell/MDIFrame.h"
#include "data/RawDataFile.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/Frame.h"
#include "views/jva/MetronomeWindow.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The record status dialog's text: the prompt's characters, and where
// the name starts and how long it may be.
constexpr std::size_t kPromptChars = 80;
constexpr std::size_t kNameOffset = 81;
constexpr std::size_t kNameChars = 16;

// How often the idle check looks at a running recording (ms).
constexpr int kMonitorInterval = 50;

// The jaw tracker's vertical channel and the factor that turns a maximum
// opening in millimetres over the channel's calibration into a raw threshold.
constexpr int kVerticalChannel = 1;
constexpr int kNoSlot = 255;
constexpr double kThresholdFactor = 0.0125;
constexpr int kClenchOpening = 50;

// Whether the jaw tracker is zeroed with the teeth together before a
// jaw-tracking recording. Only a freeway-space recording shown as 'B' or
// 'C' measures from the jaw at rest; a ZQV TENS recording, a
// joint-vibration recording and every other one zero with the teeth
// together.
bool ZeroesWithTeethTogether(const TPreset& preset, bool zqvTENS, bool vibration) {
    if (zqvTENS || vibration) {
        return true;
    }
    const int display = preset.GetDisplayType();
    return !(preset.GetFreewaySpace() && (display == 'B' || display == 'C'));
}

} // namespace

bool CALYRAApp::SetUpRecordingMeasurements(GraphType& graphType) {
    RawDataFile& file = *RecordingFile;
    const TPreset& preset = *CurrentPreset;
    const int display = preset.GetDisplayType();
    graphType = SweepGraphType;

    if (RecordVibration && !AskJointMeasurements()) {
        return false;
    }
    if (RecordJawTracking && (display == 'M' || display == 'N') && !AskChewingInfo(file)) {
        return false;
    }
    if (RecordMusclesA || RecordMusclesB || RecordMusclesC || RecordMusclesD) {
        file.EMGFunction(preset.GetClench()    ? calyra::recording::kEMGClench
                         : preset.GetSwallow() ? calyra::recording::kEMGSwallow
                                               : calyra::recording::kEMGOther);
    }
    if (RecordJawTracking || RecordRotation) {
        const bool zqvTENS = ZQVMode && RecordMusclesB && preset.GetJTTENS();
        ZeroTeethTogether = ZeroesWithTeethTogether(preset, zqvTENS, RecordVibration);
        if (zqvTENS) {
            // A ZQV TENS recording: the jaw's TENS sweep beside its X-Y
            // picture, with the patient's Shimbashi measurements.
            graphType = TENSSweepGraphType;
            if (ShimbashiNumber == 0) {
                EditShimbashiMeasurements();
            }
            file.SetZQVToothWidth(ZQVToothWidth);
            file.SetShimbashiNumber(ShimbashiNumber);
            file.SetZQVGoldenVertical(ZQVGoldenVertical);
        } else if (display == 'A') {
            graphType = XYGraphType;
        } else if (display == 'M' || display == 'O') {
            graphType = ChewXYGraphType;
        }
        std::uint16_t function = calyra::recording::kEGNOther;
        if (preset.GetROM()) {
            function = calyra::recording::kEGNRangeOfMotion;
        } else if (preset.GetJTTENS()) {
            function = calyra::recording::kEGNTENS;
        } else if (preset.GetFreewaySpace()) {
            function = calyra::recording::kEGNFreewaySpace;
        } else if (preset.GetVelocity()) {
            function = calyra::recording::kEGNVelocity;
        }
        file.EGNFunction(function);
        file.SetEGNType(0);
        // The user may cancel the zeroing: the recording then starts
        // without a confirmed zero.
        RunEGNCalibration();
        ConfigureInterface();
    }
    if (display == 'F') {
        graphType = AverageLevelsGraphType;
    } else if (display == 'E') {
        graphType = FilteredSweepGraphType;
    }
    return true;
}

bool CALYRAApp::AskJointMeasurements() {
    RawDataFile& file = *RecordingFile;
    const int slot = file.GetChannelOrder(kVerticalChannel);
    const double gain = slot != kNoSlot ? file.gain_as_float(slot) : 0.0;
    auto threshold = [&](int opening) {
        if (gain <= 0.0) {
            return 0;
        }
        return std::min(static_cast<int>(opening / gain * kThresholdFactor),
                        static_cast<int>(file.MaximumValue()));
    };
    OWL::TFrameWindow* main = GetMainWindow();
    int raw = 0;
    if (CurrentPreset->GetClenchMetronome()) {
        MaxOpening = kClenchOpening;
        LateralDeflection = 0;
        raw = gain > 0.0 ? static_cast<int>(kClenchOpening / gain * kThresholdFactor) : 0;
    } else {
        if (file.QuickScan()) {
            TQuickScanForm form(main ? main->GetHandle() : nullptr);
            form.MaxOpening = MaxOpening;
            form.LateralDeflection =
                QuickScanEntered ? std::abs(LateralDeflection) : LateralDeflection;
            form.DeflectionSide = DeflectionSide;
            form.LeftExcursion = LeftExcursion;
            form.RightExcursion = RightExcursion;
            form.Protrusion = Protrusion;
            form.ProtrusionDirection = ProtrusionDirection;
            if (form.ShowModal() != mrOk) {
                return false;
            }
            MaxOpening = form.MaxOpening;
            LateralDeflection = form.LateralDeflection;
            DeflectionSide = form.DeflectionSide;
            LeftExcursion = form.LeftExcursion;
            RightExcursion = form.RightExcursion;
            Protrusion = form.Protrusion;
            ProtrusionDirection = form.ProtrusionDirection;
            QuickScanEntered = true;
            // A deflection to the right is stored as a negative number.
            if (DeflectionSide == 0) {
                LateralDeflection = -LateralDeflection;
            }
            file.LateralDeflection(static_cast<short>(LateralDeflection));
        } else {
            TMaxOpenBuffer buffer;
            if (MaxOpening > 0) {
                std::snprintf(buffer.Text, sizeof buffer.Text, "%2d", std::min(MaxOpening, 99));
            }
            TMaxOpenDialog dialog(main, TMaxOpenDialog::kDialogId, &buffer, this);
            if (dialog.Execute() != IDOK) {
                return false;
            }
            MaxOpening = MaxOpenFromText(buffer.Text);
        }
        raw = threshold(MaxOpening);
    }
    AcquisitionInterface->SetMaxOpening(raw);
    file.MaximumOpening(static_cast<unsigned short>(MaxOpening));
    ConfigureInterface();
    return true;
}

bool CALYRAApp::AskChewingInfo(RawDataFile& file) {
    const std::string key = SettingsKey + "\\CALYRA";
    if (!ChewInfo) {
        ChewInfo = std::make_unique<TChewInfoStruct>();
    }
    if (ChewInfo->BolusType.empty()) {
        const calyra::RegistryKey settings =
            calyra::RegistryKey::Open(HKEY_CURRENT_USER, key, false);
        ChewInfo->BolusType =
            settings.IsOpen() ? settings.ReadString("Bolus").value_or("Gum") : "Gum";
    }
    if (ChewInfo->Left == ChewInfo->Right) {
        ChewInfo->Left = 1;
        ChewInfo->Right = 0;
    }
    TChewInfoStruct copy = *ChewInfo;
    TChewInfoDialog dialog(GetMainWindow(), TChewInfoDialog::kDialogId, &copy, this);
    if (dialog.Execute() != IDOK) {
        return false;
    }
    *ChewInfo = copy;
    // The recording keeps at most 10 characters of the bolus.
    std::string bolus = ChewInfo->BolusType.substr(0, TChewInfoDialog::kBolusLength);
    file.BolusType(bolus.data());
    file.ChewingSide(ChewInfo->Left == 1 ? 1 : 2);
    const calyra::RegistryKey settings = calyra::RegistryKey::Create(HKEY_CURRENT_USER, key);
    if (settings.IsOpen()) {
        settings.WriteString("Bolus", ChewInfo->BolusType);
    }
    return true;
}

void CALYRAApp::OpenRecordingWindows(GraphType graphType) {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    if (!client || !RecordingFile || !CurrentPreset) {
        return;
    }
    const TPreset& preset = *CurrentPreset;
    OWL::TPoint origin(60, 35);
    RealTimeWindow = new TRealTimeWindow(RecordingFile.get(), origin, graphType, nullptr);
    RecordChild =
        new RecordMDIChild(*client, preset.GetName().c_str(), RealTimeWindow, false, this);
    RecordChild->Create();

    if (RecordingFile->Metronome() != 0) {
        MetronomeWindow = new TMetronomeWindow(nullptr);
        // A child the user closes is gone: the recording forgets it and
        // clicks on without a window.
        MetronomeWindow->SetClosedHandler([this] {
            MetronomeWindow = nullptr;
            MetronomeChild = nullptr;
        });
        MetronomeChild = new CALYRAMDIChild(*client, "Metronome", MetronomeWindow, false, this);
        MetronomeChild->Create();
        MetronomeWaves = std::make_unique<TMetronomeSounds>();
    } else if (graphType == TENSSweepGraphType) {
        // The jaw of a ZQV TENS recording is also drawn as an X-Y picture.
        XYWindow = new TRealTimeWindow(RecordingFile.get(), origin, XYGraphType, nullptr);
        XYChild = new RecordMDIChild(*client, "X-Y", XYWindow, false, this);
        XYChild->Create();
    }

    // The metronome takes the right fifth of the client area, or the X-Y
    // picture the right half; the recording the rest. The live EMG window
    // of ZQV mode keeps the bottom quarter below them.
    const OWL::TRect area = client->GetClientRect();
    int recordingWidth = area.Width();
    int height = area.Height();
    if (LiveEMGWindow && LiveEMGWindow->IsWindow()) {
        PlaceLiveEMGWindow();
        height -= area.Height() / 4;
    }
    if (MetronomeChild) {
        const int fifth = area.Width() / 5;
        MetronomeChild->MoveWindow(area.Width() - fifth, 0, fifth - 1, area.Height(), true);
        MetronomeChild->ShowWindow(SW_SHOWNORMAL);
        recordingWidth -= fifth;
    } else if (XYChild) {
        const int half = area.Width() / 2;
        XYChild->MoveWindow(area.Width() - half, 0, half, height, true);
        XYChild->ShowWindow(SW_SHOWNORMAL);
        recordingWidth -= half;
        XYWindow->StartDisplay(preset.GetEraseAhead());
    }
    RecordChild->MoveWindow(0, 0, recordingWidth, height, true);
    RecordChild->ShowWindow(SW_SHOWNORMAL);

    // The record status dialog: the prompt, and the name from character 81.
    PresetPrompt.fill('\0');
    // A chewing recording's prompt names the side chosen for it.
    const short side = RecordingFile->ChewingSide();
    const std::string prompt =
        side == 0 ? preset.GetPrompt() : calyra::PromptForChewingSide(preset.GetPrompt(), side == 1);
    prompt.copy(PresetPrompt.data(), kPromptChars);
    preset.GetName().copy(PresetPrompt.data() + kNameOffset, kNameChars);
    RecordStatusDialog =
        new TRecordStatusDialog(frame, TRecordStatusDialog::kDialogId, PresetPrompt.data());
    RecordStatusDialog->Create();
    RecordStatusDialog->ShowWindow(SW_SHOWNORMAL);
    RecordStatusDialog->Enable(!TScanRecordingLinked);
    RecordStatusDialog->SetHoldsData([this] { return RecordingFile && RecordingFile->SampleCount() > 0; });

    RealTimeWindow->StartDisplay(preset.GetEraseAhead());
    StartMetronome();

    RecordingMonitor = std::make_unique<QTimer>();
    RecordingMonitor->setInterval(kMonitorInterval);
    QObject::connect(RecordingMonitor.get(), &QTimer::timeout, [this] { MonitorRecording(); });
    RecordingMonitor->start();
}

void CALYRAApp::CloseRecordingWindows() {
    if (RecordingMonitor) {
        // The check may be what ends the recording: the timer goes once
        // its signal has returned.
        RecordingMonitor->stop();
        RecordingMonitor.release()->deleteLater();
    }
    if (RecordChild) {
        if (RealTimeWindow) {
            RealTimeWindow->EndDisplay();
        }
        RecordChild->Destroy();
        delete RecordChild;
        RecordChild = nullptr;
        RealTimeWindow = nullptr;
    }
    StopMetronome();
    if (XYChild) {
        if (XYWindow) {
            XYWindow->EndDisplay();
        }
        XYChild->Destroy();
        delete XYChild;
        XYChild = nullptr;
        XYWindow = nullptr;
    }
    if (RecordStatusDialog) {
        RecordStatusDialog->CloseWindow(IDCANCEL);
        delete RecordStatusDialog;
        RecordStatusDialog = nullptr;
    }
}

void CALYRAApp::FreezeDisplays(bool freeze) {
    for (TRealTimeWindow* window : {RealTimeWindow, XYWindow}) {
        if (window) {
            window->PauseDisplay(freeze);
        }
    }
}

void CALYRAApp::RestartDisplays() {
    if (XYWindow && RealTimeWindow) {
        RealTimeWindow->ReStartDisplay(false);
        XYWindow->ReStartDisplay(false);
    } else if (RealTimeWindow) {
        RealTimeWindow->ReStartDisplay(CurrentPreset && CurrentPreset->GetEraseAhead());
    }
}

void CALYRAApp::MoveDisplaysBack(unsigned int frame, bool restart) {
    if (!RecordingFile) {
        return;
    }
    if (!RealTimeWindow) {
        RecordingFile->SetOffset(frame);
        return;
    }
    RealTimeWindow->SetFileOffset(frame);
    if (restart) {
        RealTimeWindow->ReStartDisplay(CurrentPreset && CurrentPreset->GetEraseAhead());
    }
}

void CALYRAApp::PauseFromStatusDialog() {
    if (RecordStatusDialog && RecordStatusDialog->IsWindow() &&
        RecordStatusDialog->IsEnabledForPause()) {
        // Through the dialog, so that its Pause and Resume buttons follow.
        // Its own pause, not its toggle: the recording may have been resumed
        // by another way than the dialog, and must not be resumed here.
        RecordStatusDialog->CmPause();
    } else {
        PauseRecording();
    }
}
