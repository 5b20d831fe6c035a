// The windows of a recording: the metronome child and its place in the MDI
// client, the measurements asked before the recording starts, and the
// timer of the idle check.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/Metronome.h"
#include "app/acquisition/MetronomeSounds.h"
#include "app/acquisition/MetronomeWindow.h"
#include "app/acquisition/RecordingResources.h"
#include "app/settings/Preset.h"
#include "data/RawDataFile.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/Frame.h"

#include <QTimer>

namespace {

// How often the idle check looks at a running recording (ms).
constexpr int kMonitorInterval = 50;

// Graph types of the real-time window.
constexpr int kGraphSweep = 0;
constexpr int kGraphXY = 1;
constexpr int kGraphChewXY = 2;
constexpr int kGraphAverageLevels = 3;
constexpr int kGraphFilteredSweep = 4;

// EMG functions and EGN functions written into the recording.
constexpr std::uint16_t kEMGClench = 1;
constexpr std::uint16_t kEMGSwallow = 2;
constexpr std::uint16_t kEMGOther = 3;
constexpr std::uint16_t kEGNRangeOfMotion = 1;
constexpr std::uint16_t kEGNTENS = 2;
constexpr std::uint16_t kEGNFreewaySpace = 3;
constexpr std::uint16_t kEGNOther = 4;
constexpr std::uint16_t kEGNVelocity = 5;

} // namespace

bool CALYRAApp::SetUpRecordingMeasurements(int& graphType) {
    RawDataFile& file = *RecordingFile;
    const TPreset& preset = *CurrentPreset;
    const int display = preset.GetDisplayType();
    graphType = kGraphSweep;

    if (RecordMusclesA || RecordMusclesB || RecordMusclesC || RecordMusclesD) {
        file.EMGFunction(preset.GetClench() ? kEMGClench : preset.GetSwallow() ? kEMGSwallow : kEMGOther);
    }
    if (RecordJawTracking || RecordRotation) {
        if (display == 'A') {
            graphType = kGraphXY;
        } else if (display == 'M' || display == 'O') {
            graphType = kGraphChewXY;
        }
        std::uint16_t function = kEGNOther;
        if (preset.GetROM()) {
            function = kEGNRangeOfMotion;
        } else if (preset.GetJTTENS()) {
            function = kEGNTENS;
        } else if (preset.GetFreewaySpace()) {
            function = kEGNFreewaySpace;
        } else if (preset.GetVelocity()) {
            function = kEGNVelocity;
        }
        file.EGNFunction(function);
        file.SetEGNType(0);
    }
    if (display == 'F') {
        graphType = kGraphAverageLevels;
    } else if (display == 'E') {
        graphType = kGraphFilteredSweep;
    }
    return true;
}

void CALYRAApp::OpenRecordingWindows(int) {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    if (!client) {
        return;
    }
    if (RecordingFile && RecordingFile->Metronome() != 0) {
        MetronomeWindow = new TMetronomeWindow(nullptr);
        MetronomeChild = new OWL::TMDIChild(*client, "Metronome", MetronomeWindow);
        MetronomeChild->Create();
        MetronomeWaves = std::make_unique<TMetronomeSounds>();
        // The metronome takes the right fifth of the client area.
        const OWL::TRect area = client->GetClientRect();
        const int fifth = area.Width() / 5;
        MetronomeChild->MoveWindow(area.Width() - fifth, 0, fifth - 1, area.Height(), true);
        MetronomeChild->ShowWindow(SW_SHOWNORMAL);
        StartMetronome();
    }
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
    StopMetronome();
}

void CALYRAApp::FreezeDisplays(bool) {}

void CALYRAApp::RestartDisplays() {}

void CALYRAApp::MoveDisplaysBack(unsigned int frame, bool) {
    if (RecordingFile) {
        RecordingFile->SetOffset(frame);
    }
}

void CALYRAApp::PauseFromStatusDialog() { PauseRecording(); }
