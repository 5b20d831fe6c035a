/*
 * Converts between a recording's numeric type and a buffer of five radio button states, and lets
 * the user change the type through a modal dialog. SelectEGNFunction fills the buffer from the
 * recording, the dialog edits it in place, and after OK the buffer is turned back into a number
 * and stored.
 */
#include "views/egn/RecordingTypeDialog.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Application.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Frame.h"
#include "views/egn/EGNViewModule.h"

TEGNInfoDialog::TEGNInfoDialog(OWL::TWindow* parent, TEGNInfoStruct* data, OWL::TResId id,
                               OWL::TModule* module)
    : OWL::TDialog(parent, id, module), Data(data) {
    // The group box comes from the template; the buttons in the buffer's order.
    const int ids[5] = {RangeOfMotionId, VelocityId, JTTENSId, FreewaySpaceId, OtherId};
    // Transfer runs through the controls in creation order, so this order decides which field a
    // button fills: 506 is created second and lands in VelocityType, the second field.
    for (int i = 0; i < 5; ++i) {
        Buttons[i] = new OWL::TRadioButton(this, ids[i], module);
        Buttons[i]->EnableTransfer();
    }
    SetTransferBuffer(Data);
}

OWL::TRadioButton* TEGNInfoDialog::Button(int id) const {
    for (OWL::TRadioButton* button : Buttons) {
        if (button->GetId() == id) {
            return button;
        }
    }
    return nullptr;
}

void TEGNInfoDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    MoveDialog(Parent, this, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}

// The transfer has to come first, since until then the buffer holds the type the dialog was opened
// with.
bool TEGNInfoDialog::CanClose() {
    TransferData(OWL::tdGetData);
    return EGNFunctionOf(*Data) != 0;
}

TEGNInfoStruct EGNInfoFor(EGNFunctionType function) {
    TEGNInfoStruct info;
    switch (function) {
    case 1: info.RangeOfMotion = 1; break;
    case 2: info.JTTENS = 1; break;
    case 3: info.FreewaySpace = 1; break;
    case 4: info.OtherType = 1; break;
    case 5: info.VelocityType = 1; break;
    default: break;
    }
    return info;
}

// If several fields are set, the first test that matches wins: RangeOfMotion with JTTENS gives 1.
EGNFunctionType EGNFunctionOf(const TEGNInfoStruct& info) {
    if (info.RangeOfMotion) {
        return 1;
    }
    if (info.VelocityType) {
        return 5;
    }
    if (info.JTTENS) {
        return 2;
    }
    if (info.FreewaySpace) {
        return 3;
    }
    if (info.OtherType) {
        return 4;
    }
    return 0;
}

bool SelectEGNFunction(TDataDocument& document) {
    RawDataFile* recording = document.GetData();
    if (!recording) {
        return false;
    }
    // Declared before the dialog because the dialog keeps a pointer to it.
    TEGNInfoStruct info = EGNInfoFor(recording->EGNFunction());
    OWL::TApplication* app = OWL::TApplication::Current();
    TEGNInfoDialog dialog(app ? app->GetMainWindow() : nullptr, &info, TEGNInfoDialog::DialogId,
                          &clyegnvw::Module());
    if (dialog.Execute() != IDOK) {
        return false;
    }
    recording->EGNFunction(EGNFunctionOf(info));
    document.SetDirty(true);
    return true;
}
