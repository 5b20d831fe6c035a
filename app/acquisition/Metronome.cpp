// The metronome: its table, the pacing timer and the application's part
// (PrepareMetronome, the tick handler, start and stop inside a recording).

#include "app/acquisition/Metronome.h"

#include "app/acquisition/MetronomeSounds.h"
#include "app/settings/Preset.h"
#include "app/shell/CALYRAApp.h"
#include "data/RawDataFile.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MultimediaTimer.h"
#include "views/jva/MetronomeWindow.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace calyra {

// The half-turn offset starts the cosine at its minimum. With amplitude 1, entry 0 is 0, entry 90
// is 0.5, entry 180 is 1 and entry 270 is 0.5 again.
void FillMetronomeTable(std::array<float, 360>& table, double amplitude) {
    for (int i = 0; i < 360; ++i) {
        const double radians = (i + 180) * std::numbers::pi / 180.0;
        table[static_cast<std::size_t>(i)] = static_cast<float>((std::cos(radians) + 1.0) * amplitude * 0.5);
    }
}

int MetronomeHalfWidth(int cycleMilliseconds) {
    // Besides avoiding a division by zero, the 0 leaves the middle zone empty, so
    // MetronomeTurnReached stays in state 0 and no sound falls due.
    if (cycleMilliseconds <= 0) {
        return 0;
    }
    // This is 50 ms of the cycle expressed in degrees: a cycle of 800 ms gives 0.45 degrees per
    // ms, 22.5 in all, truncated to 22. The floating-point 360.0 matters, as an integer division
    // would give 0 for a cycle longer than 360 ms.
    return static_cast<int>(360.0 / cycleMilliseconds * 50.0);
}

bool MetronomeTurnReached(int phase, int halfWidth, int& state) {
    if (state == 0) {
        // Both bounds are exclusive: a half width of 22 accepts phases 159 to 201. The switch of
        // state keeps later ticks in the same zone from sounding again.
        if (phase > 180 - halfWidth && phase < 180 + halfWidth) {
            state = 1;
            return true;
        }
        return false;
    }
    // This zone wraps round the end of the cycle, hence the "or": with 22 it takes 339 to 359 and
    // 0 to 21.
    if (phase > 360 - halfWidth || phase < halfWidth) {
        state = 0;
        return true;
    }
    return false;
}

} // namespace calyra

// ---------------------------------------------------------------------------
// The pacing timer

TMetronomeThread::TMetronomeThread(const HardwareInterface& hw, std::atomic<int>& lastPhase, HWND mainWindow)
    : Interface(hw), LastPhase(lastPhase), MainWindow(mainWindow) {}

TMetronomeThread::~TMetronomeThread() { Terminate(); }

