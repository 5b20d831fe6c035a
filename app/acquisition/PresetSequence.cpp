// Commands 117 (F9, next preset) and 118 (F8, previous preset) of the
// recording menu. They post the preset bar's message 0x8002 for the preset
// they land on, so that arming goes the one way every preset goes.

#include "app/acquisition/PresetSequence.h"

#include "app/settings/Preset.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyButton.h"
#include "platform/owl/Frame.h"

namespace calyra {

int PresetStepTarget(int order, std::size_t offered, bool next) {
    const long long count = static_cast<long long>(offered);
    // Orders count from 1: the preset of order k sits at index k - 1, the
    // next one at k and the previous one at k - 2.
    const long long target = next ? order : static_cast<long long>(order) - 2;
    if (target < 0 || target >= count) {
        // An order beyond the list (the list was read again since this
        // preset was armed) names no neighbour: stepping back from it
        // stays; stepping on from it leaves, as from the last.
        if (!next && target >= count) {
            return kStay;
        }
        return kLeaveMode;
    }
    return static_cast<int>(target);
}

} // namespace calyra

namespace {

// One step through the offered presets from the current one.
void StepPreset(CALYRAApp& app, bool next, bool allowed) {
    if (!allowed || !app.CurrentPreset) {
        return;
    }
    const int target =
        calyra::PresetStepTarget(app.CurrentPreset->GetOrder(), app.OrderedPresets.size(), next);
    if (target == calyra::kLeaveMode) {
        app.ExitCurrentMode();
        return;
    }
    if (target == calyra::kStay) {
        return;
    }
    TPreset* preset = app.OrderedPresets[static_cast<std::size_t>(target)];
    if (OWL::TFrameWindow* main = app.GetMainWindow()) {
        main->PostMessage(calyra::kMsgPresetChosen, static_cast<WPARAM>(preset->GetId()),
                          reinterpret_cast<LPARAM>(preset));
    }
}

} // namespace

// Only while a real-time mode runs; while the hardware streams only in ZQV
// mode, where the monitor streams whenever a preset is armed.
// Stepping is refused while the hardware streams (outside ZQV mode) and
// while EMG activity reads live: arming a preset under its running timer
// would take the interface from it. The jaw-tracker set-up arms a preset
// of its own that belongs to no list: there is nothing to step through.
bool CALYRAApp::PresetStepAllowed() const {
    const bool emgActivityLive =
        RealTimeTimerId != 0 && static_cast<bool>(LiveModeTicks[lmEMGActivity]);
    return Mode == mdRealTime && !emgActivityLive && !CalibrationView &&
           (ZQVMode || !IsAcquiring());
}

void CALYRAApp::SelectNextPreset() {
    StepPreset(*this, true, PresetStepAllowed());
}

void CALYRAApp::SelectPreviousPreset() {
    StepPreset(*this, false, PresetStepAllowed());
}
