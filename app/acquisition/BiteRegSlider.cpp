// The bite-registration filter slider: the label "EGN Filter" and a slider
// across the top of the main window with which the user sets the width of
// the jaw's moving averages while watching the live display.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/EGNSlider.h"
#include "data/RawDataFile.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DecoratedFrame.h"
#include "views/egn/BiteRegView.h"

#include <algorithm>

namespace {

constexpr int kSliderId = 83;
constexpr int kLabelHeight = 16;
constexpr int kSliderHeight = 20;
constexpr int kSliderMinimum = 1;
constexpr int kSliderMaximum = 1000;
constexpr int kTickGap = 1;
constexpr int kDefaultWidth = 100; // the frame's row gives the real width
constexpr const char* kLabelText = "EGN Filter";

} // namespace

void CALYRAApp::ShowBiteRegSlider() {
    auto* frame = dynamic_cast<OWL::TDecoratedMDIFrame*>(GetMainWindow());
    if (!frame || BiteRegSlider) {
        return;
    }
    BiteRegSliderLabel = new OWL::TStatic(frame, -1, kLabelText, 0, 0, kDefaultWidth, kLabelHeight);
    frame->Insert(*BiteRegSliderLabel, OWL::TDecoratedMDIFrame::Top);
    BiteRegSlider =
        new TEGNSlider(frame, BiteRegView, kSliderId, 0, 0, kDefaultWidth, kSliderHeight);
    BiteRegSlider->SetRange(kSliderMinimum, kSliderMaximum);
    BiteRegSlider->SetRuler(kTickGap);
    BiteRegSlider->SetPosition(EGN12BitBiteRegFilter);
    frame->Insert(*BiteRegSlider, OWL::TDecoratedMDIFrame::Top);
}

void CALYRAApp::RemoveBiteRegSlider() {
    if (BiteRegSlider) {
        BiteRegSlider->Destroy();
        delete BiteRegSlider;
        BiteRegSlider = nullptr;
    }
    if (BiteRegSliderLabel) {
        BiteRegSliderLabel->Destroy();
        delete BiteRegSliderLabel;
        BiteRegSliderLabel = nullptr;
    }
}

void CALYRAApp::ChangeBiteRegFilter() {
    if (!BiteRegSlider) {
        return;
    }
    EGN12BitBiteRegFilter = std::max(1, BiteRegSlider->GetPosition());
    if (!BiteRegAcquiring || !BiteRegView || !AcquisitionInterface) {
        return;
    }
    // A short stop: the jaw's filters start again at the new width.
    HardwareInterface& hw = *AcquisitionInterface;
    const bool streaming = !hw.SupportsDirectRead();
    StopRealTimeTimer();
    if (streaming) {
        hw.Stop();
    }
    BiteRegView->End_Realtime_Mode();
    BuildBiteRegFilters();
    BiteRegView->Start_Realtime_Mode();
    StartRealTimeTimer(BiteRegTimerPeriod);
    if (streaming && RecordingFile) {
        BiteRegReader = std::make_unique<RawDataReader>(RecordingFile.get());
        hw.Start();
    }
    BiteRegAcquiring = true;
}
