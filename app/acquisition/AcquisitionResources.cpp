/*
 * Gives a module the dialog templates of the recording's dialogs, either directly or on the way to
 * choosing the module a dialog is made on.
 */
#include "app/acquisition/AcquisitionResources.h"

#include "app/acquisition/MeasurementDialogs.h"
#include "app/acquisition/RecordStatusDialog.h"
#include "platform/owl/Module.h"
#include "platform/owl/Window.h"
#include "platform/win/Resources.h"

void AddAcquisitionResources(win::ResourceModule& resources) {
    // Each template is tested on its own, so a module that already carries one still gets the
    // others.
    if (!resources.FindDialog(TRecordStatusDialog::kDialogId)) {
        TRecordStatusDialog::AddDialogResource(resources);
    }
    if (!resources.FindDialog(TMaxOpenDialog::kDialogId)) {
        TMaxOpenDialog::AddDialogResource(resources);
    }
    if (!resources.FindDialog(TChewInfoDialog::kDialogId)) {
        TChewInfoDialog::AddDialogResource(resources);
    }
}

OWL::TModule* AcquisitionModule(OWL::TWindow* parent, OWL::TModule* module) {
    if (!module && parent) {
        module = parent->GetModule();
    }
    if (module) {
        AddAcquisitionResources(module->GetResources());
    }
    return module;
}
