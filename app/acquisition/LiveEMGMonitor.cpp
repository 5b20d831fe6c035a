// The live EMG monitor of ZQV mode. Between recordings the muscles stay
// visible: a continuous file of its own, sampled at 250 Hz, is shown by a
// TLiveEMGView across the bottom quarter of the MDI client. While a
// recording samples, a second live view shows the recording's own levels
// in the same place. Only one of them samples at a time: the acquisition
// interface is shared with the recording.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/Calibration3DDocument.h"
#include "app/acquisition/LiveLevels.h"
#include "app/settings/Preset.h"
#include "app/shell/MDIFrame.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "views/egn/SkullDocument.h"
#include "views/emg/LiveEMGView.h"

namespace {

constexpr int kMonitorRate = 250;
constexpr int kLiveEMGPeriod = 50;
constexpr const char* kLiveEMGTitle = "EMG";

bool HasMuscles(const RawDataFile& file) {
    return file.MusclesAData() || file.MusclesBData() || file.MusclesCData() || file.MusclesDData();
}

// Mastication recordings show no live EMG.
bool MasticationPreset(const TPreset* preset) {
    return preset && (preset->GetDisplayType() == 'M' || preset->GetDisplayType() == 'N');
}

OWL::TMDIClient* ClientOf(OWL::TWindow* main) {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(main);
    return frame ? frame->GetClientWindow() : nullptr;
}

void Reactivate(OWL::TMDIClient& client, OWL::TMDIChild* child) {
    if (child && child->IsWindow()) {
        client.ActivateChild(child);
    }
}

} // namespace

bool CALYRAApp::IsLiveDocument(const OWL::TDocument& doc) const {
    return (LiveEMGDocument && &doc == LiveEMGDocument) ||
           (RecordingLiveEMGDocument && &doc == RecordingLiveEMGDocument) ||
           (CalibrationDocument && &doc == CalibrationDocument) ||
           (SkullDocument && &doc == SkullDocument);
}

void CALYRAApp::StartLiveEMG() {
    OWL::TMDIClient* client = ClientOf(GetMainWindow());
    if (MasticationPreset(CurrentPreset.get()) || !AcquisitionInterface || !client) {
        return;
    }
    HardwareInterface& hw = *AcquisitionInterface;
    OWL::TMDIChild* active = client->GetActiveMDIChild();
    if (!LiveEMGView) {
        if (!RecordingFile || !HasMuscles(*RecordingFile)) {
            return;
        }
        LiveEMGSavedSampleRate = SampleRate;
        SampleRate = kMonitorRate;
        RawDataFile* file = CreateDataFile(kMonitorRate).release();
        if (!file) {
            SampleRate = LiveEMGSavedSampleRate;
            return;
        }
        hw.Configure(kMonitorRate, ChannelCount, Channels.data(), file, RecordMetronome,
                     MetronomeWithoutJawData, true, kMonitorRate * EGN12BitRecordFilter / 1000);
        delete LiveEMGDocument;
        LiveEMGDocument = new TDataDocument(nullptr);
        LiveEMGDocument->AttachData(file);
        LiveEMGDocument->SetDirty(false);
        LiveEMGFile = file;
        LiveEMGFile->Continuous(true);
        hw.Start();
        LiveEMGView = new TLiveEMGView(*LiveEMGDocument, client);
        if (LiveEMGWindow) {
            LiveEMGWindow->Destroy();
            delete LiveEMGWindow;
        }
        LiveEMGWindow = new RecordMDIChild(*client, kLiveEMGTitle, LiveEMGView);
        LiveEMGWindow->Create();
        LiveEMGWindow->ShowWindow(SW_SHOWNA);
        PlaceLiveEMGWindow();
        Reactivate(*client, active);
    } else {
        // Started again on its own file: that file's rate, whatever the
        // preset's rate is (a 250 Hz file filled at 1000 Hz would show four
        // times too slow and overrun its averages).
        const int rate = LiveEMGFile->SampleRate();
        LiveEMGSavedSampleRate = SampleRate;
        SampleRate = rate;
        hw.Configure(rate, ChannelCount, Channels.data(), LiveEMGFile, RecordMetronome,
                     MetronomeWithoutJawData, true, rate * EGN12BitRecordFilter / 1000);
        hw.Start();
        PlaceLiveEMGWindow(LiveEMGView);
        Reactivate(*client, active);
    }
    LiveEMGView->RealtimeFiltering(EMGRealTimeFilter, kMonitorRate);
    LiveModeTicks[lmLiveEMGMonitor] = [this] { UpdateLiveEMG(); };
    StartRealTimeTimer(kLiveEMGPeriod);
    RecordingStarting = false;
    LiveEMGFramesAveraged = 0;
    LiveEMGRunning = true;
}

void CALYRAApp::StopLiveEMG(bool close) {
    if (!LiveEMGView) {
        return;
    }
    // Only a running monitor owns the interface: a recording that samples
    // while the monitor's window waits keeps sampling.
    if (LiveEMGRunning) {
        if (AcquisitionInterface) {
            AcquisitionInterface->Stop();
        }
        StopRealTimeTimer();
        LiveEMGRunning = false;
        LiveModeTicks[lmLiveEMGMonitor] = nullptr;
        SampleRate = LiveEMGSavedSampleRate;
        // The interface must not keep a file that may be deleted below.
        if (AcquisitionInterface) {
            AcquisitionInterface->SetDataFile(nullptr);
        }
    }
    if (!close) {
        LiveEMGFile->rewrite();
        LiveEMGView->ResetIndicators();
        LiveEMGView->Invalidate();
        return;
    }
    if (LiveEMGWindow) {
        LiveEMGWindow->Destroy();
        delete LiveEMGWindow; // and the view with it
    }
    delete LiveEMGDocument; // and its file
    LiveEMGWindow = nullptr;
    LiveEMGView = nullptr;
    LiveEMGDocument = nullptr;
    LiveEMGFile = nullptr;
}

