/*
 * Ties four radio buttons to the caller's buffer, places the dialog against its parent and refuses
 * to close it while the answer is incomplete. The buffer carries the state both ways: it is
 * registered in the constructor, and CanClose reads the buttons back into it before IsComplete
 * judges it.
 */
#include "views/jva/MirrorDialog.h"

#include "views/jva/JVAViewModule.h"

#include "docview/DisplaySettings.h"
#include "platform/help/Help.h"
#include "platform/owl/CheckBox.h"

#include <cstdint>

const OWL::TResponseTable<TMirrorDialog> TMirrorDialog::ResponseTable{
    {&OWL::TDialog::ResponseTable},
    {
        OWL::OnCommand(TMirrorDialog::HelpId, &TMirrorDialog::CmHelp),
    }};

TMirrorDialog::TMirrorDialog(OWL::TWindow* parent, TMirrorTransferBuffer* buffer, OWL::TResId resId,
                             OWL::TModule* module)
    : OWL::TDialog(parent, resId, module ? module : &clyjvavw::Module()), Buffer(buffer) {
    OWL::TModule* owner = module ? module : &clyjvavw::Module();
    // In the buffer's order: No, Yes, Left, Right.
    const int ids[4] = {NoId, YesId, LeftId, RightId};
    // Transfer visits the child controls in the order they were created, so this order must match
    // the buffer's members.
    for (int i = 0; i < 4; ++i) {
        Buttons[i] = new OWL::TRadioButton(this, ids[i], owner);
        Buttons[i]->EnableTransfer();
    }
    SetTransferBuffer(Buffer);
}

OWL::TRadioButton* TMirrorDialog::Button(int id) const {
    for (OWL::TRadioButton* button : Buttons) {
        if (button->GetId() == id) {
            return button;
        }
    }
    return nullptr;
}

void TMirrorDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    if (!Parent) {
        return;
    }
    const OWL::TRect outer = Parent->GetWindowRect();
    const OWL::TRect box = GetWindowRect();
    // With a parent at top 100 and 600 high and a box 400 high, spare is 200 and the box goes to
    // 200.
    const int spare = outer.Height() - box.Height();
    const int top = spare > 0 ? outer.top + spare / 2 : outer.top;
    SetWindowPos(nullptr, outer.left, top, box.Width(), box.Height(),
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}

bool TMirrorDialog::IsComplete(const TMirrorTransferBuffer& buffer) {
    // Yes is tested first, so a side counts only together with Yes.
    if (buffer.Yes) {
        return buffer.Left || buffer.Right;
    }
    return buffer.No != 0;
}

bool TMirrorDialog::CanClose() {
    // The transfer must come first, or the check would judge stale answers.
    TransferData(OWL::tdGetData);
    return Buffer && IsComplete(*Buffer);
}

void TMirrorDialog::CmHelp() {
    RH_ShowHelp(reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), WinHelpPath(),
                HH_HELP_CONTEXT, HelpContext);
}
