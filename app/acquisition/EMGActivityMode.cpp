// EMG activity: the live activity of up to eight chewing muscles as
// indicators over a picture of a face. The resting level of each channel
// is measured first; then every EMG channel is read directly from the
// acquisition interface every 10 ms, smoothed by a moving average and
// handed to the activity window in microvolts.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/LiveLevels.h"
#include "app/acquisition/LiveModeResources.h"
#include "app/settings/Preset.h"
#include "app/settings/PresetBar.h"
#include "app/shell/MDIFrame.h"
#include "data/RawDataFile.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Harbor.h"
#include "platform/owl/Menu.h"
#include "views/emg/ActivityWindow.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/win/MultimediaClock.h"

namespace {
constexpr int kActivityPeriod = 10;
constexpr int kMaxActivityChannels = 8;
constexpr int kActivitySampleRate = 2000;
// The frame's caption is cut to this length before the title of the mode is added.
constexpr std::size_t kCaptionChars = 79;
} // namespace

// ---------------------------------------------------------------------------
// Steps shared by the live modes

HMENU CALYRAApp::FrameMenu() const {
    // Null when the main window is not a frame or has no menu descriptor.
    auto* frame = dynamic_cast<OWL::TFrameWindow*>(GetMainWindow());
    return frame && frame->GetMenuDescr() ? frame->GetMenuDescr()->GetHandle() : nullptr;
}

void CALYRAApp::ShowLiveModeMenu(UINT menuId, const std::string& caption) {
    auto* frame = dynamic_cast<OWL::TFrameWindow*>(GetMainWindow());
    if (!frame) {
        return;
    }
    // Menu and accelerators share one identifier. An empty caption leaves the frame's present one
    // in place.
    frame->SetMenuDescr(OWL::TMenuDescr(menuId, 1, 1, 0, 1, 0, 1, this));
    frame->LoadAcceleratorTable(menuId);
    if (!caption.empty()) {
        frame->SetCaption(caption.c_str());
    }
}

void CALYRAApp::AddEMGSample(int index, unsigned short value) {
    // A negative index becomes a huge unsigned number, so the one bounds test below rejects it as
    // well as an index past the end.
    const auto i = static_cast<std::size_t>(index);
    if (i < EMGFilters.size() && EMGFilters[i]) {
        EMGFilters[i]->Add(calyra::RectifiedDeviation(value, EMGBaseline[i]));
    }
}

void CALYRAApp::StoreEMGLevels() {
    // The loop ends at the shorter container. A slot with a null filter gets 0, and slots beyond
    // the last filter keep their former level.
    for (std::size_t i = 0; i < EMGFilters.size() && i < EMGLevels.size(); ++i) {
        EMGLevels[i] =
            EMGFilters[i] ? static_cast<float>(EMGFilters[i]->Output() * EMGScale) : 0.0f;
    }
}

