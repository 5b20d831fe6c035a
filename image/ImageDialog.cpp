/*
 * Builds the dialog from the library's resource template and ties both edit controls to the
 * caller's buffer, with text limits taken from its array sizes.
 */
#include "image/ImageDialog.h"

#include "image/ImageModule.h"

TImageDialog::TImageDialog(OWL::TWindow* parent, TImageTransfer& transfer)
    : OWL::TDialog(parent, clydib::kImagePropertiesDialog, &clydib::Module()),
      TitleEdit(new OWL::TEdit(this, kTitleEdit, sizeof transfer.Title)),
      DescriptionEdit(new OWL::TEdit(this, kDescriptionEdit, sizeof transfer.Description)) {
    TitleEdit->EnableTransfer();
    DescriptionEdit->EnableTransfer();
    SetTransferBuffer(&transfer);
}
