// The magnet strength: asked once with the magnet form and combined with
// the jaw tracker's calibration value into the interface's magnet scale.

#include "app/acquisition/MagnetForm.h"
#include "app/shell/CALYRAApp.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Gadgets.h"
#include "platform/owl/StatusBar.h"

#include <cstdio>

namespace {

constexpr int kMagnetGadget = 75;

} // namespace

void CALYRAApp::ChooseMagnet() {
    if (CalibrationValue < 1) {
        return;
    }
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    TMagnetForm form(owner, CalibrationValue);
    form.Value = Magnet;
    // Only a strength the user confirmed, and so one in range, is kept.
    if (form.ShowModal() == mrOk) {
        Magnet = form.Value;
    }
    ApplyMagnet();
    AskMagnet = false;
}

void CALYRAApp::ApplyMagnet() {
    if (!AcquisitionInterface || Magnet <= 0) {
        return;
    }
    AcquisitionInterface->SetMagnetScale(static_cast<double>(CalibrationValue) /
                                         static_cast<double>(Magnet));
    if (auto* gadget = StatusBar
                           ? dynamic_cast<OWL::TTextGadget*>(StatusBar->GadgetWithId(kMagnetGadget))
                           : nullptr) {
        char text[32];
        std::snprintf(text, sizeof text, "Magnet: %3d", Magnet);
        gadget->SetText(text);
    }
}

void CALYRAApp::CmMagnetStrengthEnable(OWL::TCommandEnabler& enabler) {
    enabler.Enable(CalibrationValue > 0);
}
