// The live skull demonstration: the jaw tracker's three position channels,
// read one at a time from the acquisition interface on the real-time
// timer and smoothed by moving averages, move the mandible of a 3D skull
// (TSkull_Demo_View). The mode has its own preset ("Animation"), made on
// first entry and kept with the special presets.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/EGNSlider.h"
#include "app/acquisition/LiveModeResources.h"
#include "app/acquisition/SkullDemoResources.h"
#include "app/acquisition/SkullDemoView.h"
#include "app/settings/Preset.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/ModeResources.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "views/egn/SkullDocument.h"

#include <algorithm>
#include <cmath>

namespace {

// The preset's command is the one the preset bar posts for this mode, so
// a stored "AnimationPreset" and one made here behave alike.
constexpr int kAnimationPresetId = calyra::CM_SKULL_ANIMATION;
constexpr const char* kAnimationPresetName = "Animation";
constexpr int kAnimationLength = 20000; // ms
constexpr int kEditedLength = 10000;    // ms, offered by the preset sheet
constexpr int kAnimationRate = 100;     // Hz
constexpr int kTickPeriod = 20;         // ms
constexpr int kLiveFilterWidth = 10;
// The converter's input range over the jaw tracker's travel.
constexpr double kTrackerRangeMm = 80.0;
// The live child's keys: those of the jaw-tracker live modes.
constexpr UINT kJawTrackerKeys = calyra::IDM_BITE_REGISTRATION;

// The slider across the top of the main window.
constexpr int kSliderId = 32000;
constexpr int kSliderLeft = 83;
constexpr int kLabelHeight = 16;
constexpr int kSliderHeight = 20;
constexpr int kSliderWidth = 100; // the frame's row gives the real width
constexpr int kSliderMinimum = 1;
constexpr int kSliderMaximum = 1000;
constexpr int kTickGap = 1;
constexpr const char* kLabelText = "EGN Filter";

// Vertical, antero-posterior and lateral, in this order everywhere.
ChannelRecord JawChannel(std::size_t k) {
    static const ChannelRecord channels[3] = {ChannelRecord(1, 0, 1, "Vert"),
                                              ChannelRecord(0, 0, 1, "A/P"),
                                              ChannelRecord(3, 0, 1, "Lat")};
    return channels[k];
}

std::unique_ptr<TPreset> MakeAnimationPreset() {
    auto preset = std::make_unique<TPreset>(kAnimationPresetId, kAnimationPresetName);
    for (std::size_t k = 0; k < 3; ++k) {
        preset->SetChannel(static_cast<int>(k), JawChannel(k));
    }
    preset->SetTranslationData(true);
    preset->SetSampleLength(kAnimationLength);
    preset->SetSampleRate(kAnimationRate);
    preset->SetPrompt("");
    preset->SetWrap(true);
    preset->SetEnabled(true);
    return preset;
}

using Item = win::MenuItemTemplate;

win::MenuTemplate SkullAnimationMenu() {
    return {{
        Item::Popup("&File", {Item::Item("&Quit", calyra::CM_QUIT),
                              Item::Item("&Print\tCtrl+P", calyra::CM_PRINT)}),
        Item::Popup("&3-D Demo", {Item::Item("&Start", calyra::CM_SKULL_ANIMATION_START),
                                  Item::Item("&Edit Preset...", calyra::CM_EDIT_ANIMATION_PRESET)}),
        Item::Popup("&Help", {Item::Item("&Contents", 7001), Item::Item("&Using help", 7002)}),
    }};
}

} // namespace

namespace calyra {

void AddSkullDemoResources(win::ResourceModule& resources) {
    resources.AddMenu(IDM_SKULL_ANIMATION, SkullAnimationMenu());
    resources.AddStrings({{IDS_START, "&Start"}});
}

} // namespace calyra

// ---------------------------------------------------------------------------
// Entering and leaving

