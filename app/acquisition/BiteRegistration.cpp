// Bite registration: the live position of the jaw-tracker magnet over a
// stored jaw-tracking recording, with the live EMG levels beside it. The
// jaw and EMG channels are read from the acquisition interface on the
// real-time timer (streamed into a recording, or read one at a time when
// the interface can), smoothed by moving averages, the EMG freed of its
// resting level, and handed to TBiteRegView.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/BiteRegDialogs.h"
#include "app/acquisition/EGNSlider.h"
#include "app/acquisition/LiveLevels.h"
#include "app/acquisition/LiveModeResources.h"
#include "app/settings/Preset.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/ModeResources.h"
#include "data/RawDataFile.h"
#include "data/RawDataReader.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "views/egn/BiteRegView.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Timer periods in ms. Direct reading takes one sample per channel on each tick, while streaming
// collects samples between ticks: at kBiteRegRate, 100 ms bring about 100 frames.
constexpr int kDirectPeriod = 25;
constexpr int kStreamedPeriod = 100;
constexpr int kBiteRegPresetId = 99;
constexpr const char* kBiteRegPresetName = "Bite Registr.";
constexpr unsigned short kViewMask = 16;
constexpr int kBaselineRate = 2000;
constexpr int kBaselineLength = 750;
constexpr int kBiteRegLength = 10000;
constexpr int kBiteRegRate = 1000;
constexpr int kBarTicks = 5;
constexpr int kEditedEMGGain = 32;
// The jaw-tracker channels: vertical, anteroposterior and lateral.
constexpr int kJawChannels[3] = {1, 0, 3};
// Every jaw-tracker channel, left out of the EMG baseline measurement.
constexpr int kAllJawChannels[6] = {1, 0, 3, 12, 2, 13};