void CALYRAApp::DispatchFor(int milliseconds) {
    // Messages are handled during the wait, so commands and window closing can run inside this
    // call, and a caller must check its state again afterwards. The unsigned difference stays
    // right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD start = timeGetTime();
    while (timeGetTime() - start < static_cast<DWORD>(milliseconds)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// ---------------------------------------------------------------------------
// EMG activity

void CALYRAApp::EnterEMGActivity() {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    if (!EMGActivityPreset || !AcquisitionInterface || AcquisitionInterface->IsAcquiring() ||
        !client) {
        return;
    }
    EMGActivityPreset->SetSampleRate(kActivitySampleRate);
    if (!StartAcquisition(EMGActivityPreset.get(), true)) {
        return;
    }

    const std::string title = LoadString(calyra::IDS_EMG_ACTIVITY);
    // A window that is still there is used again. The members are set only after creation has
    // succeeded, so a failed window is deleted here and leaves both pointers null.
    if (!EMGActivityWindow) {
        auto* window = new TActivityWindow(frame, title.c_str(), FacePicture.c_str());
        if (!window->CreationOK()) {
            delete window;
            return;
        }
        EMGActivityWindow = window;
        EMGActivityChild = new RecordMDIChild(*client, title.c_str(), window);
        EMGActivityChild->Create();
        EMGActivityChild->ShowWindow(SW_SHOWNA);
    }

    Mode = mdRealTime;
    DeletePresetBar();
    // Read before ShowLiveModeMenu changes the caption; CloseEMGActivity puts this text back.
    EMGActivityCaption = frame->GetCaption();
    if (EMGActivityCaption.size() > kCaptionChars) {
        EMGActivityCaption.resize(kCaptionChars);
    }
    ShowLiveModeMenu(calyra::IDM_EMG_ACTIVITY, EMGActivityCaption + " - " + title);

    // The channels: the first eight acquisition channels give the labels;
    // those numbered 4 to 11 are read live.
    const int count = std::min(ChannelCount, kMaxActivityChannels);
    int magnification = 1;
    // Serves as the count and as the next free slot, so EMGChannels is filled without gaps: with
    // channels numbered 1, 4 and 5, the last two go to slots 0 and 1.
    BiteRegEMGCount = 0;
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        EMGActivityLabels[slot] = Channels[slot].ChannelLabel();
        // The pointer reaches into the string stored just above, so that label must not be changed
        // while the pointer is in use.
        EMGActivityLabelTexts[slot] = EMGActivityLabels[slot].c_str();
        const ChannelRecord& channel = EMGActivityPreset->GetChannel(i);
        if (calyra::IsEMGChannel(channel.ChannelNumber())) {
            EMGChannels[static_cast<std::size_t>(BiteRegEMGCount++)] = channel;
            // The last EMG channel found sets the magnification for the full scale; it stays 1
            // when there is none.
            magnification = Channels[slot].ChannelMagnification();
        }
    }
    const unsigned maximum = RecordingFile ? RecordingFile->MaximumValue() : 0;
    const calyra::TActivityScale scale = calyra::ActivityFullScale(maximum, magnification);
    EMGScale = calyra::EMGScaleForResolution(AcquisitionInterface->GetResolution());
    // StoreEMGLevels multiplies each filter output by this scale. With an input range of 20 a
    // scale of 0.4 would become 1.0.
    if (AcquisitionInterface->InputRange() == 20) {
        EMGScale *= 2.5;
    }
    EMGActivityWindow->SetupAnimation(count, scale.SecondThresholds, EMGActivityLabelTexts.data(),
                                      scale.FullScale);
    EMGActivityWindow->SetMode(EMGModeDisplay);
    // The handler is in place before StartEMGActivity starts the timer.
    LiveModeTicks[lmEMGActivity] = [this] { UpdateEMGActivity(); };
    StartEMGActivity();
}

void CALYRAApp::StartEMGActivity() {
    if (!EMGActivityWindow || !EMGActivityPreset || !AcquisitionInterface) {
        return;
    }
    if (EMGActivityWindow->GetMode() == EMGModePositioning) {
        EMGActivityWindow->SetMode(EMGModeDisplay);
    }
    // The start has two phases: a short recording gives the resting levels, then the timer takes
    // over with direct reads. The timer stops first because DispatchFor handles messages, and a
    // tick must not read channels during the recording.
    StopRealTimeTimer();
    calyra::ReplaceMenuCommand(FrameMenu(), calyra::CM_EMG_ACTIVITY_START,
                               calyra::CM_EMG_ACTIVITY_STOP, LoadString(calyra::IDS_STOP));

    // The resting levels: the average of each EMG channel over the
    // measurement, raised by a quarter on a 10 V input range.
    EMGBaseline.fill(0);
    // When the measurement cannot start, the baselines stay 0 and the live display begins all the
    // same.
    if (StartAcquisition(EMGActivityPreset.get(), true)) {
        AcquisitionInterface->Start();
        DispatchFor(BaselineMilliseconds);
        AcquisitionInterface->Stop();
        // The window may have gone while messages ran.
        if (RecordingFile) {
            // The interface is detached from the file before the reset below gives the file up.
            AcquisitionInterface->SetDataFile(nullptr);
            const bool raise = AcquisitionInterface->InputRange() == 10;
            RecordingFile->CalculateStatistics(RecordingFile->SampleCount(), true);
            for (int i = 0; i < BiteRegEMGCount; ++i) {
                const auto slot = static_cast<std::size_t>(i);
                // The average is looked up by channel number but stored by EMG slot, the index
                // that AddEMGSample uses.
                EMGBaseline[slot] = calyra::BaselineFromAverage(
                    RecordingFile->GetAverage(EMGChannels[slot].ChannelNumber()), raise);
            }
            RecordingFile.reset();
        }
    }
    // The window may have been closed during DispatchFor; the timer must not start without it.
    if (!EMGActivityWindow) {
        return;
    }

    // New filters drop the samples of an earlier run. Each EMG channel gets its own, at the same
    // index as its baseline and level.
    EMGFilters.clear();
    for (int i = 0; i < BiteRegEMGCount; ++i) {
        EMGFilters.push_back(std::make_shared<Filter<int>>(EMGBiteRegFilter));
    }
    StartRealTimeTimer(kActivityPeriod);
}

void CALYRAApp::UpdateEMGActivity() {
    if (!AcquisitionInterface) {
        return;
    }
    for (int i = 0; i < BiteRegEMGCount; ++i) {
        const ChannelRecord& channel = EMGChannels[static_cast<std::size_t>(i)];
        const int value =
            AcquisitionInterface->ReadChannel(channel.ChannelNumber(), channel.ChannelGain());
        // The reading is limited to 16 bits before the cast: -1 would otherwise wrap to 65535 and
        // count as a very strong signal.
        AddEMGSample(i, static_cast<unsigned short>(std::clamp(value, 0, 0xFFFF)));
    }
    StoreEMGLevels();
    // The pointer alone is not enough, since the window can be closed while the pointer is still
    // set.
    if (EMGActivityWindow && EMGActivityWindow->IsWindow()) {
        EMGActivityWindow->UpdateDisplay(EMGLevels.data(), nullptr);
        return;
    }
    // The window was closed by hand: the live display ends here.
    StopRealTimeTimer();
    EMGActivityWindow = nullptr;
    EMGActivityChild = nullptr;
    LiveModeTicks[lmEMGActivity] = nullptr;
}

void CALYRAApp::StopEMGActivity() {
    // Stopping also ends the positioning of indicators, so the window is back in display mode.
    if (EMGActivityWindow && EMGActivityWindow->GetMode() == EMGModePositioning) {
        EMGActivityWindow->SetMode(EMGModeDisplay);
    }
    StopRealTimeTimer();
    calyra::ReplaceMenuCommand(FrameMenu(), calyra::CM_EMG_ACTIVITY_STOP,
                               calyra::CM_EMG_ACTIVITY_START, "&Start");
}

void CALYRAApp::MoveEMGIndicators() {
    if (!EMGActivityWindow) {
        return;
    }
    // No live levels are drawn while indicators are being moved. StartEMGActivity and
    // StopEMGActivity both switch back to display mode.
    StopRealTimeTimer();
    calyra::ReplaceMenuCommand(FrameMenu(), calyra::CM_EMG_ACTIVITY_STOP,
                               calyra::CM_EMG_ACTIVITY_START, "&Start");
    EMGActivityWindow->SetMode(EMGModePositioning);
}

void CALYRAApp::EditEMGActivityPreset() {
    if (!EMGActivityPreset) {
        return;
    }
    StopRealTimeTimer();
    calyra::ReplaceMenuCommand(FrameMenu(), calyra::CM_EMG_ACTIVITY_STOP,
                               calyra::CM_EMG_ACTIVITY_START, "&Start");
    // Editing works on a copy, so a cancelled dialog leaves the preset untouched. The display then
    // stays stopped until it is started again.
    TPreset copy(*EMGActivityPreset);
    if (EditPreset(copy, true) != IDOK) {
        return;
    }
    *EMGActivityPreset = copy;
    EMGActivityPreset->SetEnabled(true);
    EMGActivityPreset->SetModified(true);
    SavePresets(PresetListKind);
    // Channels, labels and scale are worked out on entry only, so the mode is left and entered
    // again to take up the changed preset.
    CloseEMGActivity();
    EnterEMGActivity();
}

void CALYRAApp::CloseEMGActivity() {
    // The timer and its handler go first, so no tick can reach the window while it is being
    // destroyed.
    StopRealTimeTimer();
    LiveModeTicks[lmEMGActivity] = nullptr;
    if (EMGActivityChild) {
        EMGActivityChild->ShowWindow(SW_RESTORE);
        EMGActivityChild->Destroy();
        delete EMGActivityChild;
        // Both pointers are cleared together, as the window goes with its child; a second call
        // then finds nothing to destroy.
        EMGActivityChild = nullptr;
        EMGActivityWindow = nullptr;
        if (auto* frame = dynamic_cast<OWL::TFrameWindow*>(GetMainWindow())) {
            frame->SetCaption(EMGActivityCaption.c_str());
        }
    }
    SavePresets(PresetListKind);
}

void CALYRAApp::CeEMGActivityStart(OWL::TCommandEnabler& enabler) {
    // The timer identifier doubles as the running flag: 0 means stopped, so Start and Stop are
    // never enabled together.
    enabler.Enable(EMGActivityWindow && RealTimeTimerId == 0);
}

void CALYRAApp::CeEMGActivityStop(OWL::TCommandEnabler& enabler) {
    enabler.Enable(EMGActivityWindow && RealTimeTimerId != 0);
}

void CALYRAApp::CeMoveEMGIndicators(OWL::TCommandEnabler& enabler) {
    enabler.Enable(EMGActivityWindow && EMGActivityWindow->GetMode() != EMGModePositioning);
}

void CALYRAApp::CeEMGActivityPreset(OWL::TCommandEnabler& enabler) {
    enabler.Enable(EMGActivityPreset != nullptr);
}
