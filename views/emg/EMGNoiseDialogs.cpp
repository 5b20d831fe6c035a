/*
 * Wraps two dialog templates in classes that fill their controls from packed transfer buffers, and
 * registers those templates. The constructors attach control objects to the template's items by
 * id, so the ids used in AddNoiseDialogs and in the constructors have to agree. The cutoff dialog
 * relies on the transfer alone, while the results dialog also writes its texts itself once its
 * window exists.
 */
#include "views/emg/EMGNoiseDialogs.h"

#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

#include <cstring>
#include <string>

TEMGCutoffDialog::TEMGCutoffDialog(OWL::TWindow* parent, TEMGCutoffTransfer* data, OWL::TResId id,
                                   OWL::TModule* module)
    : OWL::TDialog(parent, id, module) {
    // Transfer walks the controls in the order they are created, so the edit must come before the
    // boxes, as in TEMGCutoffTransfer. The size of 5 leaves room for four characters and the zero.
    new OWL::TEdit(this, CutoffId, sizeof(data->Cutoff), module);
    for (int i = 0; i < 4; ++i) {
        auto* box = new OWL::TCheckBox(this, FirstPairId + i, module);
        box->EnableTransfer();
    }
    SetTransferBuffer(data);
}

TEMGNoiseDialog::TEMGNoiseDialog(OWL::TWindow* parent, TEMGNoiseTransfer* data, OWL::TResId id,
                                 OWL::TModule* module)
    : OWL::TDialog(parent, id, module), Data(data) {
    // One loop covers both runs of texts because their ids adjoin: 114 to 121 are the labels in
    // Texts[0..7], 122 to 129 the amounts in Texts[8..15].
    for (int i = 0; i < 16; ++i) {
        Texts[i] = new OWL::TStatic(this, FirstLabelId + i, sizeof(data->Labels[0]), module);
    }
    SetTransferBuffer(data);
}

// The base call comes first because the controls have no windows to take a text before it. The
// buffer is read here through Data, so it must still exist when the dialog opens.
void TEMGNoiseDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    for (int i = 0; i < 8; ++i) {
        // strnlen stops at the field's 10 characters, so a text that fills the field without a
        // closing zero doesn't run into the next one.
        const std::string label(Data->Labels[i], strnlen(Data->Labels[i], sizeof Data->Labels[i]));
        const std::string amount(Data->Amounts[i],
                                 strnlen(Data->Amounts[i], sizeof Data->Amounts[i]));
        if (!label.empty()) {
            Texts[i]->SetText(label.c_str());
        }
        if (!amount.empty()) {
            Texts[8 + i]->SetText(amount.c_str());
        }
    }
}

namespace clyemgvw {

namespace {
using win::DialogItemTemplate;
using win::DialogTemplate;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Sizes are in dialog units, which scale with the font set here, not in pixels.
DialogTemplate ModalFrame(const char* caption, short cx, short cy) {
    DialogTemplate d;
    d.caption = caption;
    d.cx = cx;
    d.cy = cy;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.fontName = "MS Sans Serif";
    d.fontPointSize = 8;
    return d;
}
} // namespace

void AddNoiseDialogs(win::ResourceModule& r) {
    DialogTemplate cutoff = ModalFrame("EMG Frequency Cutoff", 180, 150);
    const char* pairs[4] = {"Channels 1 + 4", "Channels 2 + 3", "Channels 5 + 8", "Channels 6 + 7"};
    cutoff.items = {
        DialogItemTemplate{"STATIC", "Low frequency cutoff value", -1, 12, 12, 100, 10, kChild},
        DialogItemTemplate{"EDIT", "", TEMGCutoffDialog::CutoffId, 118, 10, 40, 12,
                           kChild | WS_BORDER | WS_TABSTOP},
    };
    for (int i = 0; i < 4; ++i) {
        // The boxes stand 16 units apart, at y = 32, 48, 64 and 80, and their ids follow on from
        // FirstPairId in the order of the Pairs array.
        cutoff.items.push_back(DialogItemTemplate{
            "BUTTON", pairs[i], TEMGCutoffDialog::FirstPairId + i, 24,
            static_cast<short>(32 + 16 * i), 120, 12, kChild | WS_TABSTOP | BS_AUTOCHECKBOX});
    }
    cutoff.items.push_back(DialogItemTemplate{"BUTTON", "OK", IDOK, 30, 124, 50, 14,
                                              kChild | WS_TABSTOP | BS_DEFPUSHBUTTON});
    cutoff.items.push_back(DialogItemTemplate{"BUTTON", "Cancel", IDCANCEL, 100, 124, 50, 14,
                                              kChild | WS_TABSTOP | BS_PUSHBUTTON});
    r.AddDialog(TEMGCutoffDialog::kResourceId, std::move(cutoff));

    DialogTemplate noise = ModalFrame(" EMG Noise Test Results", 170, 180);
    for (int i = 0; i < 8; ++i) {
        // Rows run from y = 12 to y = 138, which keeps them above the OK button at 158.
        const short y = static_cast<short>(12 + 18 * i);
        const std::string label = "EMG Channel " + std::to_string(i + 1);
        noise.items.push_back(DialogItemTemplate{"STATIC", label, TEMGNoiseDialog::FirstLabelId + i,
                                                 12, y, 70, 10, kChild});
        // "10%" is what a row shows when its amount in the buffer is empty.
        noise.items.push_back(DialogItemTemplate{
            "STATIC", "10%", TEMGNoiseDialog::FirstAmountId + i, 90, y, 60, 10, kChild});
    }
    noise.items.push_back(DialogItemTemplate{"BUTTON", "OK", IDOK, 60, 158, 50, 14,
                                             kChild | WS_TABSTOP | BS_DEFPUSHBUTTON});
    r.AddDialog(TEMGNoiseDialog::kResourceId, std::move(noise));
}

} // namespace clyemgvw
