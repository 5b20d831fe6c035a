#pragma once

// TImageDialog: the "Image Properties" dialog, which edits a picture's
// title and description through its transfer buffer.

#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "shared/Export.h"

// The dialog's transfer buffer: the title, then the description, each
// with its terminating zero.
struct TImageTransfer {
    char Title[40];
    char Description[257];
};
static_assert(sizeof(TImageTransfer) == 297);

class CLY_EXPORT TImageDialog : public OWL::TDialog {
public:
    static constexpr int kTitleEdit = 522;
    static constexpr int kDescriptionEdit = 521;

    TImageDialog(OWL::TWindow* parent, TImageTransfer& transfer);

protected:
    OWL::TEdit* TitleEdit;
    OWL::TEdit* DescriptionEdit;
};
