/*
 * Asks which functional type a recording has and converts between the recording's function code
 * and the dialog's transfer buffer. SelectEMGFunction fills the buffer from the current code, runs
 * the dialog on it and, after OK, writes the chosen code back. The dialog keeps a pointer to the
 * caller's buffer, so the buffer must outlive it.
 */
#include "views/emg/EMGInfoDialog.h"

#include "views/emg/EMGViewModule.h"

#include "docview/DataDocument.h"
#include "platform/owl/Application.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Frame.h"

TEMGInfoDialog::TEMGInfoDialog(OWL::TWindow* parent, TEMGInfoStruct* data, OWL::TResId id,
                               OWL::TModule* module)
    : OWL::TDialog(parent, id, module), Data(data) {
    // The group box is the template's; the buttons follow the buffer's order.
    const int ids[3] = {ClenchId, SwallowId, OtherId};
    // OWL transfers controls in the order they were created, so this order must match the fields
    // of TEMGInfoStruct, or a choice would land in another type's field.
    for (int i = 0; i < 3; ++i) {
        Buttons[i] = new OWL::TRadioButton(this, ids[i], module);
        Buttons[i]->EnableTransfer();
    }
    SetTransferBuffer(Data);
}

OWL::TRadioButton* TEMGInfoDialog::Button(int id) const {
    for (OWL::TRadioButton* button : Buttons)
        if (button->GetId() == id)
            return button;
    return nullptr;
}

void TEMGInfoDialog::SetupWindow() {
    // The base class goes first, since the window must be set up before its rectangle can be
    // measured.
    OWL::TDialog::SetupWindow();
    if (!Parent)
        return;
    const OWL::TRect parent = Parent->GetWindowRect();
    const OWL::TRect dialog = GetWindowRect();
    // A parent at 100 that is 800 wide and a dialog 300 wide give x = 100 + 250 = 350.
    const int x =
        parent.left + (parent.Width() > dialog.Width() ? (parent.Width() - dialog.Width()) / 2 : 0);
    const int y = parent.top +
                  (parent.Height() > dialog.Height() ? (parent.Height() - dialog.Height()) / 2 : 0);
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

bool TEMGInfoDialog::CanClose() {
    // The buttons are read before the test, so it judges the present choice and not the buffer's
    // starting values.
    TransferData(OWL::tdGetData);
    return EMGFunctionOf(*Data) != 0;
}

TEMGInfoStruct EMGInfoFor(EMGFunctionType function) {
    TEMGInfoStruct info;
    switch (function) {
    case 1:
        info.ClenchType = 1;
        break;
    case 2:
        info.SwallowType = 1;
        break;
    case 3:
        info.OtherType = 1;
        break;
    default:
        break;
    }
    return info;
}

EMGFunctionType EMGFunctionOf(const TEMGInfoStruct& info) {
    // The first field set wins, so a buffer with both swallow and other set gives 2.
    if (info.ClenchType)
        return 1;
    if (info.SwallowType)
        return 2;
    if (info.OtherType)
        return 3;
    return 0;
}

bool SelectEMGFunction(TDataDocument& document) {
    RawDataFile* recording = document.GetData();
    if (!recording)
        return false;
    TEMGInfoStruct info = EMGInfoFor(recording->EMGFunction());
    OWL::TApplication* app = OWL::TApplication::Current();
    // Without an application the parent is null, and SetupWindow then skips the centring.
    TEMGInfoDialog dialog(app ? app->GetMainWindow() : nullptr, &info, clyemgvw::kEMGInfoDialog,
                          &clyemgvw::Module());
    // Cancelling leaves both the recording and the document's changed state as they were.
    if (dialog.Execute() != IDOK)
        return false;
    // No selection keeps the current function.
    if (EMGFunctionType chosen = EMGFunctionOf(info))
        recording->EMGFunction(chosen);
    document.SetDirty(true);
    return true;
}
