/*
 * Moves the texts and ticks of two small dialogs between their controls and a buffer that the
 * caller owns. The constructors create the controls in the order of the buffer's fields, because
 * the transfer walks through them in that order. The buffer must outlive its dialog, which keeps
 * just the pointer.
 */
#include "views/emg/ActivityDialogs.h"

#include "docview/InputDialogs.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/win/MessageBox.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// strnlen stops at the end of the array, so a text that fills the six bytes without a closing zero
// is still read within bounds; a text that is no number gives 0.
double Value(const char (&text)[6]) { return std::atof(std::string(text, strnlen(text, 6)).c_str()); }

} // namespace

TActivityEMGThresholdDialog::TActivityEMGThresholdDialog(OWL::TWindow* parent, ActivityThresholdBuffer* buffer,
                                                         OWL::TResId id, OWL::TModule* module)
    : OWL::TDialog(parent, id, module), Buffer(buffer) {
    const float maxima[6] = {5.0f, 10.0f, 20.0f, 500.0f, 500.0f, 500.0f};
    for (int i = 0; i < 6; ++i) {
        auto* edit = new OWL::TEdit(this, 411 + i, 6, module);
        edit->SetValidator(new TFloatRangeValidator(0.0f, maxima[i]));
        edit->EnableTransfer();
    }
    SetTransferBuffer(buffer);
}

// The triples are judged apart: 1, 2, 3 with 50, 100, 150 passes, while 1, 1, 3 fails because
// equal neighbours do not count as increasing.
bool ActivityThresholdsIncrease(const ActivityThresholdBuffer& b) {
    const double v[6] = {Value(b.Texts[0]), Value(b.Texts[1]), Value(b.Texts[2]),
                         Value(b.Texts[3]), Value(b.Texts[4]), Value(b.Texts[5])};
    return v[0] < v[1] && v[1] < v[2] && v[3] < v[4] && v[4] < v[5];
}

bool TActivityEMGThresholdDialog::CanClose() {
    // The transfer must come first: the check reads Buffer, not the edit fields.
    TransferData(OWL::tdGetData);
    if (ActivityThresholdsIncrease(*Buffer))
        return true;
    MessageBeep(MB_ICONWARNING);
    return false;
}

TEMGChannelDialog::TEMGChannelDialog(OWL::TWindow* parent, ActivityChannelBuffer* buffer, const char* caption,
                                     OWL::TResId id, OWL::TModule* module)
    : OWL::TDialog(parent, id, module), Buffer(buffer), Caption(caption) {
    for (int i = 0; i < 4; ++i) {
        auto* box = new OWL::TCheckBox(this, 106 + i, module);
        box->EnableTransfer();
    }
    SetTransferBuffer(buffer);
}

void TEMGChannelDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    for (int k = 0; k < 4; ++k) {
        const std::string text(Buffer->Texts[k], strnlen(Buffer->Texts[k], 22));
        if (text.empty())
            continue;
        if (OWL::TWindow* box = GetDlgItemWindow(106 + k)) {
            box->EnableWindow(true);
            box->SetCaption(text.c_str());
        }
    }
    if (Caption)
        SetCaption(Caption);
}
