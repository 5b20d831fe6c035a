// The EMG sweep view's activity picture: a drawing of the head whose
// indicators show the muscles' levels around the zoom window (and follow it
// as it moves or is animated along the recording), or the average levels
// of the marked windows.

#include "views/emg/EMGSweepView.h"

#include "views/emg/ActivityWindow.h"
#include "views/emg/EMGNoiseRemoval.h"
#include "views/emg/EMGSummaryDocument.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/SweepGraph.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// The identifier passed to SetTimer. At 250 ms a tick and 5 pixels a step, the zoom cursor travels
// 20 pixels a second, so changing either of the next two constants changes the speed.
constexpr UINT_PTR kAnimationTimer = 1;
constexpr UINT kAnimationPeriod = 250; // ms
constexpr unsigned kAnimationStep = 5; // pixels

// A null path, an empty one and one that is not a regular file all give false. The error_code
// overload makes a failed lookup count as false too instead of throwing.
bool ActivityImageExists() {
    const char* path = EMGActivityImage();
    std::error_code error;
    return path && *path && std::filesystem::is_regular_file(path, error);
}

} // namespace

// ViewAlive is asked before the cast because dynamic_cast reads the object, which must not happen
// once the view is gone. Null therefore means closed or of another kind, and callers test for it.
TActivityWindow* TEMGSweepView::ActivityPicture() const {
    return ViewAlive(ActivityView) ? dynamic_cast<TActivityWindow*>(ActivityView) : nullptr;
}

// Fills the parallel arrays that SetUpActivityPicture, UpdateIndicators and the averages index by
// the same k, so it has to run before them. The count is zeroed first, which leaves their loops
// empty when there is no recording.
void TEMGSweepView::BuildActivityTable() {
    RawDataFile* recording = Document->GetData();
    EMGChannelCount = 0;
    if (!recording) {
        return;
    }
    for (const clyemgvw::EMGChannelSlot& channel : clyemgvw::EMGChannels(*recording)) {
        // The level arrays handed to the picture have eight places, so further EMG channels are
        // left out.
        if (EMGChannelCount >= 8) {
            break;
        }
        const int k = EMGChannelCount++;
        const char* label = recording->ChannelLabel(channel.Slot);
        ActivityLabelTexts[k] = label ? label : "";
        // Points into the string stored just above, so the pointer is good only until that text is
        // assigned again. After a rebuild the picture needs the labels set up anew.
        ActivityLabels[k] = ActivityLabelTexts[k].c_str();
        ActivityChannelNumbers[k] = channel.Number;
        // The slot is the channel's place within a sample frame, while the number identifies the
        // channel to the recording and the summary. The two are not interchangeable.
        ActivitySlots[k] = channel.Slot;
        ActivityBaselines[k] = recording->GetAverage(channel.Number);
    }
}

void TEMGSweepView::SetUpActivityPicture(bool resting) {
    if (TActivityWindow* picture = ActivityPicture()) {
        picture->SetupAnimation(EMGChannelCount, resting, ActivityLabels, ActivityScale);
    }
}