void CALYRAApp::EnterSkullAnimation() {
    if (!AcquisitionInterface || SkullDemoView) {
        return;
    }
    HardwareInterface& hw = *AcquisitionInterface;
    OWL::TFrameWindow* main = GetMainWindow();
    if (hw.Status() != 0) {
        MessageBeep(MB_ICONHAND);
        MessageBox(main ? main->GetHandle() : nullptr, hw.ErrorText().c_str(),
                   LoadString(calyra::IDS_RECORD_ERROR).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    auto* frame = dynamic_cast<OWL::TDecoratedMDIFrame*>(main);
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    if (!client) {
        return;
    }

    for (std::size_t k = 0; k < 3; ++k) {
        EGNChannels[k] = JawChannel(k);
    }
    if (!AnimationPreset) {
        AnimationPreset = MakeAnimationPreset();
    }
    hw.Reset();
    ZeroTeethTogether = true;
    StartAcquisition(AnimationPreset.get(), true);
    const int bits = std::clamp(hw.GetResolution(), 1, 31);
    MillimetresPerCount = kTrackerRangeMm / std::ldexp(1.0, bits);
    SkullDemoFilterWidth = EGN12BitBiteRegFilter;
    Mode = mdRealTime;
    DeletePresetBar();

    frame->SetMenuDescr(OWL::TMenuDescr(calyra::IDM_SKULL_ANIMATION, 2, 1, 1, 1, 0, 0, this));
    SkullDemoSliderLabel =
        new OWL::TStatic(frame, -1, kLabelText, 0, 0, kSliderWidth, kLabelHeight);
    frame->Insert(*SkullDemoSliderLabel, OWL::TDecoratedMDIFrame::Top);
    SkullDemoSlider =
        new TEGNSlider(frame, nullptr, kSliderId, kSliderLeft, 0, kSliderWidth, kSliderHeight);
    SkullDemoSlider->SetRange(kSliderMinimum, kSliderMaximum);
    SkullDemoSlider->SetRuler(kTickGap);
    SkullDemoSlider->SetPosition(SkullDemoFilterWidth);
    frame->Insert(*SkullDemoSlider, OWL::TDecoratedMDIFrame::Top);

    SkullDocument = new T3D_Skull_Document(nullptr);
    SkullDemoView = new TSkull_Demo_View(*SkullDocument, client);
    SkullDemoChild =
        new RecordMDIChild(*client, LoadString(calyra::IDS_SKULL_ANIMATION).c_str(), SkullDemoView);
    SkullDemoChild->Attr.AccelTable = kJawTrackerKeys;
    SkullDemoChild->Create();
    SkullDemoChild->ShowWindow(SW_SHOWMAXIMIZED);
    LiveModeTicks[lmSkullAnimation] = [this] { UpdateSkullAnimation(); };
}

void CALYRAApp::LeaveSkullAnimation() {
    // Leaving while live puts the jaw tracker idle first.
    if (SkullDemoSampling) {
        StopSkullAnimation();
    }
    StopRealTimeTimer();
    LiveModeTicks[lmSkullAnimation] = nullptr;
    SkullDemoView = nullptr;
    if (SkullDemoChild) {
        SkullDemoChild->ShowWindow(SW_RESTORE);
        SkullDemoChild->Destroy();
        delete SkullDemoChild; // and the view with it
        SkullDemoChild = nullptr;
    }
    delete SkullDocument;
    SkullDocument = nullptr;
    SkullDemoFilters.clear();
    for (OWL::TWindow** decoration : {reinterpret_cast<OWL::TWindow**>(&SkullDemoSlider),
                                      reinterpret_cast<OWL::TWindow**>(&SkullDemoSliderLabel)}) {
        if (*decoration) {
            (*decoration)->Destroy();
            delete *decoration;
            *decoration = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------
// Sampling

void CALYRAApp::StartSkullAnimation() {
    if (!SkullDemoView || !SkullDemoView->IsWindow() || RealTimeTimerId != 0 ||
        !AcquisitionInterface) {
        return;
    }
    SkullDemoFilters.clear();
    for (int k = 0; k < 3; ++k) {
        SkullDemoFilters.push_back(std::make_shared<Filter<unsigned short>>(kLiveFilterWidth));
    }
    HardwareInterface& hw = *AcquisitionInterface;
    hw.SetIdle(false);
    HMENU menu = FrameMenu();
    calyra::ReplaceMenuCommand(menu, calyra::CM_SKULL_ANIMATION_START,
                               calyra::CM_SKULL_ANIMATION_STOP, LoadString(calyra::IDS_STOP));
    calyra::GrayMenuCommand(menu, calyra::CM_QUIT, true);
    calyra::RemoveMenuCommand(menu, calyra::CM_PRINT);
    // The prompt zeroes the tracker and gives the view its rest position
    // (message 0x8009).
    ZeroTeethTogether = true;
    RunEGNCalibration();
    // The mode may have been left while the prompt let messages run.
    if (!SkullDemoView) {
        if (AcquisitionInterface) {
            AcquisitionInterface->SetIdle(true);
        }
        return;
    }
    StartRealTimeTimer(kTickPeriod);
    SkullDemoSampling = true;
}

void CALYRAApp::StopSkullAnimation() {
    StopRealTimeTimer();
    if (AcquisitionInterface) {
        AcquisitionInterface->SetIdle(true);
    }
    SkullDemoSampling = false;
    auto* frame = dynamic_cast<OWL::TFrameWindow*>(GetMainWindow());
    if (!frame || !SkullDemoView) {
        return;
    }
    // A fresh menu: the print item comes back, Start stands where Stop was.
    frame->SetMenuDescr(OWL::TMenuDescr(calyra::IDM_SKULL_ANIMATION, 2, 1, 1, 1, 0, 0, this));
    HMENU menu = FrameMenu();
    calyra::ReplaceMenuCommand(menu, calyra::CM_SKULL_ANIMATION_STOP,
                               calyra::CM_SKULL_ANIMATION_START, LoadString(calyra::IDS_START));
    calyra::GrayMenuCommand(menu, calyra::CM_QUIT, false);
}

void CALYRAApp::UpdateSkullAnimation() {
    if (!SkullDemoView || !SkullDemoView->IsWindow() || !AcquisitionInterface ||
        SkullDemoFilters.size() < 3) {
        return;
    }
    HardwareInterface& hw = *AcquisitionInterface;
    double mm[3] = {};
    for (std::size_t k = 0; k < 3; ++k) {
        const ChannelRecord& channel = EGNChannels[k];
        Filter<unsigned short>& filter = *SkullDemoFilters[k];
        filter.Add(static_cast<unsigned short>(
            std::clamp(hw.ReadChannel(channel.ChannelNumber(), channel.ChannelGain()), 0, 0xFFFF)));
        mm[k] = filter.Output() * MillimetresPerCount;
    }
    SkullDemoView->Animate(mm[0], mm[1], mm[2]);
}

// ---------------------------------------------------------------------------
// The mode's preset

void CALYRAApp::EditAnimationPreset() {
    StopSkullAnimation();
    if (!AnimationPreset) {
        return;
    }
    TPreset copy(*AnimationPreset);
    copy.SetSampleLength(kEditedLength);
    if (EditPreset(copy, true) != IDOK) {
        return;
    }
    *AnimationPreset = copy;
    AnimationPreset->SetEnabled(true);
    AnimationPreset->SetModified(true);
    SavePresets(PresetListKind);
    LeaveSkullAnimation();
    EnterSkullAnimation();
}

// ---------------------------------------------------------------------------
// Enablers

void CALYRAApp::CeSkullAnimationIdle(OWL::TCommandEnabler& enabler) {
    enabler.Enable(SkullDemoView && !SkullDemoSampling);
}

void CALYRAApp::CeSkullAnimationLive(OWL::TCommandEnabler& enabler) {
    enabler.Enable(SkullDemoView && SkullDemoSampling);
}
