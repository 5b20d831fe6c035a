// The commands around the jaw tracker: the loopback test, the interface's
// service function and the scaling form.

#include "app/acquisition/EGNTestDialog.h"
#include "app/acquisition/JTScalingForm.h"
#include "app/shell/CALYRAApp.h"
#include "platform/owl/Frame.h"
#include "views/egn/BiteRegView.h"

void CALYRAApp::CmEGNLoopbackTest() {
    EGNTestDialog dialog(GetMainWindow(), AcquisitionInterface.get(), EGNTestDialog::kDialogId,
                         this);
    dialog.HelpFile = HelpFile;
    dialog.Execute();
}

void CALYRAApp::CmEGNLoopbackTestEnable(OWL::TCommandEnabler& enabler) {
    enabler.Enable(true);
}

void CALYRAApp::CmInterfaceService() {
    if (AcquisitionInterface) {
        AcquisitionInterface->RunServiceFunction();
    }
}

void CALYRAApp::EditJawTrackerScales() {
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    TJTScalingForm form(owner, EGNScale);
    if (form.ShowModal() != mrOk) {
        return;
    }
    // Written to the settings with the others when they are saved.
    EGNScale = form.Scales;
    if (AcquisitionInterface) {
        AcquisitionInterface->SetAxisScale(EGNScale.data());
    }
}

void CALYRAApp::CmEditJawTrackerScalesEnable(OWL::TCommandEnabler& enabler) {
    enabler.Enable(BiteRegView != nullptr && !BiteRegView->IsLive());
}
