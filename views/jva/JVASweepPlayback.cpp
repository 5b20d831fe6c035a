// The JVA sweep view's playback of the joint sounds: the speed is asked
// on every play, the sound is prepared once per speed and kept, the face
// view opens beside the sweep, and while the sound plays a window timer
// moves the zoom cursor and the face with it. The player reports the end
// of the sound with WM_PLAYBACKDONE; with Ctrl held at the start the sound
// plays again until Esc.

#include "views/jva/JVASweepView.h"

#include "views/jva/FaceView.h"
#include "views/jva/JVAPlayback.h"
#include "views/jva/JVAViewModule.h"
#include "views/jva/WaveFile.h"
#include "views/jva/WavePlayer.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Application.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Keyboard.h"
#include "platform/owl/ProgressBar.h"
#include "platform/win/MessageBox.h"

#include <cmath>
#include <memory>

using namespace clyjvavw;

namespace {

// The window timer that moves the cursor with the sound, and its period.
constexpr UINT_PTR kPlaybackTimer = 123;
constexpr UINT kPlaybackTimerMilliseconds = 50;

// The text the progress dialog shows while the sound is prepared.
const char* const kProcessingText = "Processing";

} // namespace

bool TJVASweepView::IsPlaying() const {
    return Player && Player->IsPlaying();
}

void TJVASweepView::CmPlaySounds() {
    RawDataFile* recording = Document->GetData();
    if (PlaybackTimer || PreparingSound || !recording) {
        return;
    }
    LoopPlayback = GetKeyState(VK_CONTROL) < 0;
    if (!Player) {
        Player = new WavePlayer;
    }

    // The speed: asked every time; Cancel keeps the one chosen before.
    TPlaybackSpeedStruct choice = SpeedBufferFor(PlaybackSpeed);
    OWL::TApplication* app = GetApplication();
    OWL::TWindow* owner = this;
    if (app && app->GetMainWindow()) {
        owner = app->GetMainWindow();
    }
    int speed = PlaybackSpeed;
    {
        TPlaybackDialog dialog(owner, &choice, kPlaybackDialogId, &clyjvavw::Module());
        if (dialog.Execute() == IDOK) {
            speed = SpeedChoiceOf(choice);
        }
    }
    if (speed != PlaybackSpeed) {
        delete Sound;
        Sound = nullptr;
        PlaybackSpeed = speed;
    }

    if (!Sound) {
        SoundSamples = recording->SampleCount();
        PreparingSound = true;
        {
            TProgressDialog progress(this, kProgressDialogId, kProcessingText,
                                     &clyjvavw::Module());
            progress.Create();
            if (OWL::TProgressBar* bar = progress.GetProgressBar()) {
                bar->SetStep(1);
            }
            Hourglass(true);
            Sound = MakePlaybackWave(recording, PlaybackSpeedFactor(PlaybackSpeed), &progress)
                        .release();
            Hourglass(false);
        }
        PreparingSound = false;
    }
    if (!Sound) {
        return;
    }

    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    const OWL::TRect area = ClientArea();
    const int W = area.Width();
    const int H = area.Height();
    if (!ViewOpen(FaceView)) {
        FaceView = OpenView("FACE", *Document);
        if (FaceView) {
            ActivateSweepFrame();
            PlaceView(FaceView, W / 2, 0, W / 2, H / 2);
        }
    }
    if (!ZoomCursor) {
        if (client) {
            Parent->ShowWindow(SW_SHOWNORMAL);
            Parent->SetWindowPos(nullptr, 0, 0, W / 2, H / 2, SWP_NOZORDER);
        }
        CreateZoomCursor();
    }

    if (!Player->Play(GetHandle(), Sound)) {
        // Nothing plays: the user hears why instead of silence, and no
        // timer is left moving the cursor.
        Player->Cleanup();
        LoopPlayback = false;
        ::MessageBox(GetHandle(), clyjvavw::Module().LoadString(IDS_PLAYBACK_NO_DEVICE).c_str(),
                     clyjvavw::Module().LoadString(IDS_PLAYBACK_CAPTION).c_str(),
                     MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    PlaybackTimer = SetTimer(kPlaybackTimer, kPlaybackTimerMilliseconds);
}

void TJVASweepView::EvTimer(UINT timerId) {
    if (timerId != kPlaybackTimer) {
        TSweepView::EvTimer(timerId);
        return;
    }
    if (!Player) {
        return;
    }
    const double sample =
        std::trunc(SoundSamples * Player->GetPlaybackPosition() - static_cast<double>(ZoomWidth));
    if (sample < 0.0) {
        return;
    }
    const auto s = static_cast<unsigned>(sample);
    if (ZoomCursor) {
        StartDrag();
        TSweepView::MoveCursor(CursorPositionFromSample(s));
        EndDrag();
    }
    if (auto* face = ViewOpen(FaceView) ? dynamic_cast<TFaceView*>(FaceView) : nullptr) {
        face->UpdateDisplay(static_cast<int>(s));
    }
}

LRESULT TJVASweepView::EvPlaybackDone(WPARAM, LPARAM) {
    if (!Player) {
        return 0;
    }
    // A report left over from a sound stopped before the one now playing
    // is not this sound's end.
    if (Player->IsOpen() && !Player->IsBufferDone()) {
        return 0;
    }
    if (LoopPlayback) {
        Player->Restart();
        return 0;
    }
    if (PlaybackTimer) {
        KillTimer(kPlaybackTimer);
        PlaybackTimer = 0;
    }
    Player->Stop();
    Player->Cleanup();
    return 0;
}

void TJVASweepView::StopPlayback() {
    LoopPlayback = false;
    if (PlaybackTimer) {
        KillTimer(kPlaybackTimer);
        PlaybackTimer = 0;
    }
    if (Player) {
        Player->Stop();
    }
}