// Returns null on failure with nothing left open. Callers store the result in ActivityView
// themselves, and only after that does ActivityPicture find the new picture.
OWL::TView* TEMGSweepView::OpenActivityView(const char* key) {
    // Has to come first, since the summary document is dereferenced on the next line.
    MakeSummaryDocument();
    OWL::TView* view = OpenView(key, *SummaryDoc);
    auto* picture = dynamic_cast<TActivityWindow*>(view);
    if (!view) {
        return nullptr;
    }
    // A view of another kind, or one whose creation failed, is removed through its window, so the
    // caller never gets a half-made picture.
    if (!picture || !picture->CreationOK()) {
        delete view->GetWindow();
        return nullptr;
    }
    const OWL::TRect area = ClientArea();
    // Before the first zoom the picture takes the left half.
    const int width = ZoomPaneWidth > 0 ? ZoomPaneWidth : area.Width() / 2;
    // The picture goes to the lower left. In a client area of 1000 by 800 with no zoom pane yet,
    // it gets x 0, y 400, width 500 and height 400.
    if (OWL::TWindow* frame = FrameOf(view); frame && Parent && Parent->GetParentO()) {
        frame->SetWindowPos(nullptr, 0, area.Height() / 2, width, area.Height() / 2,
                            SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    ActivateSweepFrame();
    return view;
}

void TEMGSweepView::DestroyActivityView() {
    // The timer is stopped while the picture still exists, so no tick is left working for a
    // deleted view.
    CmStopAnimateEMGActivity();
    if (ViewAlive(ActivityView)) {
        delete ActivityView->GetWindow();
    }
    ActivityView = nullptr;
}

void TEMGSweepView::CmEMGActivity() {
    if (ViewAlive(ActivityView) || !ActivityImageExists()) {
        return;
    }
    const OWL::TRect area = ClientArea();
    if (Parent && Parent->GetParentO()) {
        Parent->SetWindowPos(nullptr, 0, 0, area.Width() / 2, area.Height() / 2, SWP_NOZORDER);
    }
    ActivityView = OpenActivityView("EMGACT");
    if (!ActivityView) {
        return;
    }
    // The order matters: the setup passes on the count and labels of the table, and the indicators
    // need its slots and baselines.
    BuildActivityTable();
    SetUpActivityPicture(true);
    ActivityPicture()->SetMode(EMGModeDisplay);
    UpdateIndicators();
    Invalidate(false);
}

// Computes each channel's mean rectified level over LevelWindow samples centred on the zoom
// cursor, then hands all eight places to the picture. Places without a channel stay 0.
void TEMGSweepView::UpdateIndicators() {
    TActivityWindow* picture = ActivityPicture();
    RawDataFile* recording = Document->GetData();
    if (!picture || !recording) {
        return;
    }
    const unsigned count = recording->SampleCount();
    const unsigned channels = recording->NumberOfChannels();
    const unsigned centre = CursorCentreSample();
    const unsigned half = static_cast<unsigned>(std::max(0, LevelWindow)) / 2;
    // Tested before subtracting because unsigned values would wrap round. With LevelWindow 200 and
    // the centre at 50, half is 100, first is 0 and end is 150, so the mean is taken over 150
    // frames.
    const unsigned first = centre > half ? centre - half : 0;
    const unsigned end = std::min(centre + half, count);
    // Zero when the window is empty or lies beyond the recording's end. The loop below is then
    // skipped, which also avoids dividing by zero.
    const unsigned frames = end > first ? end - first : 0;
    float levels[8] = {};
    for (int k = 0; k < EMGChannelCount && frames > 0; ++k) {
        const auto gain = static_cast<float>(recording->gain_as_float(ActivitySlots[k]) * 1600.0);
        double sum = 0.0;
        for (unsigned f = first; f < end; ++f) {
            // Samples are interleaved by frame: with 4 channels, frame 10 of slot 2 is at index
            // 42.
            const int sample = (*recording)[f * channels + static_cast<unsigned>(ActivitySlots[k])];
            // The baseline comes off before the absolute value is taken. With a baseline of 10,
            // samples 14 and 6 both count as 4.
            sum += std::abs(sample - ActivityBaselines[k]) * gain;
        }
        levels[k] = static_cast<float>(sum / frames);
    }
    picture->UpdateDisplay(levels, nullptr);
}

void TEMGSweepView::CmAnimateEMGActivity() {
    TActivityWindow* picture = ActivityPicture();
    if (!picture || !ZoomCursor || Animating) {
        return;
    }
    // Starting the animation ends the placing of the indicators, so the picture is set up again
    // before it is switched to display.
    if (picture->GetMode() == EMGModePositioning) {
        SetUpActivityPicture(!LowGain);
    }
    picture->SetMode(EMGModeDisplay);
    AnimationTimer = SetTimer(kAnimationTimer, kAnimationPeriod);
    // SetTimer returns 0 when it fails, and Animating then stays false, so the command can be
    // tried again.
    Animating = AnimationTimer != 0;
}

// Can be called at any time: without a running animation it returns at once. The window handle is
// tested because the view may no longer have a window when its picture is torn down.
void TEMGSweepView::CmStopAnimateEMGActivity() {
    if (!Animating) {
        return;
    }
    if (GetHandle()) {
        KillTimer(AnimationTimer);
    }
    AnimationTimer = 0;
    Animating = false;
    if (GetHandle()) {
        Invalidate(false);
    }
}

void TEMGSweepView::EvTimer(UINT timerId) {
    // The scan repaint shares this handler and gets the first look at each tick.
    if (TScanRepaintTimer(timerId)) {
        return;
    }
    // A tick already queued when the timer was killed can still arrive, and the zoom cursor may
    // have gone meanwhile.
    if (!Animating || !ZoomCursor) {
        return;
    }
    const int left = Origin.x;
    const int right = Graph ? Graph->Width() : static_cast<int>(GetClientRect().right);
    unsigned x = ZoomCursor->GetPosition() + kAnimationStep;
    // Starts again at the left once the cursor would reach the edge. With right 600 and a cursor
    // 50 wide, position 545 steps to 550 and wraps.
    if (static_cast<int>(x) >= right - ZoomCursor->GetWidth()) {
        x = static_cast<unsigned>(left);
    }
    MoveZoom(x);
}

void TEMGSweepView::CmEMGAverageActivity() {
    RawDataFile* recording = Document->GetData();
    if (NumberOfMarkers() == 0 || !recording) {
        return;
    }
    // The zoom is ended while its cursor still exists. Clearing the pointer then tells the timer
    // handler and the enablers that there is nothing to move.
    EndZoom();
    delete ZoomCursor;
    ZoomCursor = nullptr;
    if (!ActivityImageExists()) {
        return;
    }
    // Unlike CmEMGActivity, which leaves an open picture alone, this replaces it, because the
    // averages use a different template.
    DestroyActivityView();
    ActivityView = OpenActivityView("AVEACT");
    if (!ActivityView) {
        return;
    }
    BuildActivityTable();
    SetUpActivityPicture(!LowGain);
    ActivityPicture()->SetMode(EMGModeDisplay);
    // The summary's grand averages are in microvolts, as the picture's
    // thresholds and the levels around the zoom window are.
    float levels[8] = {};
    for (int k = 0; k < EMGChannelCount; ++k) {
        // Matched by channel number because the summary's order need not be that of the table. A
        // channel the summary lacks keeps level 0.
        for (int i = 0; i < SummaryDoc->NumberOfChannels(); ++i) {
            if (SummaryDoc->ChannelNumber(i) == ActivityChannelNumbers[k]) {
                levels[k] = static_cast<float>(SummaryDoc->Mean(i));
            }
        }
    }
    ActivityPicture()->UpdateDisplay(levels, nullptr);
    Invalidate(false);
}

// ---------------------------------------------------------------------------
// Enablers

void TEMGSweepView::CmEMGActivityEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(!ViewAlive(ActivityView));
}

void TEMGSweepView::CmAnimateEMGActivityEnable(OWL::TCommandEnabler& ce) {
    // The same three conditions as the F3 key tests, since the key does not pass through this
    // enabler.
    ce.Enable(ZoomCursor && ViewAlive(ActivityView) && !Animating);
}

void TEMGSweepView::CmStopAnimateEMGActivityEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(ViewAlive(ActivityView) && Animating);
}

void TEMGSweepView::CmEMGAverageActivityEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(NumberOfMarkers() > 0);
}
