/*
 * Builds the two filter-width dialogs, each edit limited to the size of its text field and a range
 * of numbers.
 */
#include "app/acquisition/BiteRegDialogs.h"

#include "platform/owl/Validators.h"

namespace calyra {

namespace {
constexpr int kFirstEdit = 1811;
constexpr int kSecondEdit = 1812;
} // namespace

TFilterDialog::TFilterDialog(OWL::TWindow* parent, TFilterStruct& data, OWL::TModule* module)
    : OWL::TDialog(parent, DialogId, module),
      EGNWidth(new OWL::TEdit(this, kFirstEdit, sizeof(data.EGNWidth), module)),
      EMGWidth(new OWL::TEdit(this, kSecondEdit, sizeof(data.EMGWidth), module)) {
    EGNWidth->SetValidator(new OWL::TRangeValidator(1, 999));
    EMGWidth->SetValidator(new OWL::TRangeValidator(1, 1000));
    // The dialog keeps the address, so `data` must outlive it; the transfer follows the edits'
    // creation order, which must match the order of the struct's fields.
    SetTransferBuffer(&data);
}

TEGNFilterDialog::TEGNFilterDialog(OWL::TWindow* parent, TEGNFilterStruct& data,
                                   OWL::TModule* module)
    : OWL::TDialog(parent, DialogId, module),
      Width(new OWL::TEdit(this, kFirstEdit, sizeof(data.Width), module)) {
    Width->SetValidator(new OWL::TRangeValidator(1, 1000));
    SetTransferBuffer(&data);
}

} // namespace calyra