bool TMetronomeThread::Start() {
    // A second start first ends the running timer, whose id would otherwise be overwritten and
    // could no longer be killed.
    Terminate();
    // The callback gets this object's bare address, so the object must stay alive until the timer
    // is killed; the destructor sees to that.
    TimerId = ::timeSetEvent(calyra::kMetronomePeriod, calyra::kMetronomeResolution, MetronomeTimerProc,
                             reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
    if (TimerId == 0) {
        ::MessageBox(MainWindow, "No timer available", "Metronome Error", MB_RETRYCANCEL);
        return false;
    }
    return true;
}

void TMetronomeThread::Terminate() {
    if (TimerId != 0) {
        ::timeKillEvent(TimerId);
        TimerId = 0;
    }
}

void TMetronomeThread::MetronomeTimerProc(UINT, UINT, DWORD_PTR self, DWORD_PTR, DWORD_PTR) {
    auto* thread = reinterpret_cast<TMetronomeThread*>(self);
    // The phase is stored before the message is posted, so the handler finds this phase or a newer
    // one. Ticks that queue up all read the latest value.
    thread->LastPhase.store(thread->Interface.MetronomePhase());
    ::PostMessage(thread->MainWindow, calyra::kMsgMetronomeTick, 0, 0);
}

// ---------------------------------------------------------------------------
// The application's side

void CALYRAApp::PrepareMetronome() {
    if (!CurrentPreset || !RecordingFile) {
        return;
    }
    double amplitude = 1.0;
    if (CurrentPreset->GetMetronome()) {
        // The cycle length is kept in the recording, from which StartMetronome reads it to work
        // out the sound zones; preparation therefore has to come first.
        RecordingFile->Metronome(static_cast<unsigned short>(MetronomeSpeed));
    } else if (CurrentPreset->GetSlowMetronome()) {
        RecordingFile->Metronome(static_cast<unsigned short>(MetronomeSpeedSlow));
    } else if (CurrentPreset->GetClenchMetronome()) {
        RecordingFile->Metronome(static_cast<unsigned short>(MetronomeSpeedSlow));
        // The smaller amplitude lets the ball travel only the top tenth of its track.
        amplitude = 0.1;
    }
    calyra::FillMetronomeTable(WaveTable, amplitude);
    if (!RecordingFile->TranslationData()) {
        MetronomeWithoutJawData = true;
    }
}

void CALYRAApp::ResetMetronomeState() {
    MetronomeLastPhase.store(0);
    MetronomeSoundDue = false;
    MetronomeDirection = 0;
    // State 0 waits for the middle turn, so a cycle starting at phase 0 gives its first sound near
    // 180 degrees.
    MetronomeSoundState = 0;
}

void CALYRAApp::StartMetronome() {
    if (!MetronomeWindow || !AcquisitionInterface) {
        return;
    }
    MetronomeWindow->StartDisplay();
    // The reset comes before the timer starts, because from then on the timer's thread writes the
    // last phase too.
    ResetMetronomeState();
    MetronomeHalfWidth = calyra::MetronomeHalfWidth(RecordingFile ? RecordingFile->Metronome() : 0);
    OWL::TFrameWindow* main = GetMainWindow();
    MetronomeThread = std::make_unique<TMetronomeThread>(*AcquisitionInterface, MetronomeLastPhase,
                                                         main ? main->GetHandle() : nullptr);
    // Without a timer the recording goes on with a still metronome window.
    MetronomeThread->Start();
}

void CALYRAApp::StopMetronome() {
    if (MetronomeThread) {
        // The timer goes first, so that no new tick is posted while the window and the sounds are
        // taken down.
        MetronomeThread->Terminate();
        MetronomeThread.reset();
    }
    if (MetronomeWindow) {
        MetronomeWindow->EndDisplay();
    }
    MetronomeWindow = nullptr;
    // The member is emptied before the child is destroyed, so code that runs during the
    // destruction finds no child to delete a second time.
    if (OWL::TMDIChild* child = std::exchange(MetronomeChild, nullptr)) {
        child->Destroy();
        delete child;
    }
    MetronomeWaves.reset();
}

LRESULT CALYRAApp::OnMetronomeTick(WPARAM, LPARAM) {
    const int phase = MetronomeLastPhase.load();
    // A tick posted before the stop can still arrive afterwards. The range check also protects the
    // index into the 360 entries of the table.
    if (!RealTimeRunning || phase < 0 || phase > 359) {
        return 0;
    }
    MetronomeDirection = phase < 181 ? 0 : 1;
    if (MetronomeWindow) {
        MetronomeWindow->UpdateDisplay(MetronomeDirection == 0 ? ArrowDown : ArrowUp,
                                       WaveTable[static_cast<std::size_t>(phase)]);
    }
    if (calyra::MetronomeTurnReached(phase, MetronomeHalfWidth, MetronomeSoundState)) {
        MetronomeSoundDue = true;
    }
    if (MetronomeSoundDue) {
        MetronomeSoundDue = false;
        if (MetronomeSound == 2 && MetronomeWaves) {
            // The state has already switched when the sound is chosen: 1 means that the middle
            // turn was just reached.
            MetronomeWaves->Play(MetronomeSoundState == 1 ? TMetronomeSounds::kMiddleWave
                                                          : TMetronomeSounds::kStartWave);
        } else if (MetronomeSound == 1) {
            ::MessageBeep(0xFFFFFFFF);
        }
    }
    return 0;
}