void CALYRAApp::StartRecordingLiveEMG() {
    OWL::TMDIClient* client = ClientOf(GetMainWindow());
    if (MasticationPreset(CurrentPreset.get()) || !client) {
        return;
    }
    OWL::TMDIChild* active = client->GetActiveMDIChild();
    if (!RecordingLiveEMGView) {
        if (!RecordingFile || !HasMuscles(*RecordingFile)) {
            return;
        }
        if (RecordingLiveEMGDocument) {
            RecordingLiveEMGDocument->DetachData();
            delete RecordingLiveEMGDocument;
        }
        RecordingLiveEMGDocument = new TDataDocument(nullptr);
        RecordingLiveEMGDocument->AttachData(RecordingFile.get());
        RecordingLiveEMGDocument->SetDirty(false);
        RecordingLiveEMGView = new TLiveEMGView(*RecordingLiveEMGDocument, client);
        if (!RecordingLiveEMGChild) {
            RecordingLiveEMGChild =
                new RecordMDIChild(*client, kLiveEMGTitle, RecordingLiveEMGView);
            RecordingLiveEMGChild->Create();
            RecordingLiveEMGChild->ShowWindow(SW_SHOWNA);
        }
        PlaceLiveEMGWindow(RecordingLiveEMGView);
    }
    // The waiting monitor's window shares the place and shows no levels:
    // it stays hidden until the monitor runs again.
    if (LiveEMGWindow && LiveEMGWindow->IsWindow() && !LiveEMGRunning) {
        LiveEMGWindow->ShowWindow(SW_HIDE);
    }
    Reactivate(*client, active);
    RecordingLiveEMGView->ResetIndicators();
    LiveModeTicks[lmRecordingLiveEMG] = [this] { UpdateRecordingLiveEMG(); };
    StartRealTimeTimer(kLiveEMGPeriod);
    RecordingStarting = false;
    LiveEMGFramesAveraged = 0;
}

void CALYRAApp::CloseRecordingLiveEMG() {
    LiveModeTicks[lmRecordingLiveEMG] = nullptr;
    if (RecordingLiveEMGChild) {
        RecordingLiveEMGChild->Destroy();
        delete RecordingLiveEMGChild; // and the view with it
    }
    if (RecordingLiveEMGDocument) {
        // The recording is only borrowed.
        RecordingLiveEMGDocument->DetachData();
        delete RecordingLiveEMGDocument;
    }
    RecordingLiveEMGChild = nullptr;
    RecordingLiveEMGView = nullptr;
    RecordingLiveEMGDocument = nullptr;
}

void CALYRAApp::PlaceLiveEMGWindow(TLiveEMGView* view) {
    // The view that shows levels: the monitor while it runs or while no
    // recording shows its own, else the recording's.
    const bool monitorShows = LiveEMGView && (LiveEMGRunning || !RecordingLiveEMGView);
    if (!view) {
        view = monitorShows ? LiveEMGView : RecordingLiveEMGView;
    }
    if (view == LiveEMGView && !monitorShows) {
        return;
    }
    OWL::TMDIClient* client = ClientOf(GetMainWindow());
    OWL::TWindow* frame = view ? view->GetParentO() : nullptr;
    if (!client || !frame || !frame->IsWindow()) {
        return;
    }
    const OWL::TRect area = client->GetClientRect();
    const int height = area.Height();
    frame->ShowWindow(SW_RESTORE);
    frame->MoveWindow(0, height - height / 4, area.Width(), height / 4, true);
    frame->Invalidate();
}

namespace {

// One tick of a live EMG view: the averages are renewed once more than a
// quarter second has arrived since the last renewal; the bars follow
// every tick.
void UpdateLiveView(TLiveEMGView& view, RawDataFile& file, int channelCount, int rate,
                    unsigned& averaged) {
    if (channelCount < 1) {
        return;
    }
    const unsigned frames = file.DataEnd() / static_cast<unsigned>(channelCount);
    if (calyra::LiveAveragesDue(frames, averaged, rate)) {
        averaged = frames;
        file.CalculateStatistics(frames, true);
        view.UpdateAverages();
        if (OWL::TWindow* frame = view.GetParentO()) {
            frame->ShowWindow(SW_SHOWNA);
        }
    }
    view.UpdateDisplay(frames, nullptr);
}

} // namespace

void CALYRAApp::UpdateLiveEMG() {
    if (!LiveEMGRunning || !LiveEMGView || !LiveEMGWindow || !LiveEMGWindow->IsWindow() ||
        !LiveEMGFile) {
        return;
    }
    UpdateLiveView(*LiveEMGView, *LiveEMGFile, ChannelCount, SampleRate, LiveEMGFramesAveraged);
}

void CALYRAApp::UpdateRecordingLiveEMG() {
    if (!RecordingLiveEMGView || !RecordingLiveEMGChild || !RecordingLiveEMGChild->IsWindow() ||
        !RecordingFile) {
        return;
    }
    UpdateLiveView(*RecordingLiveEMGView, *RecordingFile, ChannelCount, SampleRate,
                   LiveEMGFramesAveraged);
}