void ShowRecordError(HWND owner, const std::string& text, const std::string& caption) {
    MessageBeep(MB_ICONHAND);
    MessageBox(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// The data document of `doc` when its recording holds jaw-tracking data.
TDataDocument* EGNDocument(OWL::TDocument* doc) {
    // The cast of a null or foreign document gives null, so callers can pass on the result of
    // GetCurrentDoc or OpenTrace unchecked.
    auto* data = dynamic_cast<TDataDocument*>(doc);
    RawDataFile* recording = data ? data->GetData() : nullptr;
    return recording && recording->TranslationData() ? data : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Entering and leaving

void CALYRAApp::EnterBiteRegistration() {
    // The tests that can refuse the mode, from a missing interface to a recording without jaw
    // tracking, come before the view is made and Mode is set, so an early return leaves nothing
    // for CloseBiteRegistration to undo.
    if (!AcquisitionInterface) {
        return;
    }
    HardwareInterface& hw = *AcquisitionInterface;
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    const std::string recordError = LoadString(calyra::IDS_RECORD_ERROR);
    if (hw.Status() != 0) {
        ShowRecordError(owner, hw.ErrorText(), recordError);
        return;
    }
    if (hw.DeviceType() == HardwareInterface::kDeviceVibrationUnit) {
        ShowRecordError(owner, LoadString(calyra::IDS_UNPLUG_VIBREL), recordError);
        EnterReviewMode();
        return;
    }
    auto* frame = dynamic_cast<OWL::TDecoratedMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    if (!client || BiteRegView) {
        return;
    }
    BiteRegTimerPeriod = hw.SupportsDirectRead() ? kDirectPeriod : kStreamedPeriod;

    // The recording shown: the current one when it holds jaw tracking,
    // else one the user opens.
    const std::string caption = LoadString(calyra::IDS_BITE_REGISTRATION);
    OWL::TDocManager* manager = GetDocManager();
    TDataDocument* doc = EGNDocument(manager ? manager->GetCurrentDoc() : nullptr);
    if (!doc) {
        if (MessageBox(owner, LoadString(calyra::IDS_SELECT_EGN_TRACE).c_str(), caption.c_str(),
                       MB_OKCANCEL) == IDOK) {
            doc = EGNDocument(OpenTrace(false, kViewMask, false, true));
        }
        if (!doc) {
            MessageBox(owner, LoadString(calyra::IDS_TRACE_NEEDS_EGN).c_str(), caption.c_str(),
                       MB_OK);
            return;
        }
    }

    // The recording in the interface's resolution: a 16-bit interface
    // shows an 8- or 12-bit recording as its 16-bit copy.
    RawDataFile* recording = doc->GetData();
    const int resolution = hw.GetResolution();
    if (resolution == 16 && recording->DataWidth() != 16) {
        RawDataFile* wide = recording->DataWidth() == 8
                                ? new RawDataFile16(static_cast<RawDataFile8*>(recording))
                                : new RawDataFile16(static_cast<RawDataFile12*>(recording));
        // The wide copy is built from the old file, so the old one is deleted only now; until
        // `recording` is set anew it points to freed memory.
        delete doc->DetachData();
        doc->AttachData(wide);
        recording = wide;
    }
    JawZeroScale = calyra::BiteRegJawScale(resolution, recording->DataWidth());
    ZQVToothWidth = recording->GetZQVToothWidth();
    ShimbashiNumber = recording->GetShimbashiNumber();

    // The special preset: the recording's jaw channels, sampled at 1000 Hz.
    if (!BiteRegistrationPreset) {
        BiteRegistrationPreset = std::make_unique<TPreset>(kBiteRegPresetId, kBiteRegPresetName);
    }
    TPreset& preset = *BiteRegistrationPreset;
    for (std::size_t k = 0; k < 3; ++k) {
        const int number = kJawChannels[k];
        // 255 means that the recording lacks the channel; it then gets gain 0 and an empty label
        // but still takes its place, since the streamed display counts on three jaw channels.
        const int slot = recording->GetChannelOrder(number);
        const int gain = slot == 255 ? 0 : recording->ChannelGain(slot);
        const char* label = slot == 255 ? "" : recording->ChannelLabel(slot);
        int found = -1;
        for (int i = 0; i < 16; ++i) {
            if (preset.GetChannel(i).ChannelNumber() == number) {
                found = i;
                break;
            }
        }
        // On a later entry the channel is found and only its gain follows the new recording. In an
        // empty preset the three are appended in slots 0, 1 and 2, the places where
        // UpdateBiteRegistration looks for them in each frame.
        if (found >= 0) {
            ChannelRecord channel = preset.GetChannel(found);
            channel.ChannelGain(gain);
            preset.SetChannel(found, channel);
        } else {
            preset.SetChannel(preset.GetNumChannels(), ChannelRecord(number, gain, 1, label));
        }
        EGNChannels[k] = ChannelRecord(number, gain, 1, label);
    }
    preset.SetTranslationData(true);
    preset.SetSampleLength(kBiteRegLength);
    preset.SetSampleRate(kBiteRegRate);
    preset.SetDisplayType('A');
    preset.SetPrompt("");
    preset.SetEnabled(true);

    // The EMG channels and their bars' full scale.
    BiteRegEMGCount = 0;
    // The bars share one full scale, taken with the gain of the last EMG channel found; without
    // EMG channels the count and the gain stay 0.
    int lastGain = 0;
    if (preset.GetMusclesA() || preset.GetMusclesB() || preset.GetMusclesC() ||
        preset.GetMusclesD()) {
        for (int i = 0; i < 16 && BiteRegEMGCount < static_cast<int>(EMGChannels.size()); ++i) {
            const ChannelRecord& channel = preset.GetChannel(i);
            if (calyra::IsEMGChannel(channel.ChannelNumber())) {
                EMGChannels[static_cast<std::size_t>(BiteRegEMGCount++)] = channel;
                lastGain = channel.ChannelGain();
            }
        }
    }
    const float fullScale = calyra::BiteRegFullScale(BiteRegEMGCount > 0, lastGain);
    EMGScale = calyra::EMGScaleForResolution(resolution);

    hw.Reset();
    BiteRegView =
        new TBiteRegView(*doc, BiteRegEMGCount, EMGChannels.data(), fullScale, kBarTicks, client);
    Mode = mdRealTime;
    DeletePresetBar();
    ShowLiveModeMenu(ZQVMode ? calyra::IDM_BITE_REGISTRATION_ZQV : calyra::IDM_BITE_REGISTRATION,
                     "");
    ShowBiteRegSlider();

    BiteRegChild = new RecordMDIChild(*client, caption.c_str(), BiteRegView);
    BiteRegChild->Create();
    // Horizontal, velocity and rotations, in the order in which CloseBiteRegistration puts them
    // back by index; they must be saved before the next three lines turn them off.
    BiteRegSavedXYOptions = {DisplayXYHorizontal(), DisplayXYVelocity(), DisplayXYRotations()};
    DisplayXYHorizontal(false);
    DisplayXYVelocity(false);
    DisplayXYRotations(false);
    BiteRegChild->ShowWindow(SW_SHOWMAXIMIZED);
    LiveModeTicks[lmBiteRegistration] = [this] { UpdateBiteRegistration(); };
}

void CALYRAApp::CloseBiteRegistration() {
    // Leaving while live puts the jaw-tracker sensors idle first.
    if (BiteRegAcquiring) {
        StopBiteRegistration();
    }
    StopRealTimeTimer();
    BiteRegReader.reset();
    LiveModeTicks[lmBiteRegistration] = nullptr;
    BiteRegAcquiring = false;
    // The display settings were saved on entry, so they are put back only when there was a view;
    // otherwise stale values would overwrite the user's.
    if (BiteRegView) {
        BiteRegView->End_Realtime_Mode();
        DisplayXYHorizontal(BiteRegSavedXYOptions[0]);
        DisplayXYVelocity(BiteRegSavedXYOptions[1]);
        DisplayXYRotations(BiteRegSavedXYOptions[2]);
    }
    // Cleared before the child window is destroyed, so that a handler which tests BiteRegView
    // while the window goes finds none and returns.
    BiteRegView = nullptr;
    if (BiteRegChild) {
        BiteRegChild->ShowWindow(SW_RESTORE);
        BiteRegChild->Destroy();
        delete BiteRegChild;
        BiteRegChild = nullptr;
    }
    RemoveBiteRegSlider();
}

// ---------------------------------------------------------------------------
// The live display

void CALYRAApp::BuildBiteRegFilters() {
    const int width = calyra::BiteRegFilterWidth(EGN12BitBiteRegFilter);
    // New filters hold no samples, so a changed width starts without values averaged at the old
    // one. Their order is that of kJawChannels: vertical, anteroposterior, lateral.
    EGNFilters.clear();
    for (int k = 0; k < 3; ++k) {
        EGNFilters.push_back(std::make_shared<Filter<int>>(width));
    }
}

// Records the EMG channels for a moment and takes the average of each as its resting level. The
// filters are rebuilt first, so they match BiteRegEMGCount even when the measurement fails; a
// failure also keeps the earlier EMGBaseline. With the interface already acquiring, the result is
// true although nothing was measured.
bool CALYRAApp::MeasureEMGBaseline() {
    EMGFilters.clear();
    for (int i = 0; i < BiteRegEMGCount; ++i) {
        EMGFilters.push_back(std::make_shared<Filter<int>>(EMGBiteRegFilter));
    }
    if (!AcquisitionInterface || !BiteRegistrationPreset) {
        return false;
    }
    if (AcquisitionInterface->IsAcquiring()) {
        return true;
    }
    // 750 ms of the EMG channels alone at 2000 Hz.
    TPreset emg(*BiteRegistrationPreset);
    // Changes go to a copy because the special preset must keep its 1000 Hz and its jaw channels.
    // The measurement comes to 1500 samples per channel.
    emg.SetSampleRate(kBaselineRate);
    emg.SetSampleLength(kBaselineLength);
    for (int number : kAllJawChannels) {
        emg.RemoveChannel(number);
    }
    emg.SetTranslationData(false);
    emg.SetRotationData(false);
    if (!StartAcquisition(&emg, true)) {
        return false;
    }
    AcquisitionInterface->Start();
    DispatchFor(BaselineMilliseconds);
    AcquisitionInterface->Stop();
    if (!RecordingFile) {
        return false;
    }
    // The interface lets go of the file before it is freed below, otherwise it would keep a
    // pointer to deleted memory.
    AcquisitionInterface->SetDataFile(nullptr);
    const bool raise = AcquisitionInterface->SupportsDirectRead();
    RecordingFile->CalculateStatistics(RecordingFile->SampleCount(), true);
    EMGBaseline.fill(0);
    for (int i = 0; i < BiteRegEMGCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        EMGBaseline[slot] = calyra::BaselineFromAverage(
            RecordingFile->GetAverage(EMGChannels[slot].ChannelNumber()), raise);
    }
    RecordingFile.reset();
    return true;
}

// Goes live in a fixed order: filters, resting levels, arming, jaw zero, and only then timer and
// stream. A running timer means that a live mode is already on, and the call does nothing. The
// baseline and the zeroing both let messages run, so the view is tested again after each.
void CALYRAApp::StartBiteRegistration() {
    if (!BiteRegView || !BiteRegView->IsWindow() || RealTimeTimerId != 0 || !AcquisitionInterface ||
        !BiteRegistrationPreset) {
        return;
    }
    HardwareInterface& hw = *AcquisitionInterface;
    const bool streaming = !hw.SupportsDirectRead();
    BuildBiteRegFilters();
    // Arming the interface sets the recording's jaw scale; the live display
    // keeps the one matched to the shown recording on entry.
    const double jawScale = JawZeroScale;
    MeasureEMGBaseline();
    // The view may have gone while the measurement let messages run.
    if (!BiteRegView) {
        return;
    }
    // Streamed samples come through a recording of the special preset.
    const bool armed = StartAcquisition(BiteRegistrationPreset.get(), streaming);
    if (streaming) {
        if (!armed || !RecordingFile) {
            return;
        }
        // The special preset's file holds 10 s; the live display reads it
        // as it fills, so it wraps round and the display runs on for as
        // long as it is live.
        Continuous = true;
        RecordingFile->Continuous(true);
        ConfigureInterface();
        BiteRegReader = std::make_unique<RawDataReader>(RecordingFile.get());
    }
    JawZeroScale = jawScale;
    hw.SetIdle(false);
    BiteRegView->Start_Realtime_Mode();
    HMENU menu = FrameMenu();
    // Start turns into Stop, Quit is greyed and Print goes; StopBiteRegistration undoes all three
    // by loading the menu again.
    calyra::ReplaceMenuCommand(menu, calyra::CM_BITEREG_START, calyra::CM_BITEREG_STOP,
                               LoadString(calyra::IDS_STOP));
    calyra::GrayMenuCommand(menu, calyra::CM_QUIT, true);
    calyra::RemoveMenuCommand(menu, calyra::CM_PRINT);
    // The jaw tracker is zeroed before the display runs; cancelled or
    // failed, the display runs on the zero the tracker had.
    RunEGNCalibration();
    // The mode may have been left while the prompt let messages run.
    if (!BiteRegView) {
        // CloseBiteRegistration found BiteRegAcquiring still false and so skipped
        // StopBiteRegistration; the sensors woken above are put idle here instead.
        hw.SetIdle(true);
        return;
    }
    StartRealTimeTimer(BiteRegTimerPeriod);
    if (streaming) {
        hw.Start();
    }
    // Set last, because CloseBiteRegistration and the enablers take it to mean that the display is
    // running.
    BiteRegAcquiring = true;
}

// Ends the live display but keeps the view open for another start. The timer stops first, so that
// no tick reads from an interface or reader being shut down. The update methods also call this
// from within a tick when UpdateDisplay returns false; they must then return at once, as the
// reader is gone.
void CALYRAApp::StopBiteRegistration() {
    StopRealTimeTimer();
    if (AcquisitionInterface) {
        if (!AcquisitionInterface->SupportsDirectRead()) {
            AcquisitionInterface->Stop();
        }
        AcquisitionInterface->SetIdle(true);
    }
    BiteRegAcquiring = false;
    BiteRegReader.reset();
    if (BiteRegView) {
        const std::array<float, 16> zero{};
        BiteRegView->UpdateEMGDisplay(zero.data());
        BiteRegView->End_Realtime_Mode();
    }
    ShowLiveModeMenu(ZQVMode ? calyra::IDM_BITE_REGISTRATION_ZQV : calyra::IDM_BITE_REGISTRATION,
                     "");
}

// Runs on each timer tick. A streamed tick drains what came in since the last one through the
// filters and then draws once, so the display shows the latest averages and not every frame.
void CALYRAApp::UpdateBiteRegistration() {
    if (!BiteRegView || !AcquisitionInterface) {
        return;
    }
    if (AcquisitionInterface->SupportsDirectRead()) {
        UpdateBiteRegistrationDirect();
        return;
    }
    if (!BiteRegReader || !RecordingFile || EGNFilters.size() < 3) {
        return;
    }
    const int channels = RecordingFile->NumberOfChannels();
    std::array<unsigned short, 16> frame{};
    if (channels < 3 || channels > static_cast<int>(frame.size())) {
        return;
    }
    while (BiteRegReader->read(channels, frame.data()) == channels) {
        for (std::size_t k = 0; k < 3; ++k) {
            EGNFilters[k]->Add(frame[k]);
        }
        // Places 0 to 2 are the jaw, so place 3 goes to EMG slot 0, place 4 to slot 1.
        for (int i = 3; i < channels; ++i) {
            AddEMGSample(i - 3, frame[static_cast<std::size_t>(i)]);
        }
    }
    const auto jaw = [this](std::size_t k) {
        return static_cast<unsigned short>(EGNFilters[k]->Output());
    };
    if (!BiteRegView->UpdateDisplay(jaw(0), jaw(1), jaw(2))) {
        StopBiteRegistration();
        return;
    }
    StoreEMGLevels();
    BiteRegView->UpdateEMGDisplay(EMGLevels.data());
}

// Takes one sample per channel per tick straight from the interface, whose presence
// UpdateBiteRegistration has tested. A filter therefore spans more time than with streaming: 40
// samples are a second at 25 ms a tick, but 40 ms at 1000 Hz.
void CALYRAApp::UpdateBiteRegistrationDirect() {
    if (BiteRegHoldUpdates || !BiteRegView || !BiteRegView->IsWindow() || EGNFilters.size() < 3) {
        return;
    }
    HardwareInterface& hw = *AcquisitionInterface;
    std::array<unsigned short, 3> jaw{};
    for (std::size_t k = 0; k < 3; ++k) {
        const ChannelRecord& channel = EGNChannels[k];
        EGNFilters[k]->Add(
            std::clamp(hw.ReadChannel(channel.ChannelNumber(), channel.ChannelGain()), 0, 0xFFFF));
        // The scale can push an average past 16 bits, and casting such a value is undefined: an
        // average of 40000 at a scale of 2 gives 80000 and is held at 65535.
        jaw[k] = static_cast<unsigned short>(
            std::clamp(EGNFilters[k]->Output() * JawZeroScale, 0.0, 65535.0));
    }
    if (!BiteRegView->UpdateDisplay(jaw[0], jaw[1], jaw[2])) {
        StopBiteRegistration();
        return;
    }
    for (int i = 0; i < BiteRegEMGCount; ++i) {
        const ChannelRecord& channel = EMGChannels[static_cast<std::size_t>(i)];
        AddEMGSample(
            i, static_cast<unsigned short>(std::clamp(
                   hw.ReadChannel(channel.ChannelNumber(), channel.ChannelGain()), 0, 0xFFFF)));
    }
    StoreEMGLevels();
    BiteRegView->UpdateEMGDisplay(EMGLevels.data());
}

// ---------------------------------------------------------------------------
// Marks and small commands

void CALYRAApp::MarkUserPosition() {
    // With the timer off there is no live position to mark. Unlike the open, close and forward
    // marks, this one also works in ZQVMode.
    if (!BiteRegView || RealTimeTimerId == 0) {
        return;
    }
    BiteRegView->MarkCurrentPosition(MarkedUserPoint);
    if (BiteRegEMGCount > 0) {
        BiteRegView->SaveEMGLevels(EMGLevels.data(), MarkedUserPoint);
    }
}

namespace {

// Shared by the three marks below. The EMG levels are saved under the same mark type as the
// position, so the two stay paired; without EMG channels only the position is marked.
void MarkPosition(TBiteRegView* view, bool live, bool zqv, int emgCount, const float* levels,
                  MarkedPositionType type) {
    if (!view || !live || zqv) {
        return;
    }
    view->MarkCurrentPosition(type);
    if (emgCount > 0) {
        view->SaveEMGLevels(levels, type);
    }
}

} // namespace

void CALYRAApp::MarkOpenPosition() {
    MarkPosition(BiteRegView, RealTimeTimerId != 0, ZQVMode, BiteRegEMGCount, EMGLevels.data(),
                 MarkedOpen);
}

void CALYRAApp::MarkClosePosition() {
    MarkPosition(BiteRegView, RealTimeTimerId != 0, ZQVMode, BiteRegEMGCount, EMGLevels.data(),
                 MarkedClose);
}

void CALYRAApp::MarkForwardPosition() {
    MarkPosition(BiteRegView, RealTimeTimerId != 0, ZQVMode, BiteRegEMGCount, EMGLevels.data(),
                 MarkedForward);
}

void CALYRAApp::SetBiteRegTargetPoint() {
    if (BiteRegView) {
        BiteRegView->SetTargetPoint();
    }
}

void CALYRAApp::RefreshBiteRegView() {
    if (!BiteRegView) {
        return;
    }
    // UpdateWindow paints before it returns; while the flag is set, direct-reading ticks return
    // without reading or drawing.
    BiteRegHoldUpdates = true;
    BiteRegView->Invalidate();
    BiteRegView->UpdateWindow();
    BiteRegHoldUpdates = false;
}

void CALYRAApp::ToggleBiteRegCursor() {
    VorqBiteRegCursor(!VorqBiteRegCursor());
}

void CALYRAApp::ClearBiteRegMarkings() {
    if (BiteRegView) {
        BiteRegView->ClearMarkers();
    }
}

// "Zero to Target" (command 1311, F7) has no action.
void CALYRAApp::ZeroToTarget() {}

// ---------------------------------------------------------------------------
// Filters and the special preset

void CALYRAApp::EditBiteRegFilters() {
    calyra::TFilterStruct data;
    // Three digits and the zero fill the field, so the width is held to 999: the slider's upper
    // end of 1000 shows as 999, and 25 is padded to three places.
    std::snprintf(data.EGNWidth, sizeof data.EGNWidth, "%3d",
                  std::clamp(EGN12BitBiteRegFilter, 0, 999));
    std::snprintf(data.EMGWidth, sizeof data.EMGWidth, "%2d", std::clamp(EMGBiteRegFilter, 0, 99));
    calyra::TFilterDialog dialog(GetMainWindow(), data, this);
    if (dialog.Execute() != IDOK) {
        return;
    }
    // atoi gives 0 for an empty field, which is raised to 1, since a moving average needs at least
    // one sample.
    EGN12BitBiteRegFilter = std::max(1, std::atoi(data.EGNWidth));
    EMGBiteRegFilter = std::max(1, std::atoi(data.EMGWidth));
    // The slider is there only while the mode is open; it is moved so that a later
    // ChangeBiteRegFilter reads the width just entered.
    if (BiteRegSlider) {
        BiteRegSlider->SetPosition(EGN12BitBiteRegFilter);
    }
}

void CALYRAApp::EditRecordingFilter() {
    calyra::TEGNFilterStruct data;
    std::snprintf(data.Width, sizeof data.Width, "%3d", std::clamp(EGN12BitRecordFilter, 0, 999));
    calyra::TEGNFilterDialog dialog(GetMainWindow(), data, this);
    if (dialog.Execute() == IDOK) {
        EGN12BitRecordFilter = std::max(1, std::atoi(data.Width));
    }
}

void CALYRAApp::EditBiteRegistrationPreset() {
    if (!BiteRegistrationPreset) {
        return;
    }
    // The edits go to a copy, so cancelling leaves the special preset as it was.
    TPreset copy(*BiteRegistrationPreset);
    copy.SetSampleLength(kBiteRegLength);
    if (EditPreset(copy, true) != IDOK) {
        return;
    }
    *BiteRegistrationPreset = copy;
    for (int i = 0; i < 16; ++i) {
        ChannelRecord channel = BiteRegistrationPreset->GetChannel(i);
        // EMG gains below 32 are raised to 32 and higher ones kept: 16 becomes 32, 64 stays.
        if (calyra::IsEMGChannel(channel.ChannelNumber()) &&
            channel.ChannelGain() < kEditedEMGGain) {
            channel.ChannelGain(kEditedEMGGain);
            BiteRegistrationPreset->SetChannel(i, channel);
        }
    }
    BiteRegistrationPreset->SetEnabled(true);
    BiteRegistrationPreset->SetModified(true);
    SavePresets(PresetListKind);
    // Entering again rebuilds what was taken from the preset: the EMG channels, their count, the
    // bars' full scale and the view. A live display ends here and has to be started again.
    CloseBiteRegistration();
    EnterBiteRegistration();
}

// ---------------------------------------------------------------------------
// Enablers

void CALYRAApp::CeBiteRegIdle(OWL::TCommandEnabler& enabler) {
    enabler.Enable(BiteRegView && !BiteRegAcquiring);
}

void CALYRAApp::CeBiteRegLive(OWL::TCommandEnabler& enabler) {
    enabler.Enable(BiteRegView && BiteRegAcquiring);
}

void CALYRAApp::CeBiteRegView(OWL::TCommandEnabler& enabler) {
    enabler.Enable(BiteRegView != nullptr);
}

// The timer serves the 3D calibration too, so the command is also off while that mode runs it, not
// just during bite registration.
void CALYRAApp::CeRealTimeTimerOff(OWL::TCommandEnabler& enabler) {
    enabler.Enable(RealTimeTimerId == 0);
}
