/*
 * Builds the dialogs that ask for one number or text, and the validators that judge a typed
 * number. Each constructor hands the caller's buffer to the dialog as its transfer buffer and
 * creates the control that works with it; the number dialogs also attach a validator holding the
 * range. The dialogs keep plain pointers to those buffers, so the caller must keep them alive as
 * long as the dialog.
 */
#include "docview/InputDialogs.h"

#include "docview/DocViewModule.h"
#include "platform/owl/ComboBox.h"
#include "platform/owl/Controls.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

bool TIntegerRangeValidator::IsValid(const char* text) {
    if (!text || !*text) {
        return false;
    }
    // Only the local pointer moves on: " 12" is judged as "12", while the caller's text keeps its
    // space.
    while (*text == ' ') {
        ++text;
    }
    return OWL::TRangeValidator::IsValid(text);
}

namespace {

OWL::TCharSet FloatChars(float minimum) {
    OWL::TCharSet chars("-+. 0123456789");
    if (minimum >= 0) {
        chars -= '-';
    }
    return chars;
}

} // namespace

// The base class holds whole numbers, so its limits lose their fractions: 0.5 to 2.5 becomes 0 to
// 2. The exact limits live in FloatMin and FloatMax, which the check and the message use.
TFloatRangeValidator::TFloatRangeValidator(float minimum, float maximum)
    : OWL::TRangeValidator(static_cast<long>(minimum), static_cast<long>(maximum)),
      FloatMin(minimum), FloatMax(maximum) {
    ValidChars = FloatChars(minimum);
}

bool TFloatRangeValidator::IsValid(const char* text) {
    // Calls the character filter directly, passing over the base class's range check with its
    // truncated limits.
    if (!text || !*text || !OWL::TFilterValidator::IsValid(text)) {
        return false;
    }
    const double value = std::atof(text);
    return FloatMin <= value && value <= FloatMax;
}

void TFloatRangeValidator::Error(OWL::TWindow* owner) {
    OWL::TModule* module = owner ? owner->GetModule() : nullptr;
    std::string format =
        module ? module->LoadString(clydocvw::IDS_VALUE_NOT_IN_RANGE) : std::string();
    if (format.empty()) {
        // A module without the text: the main program's.
        format = clydocvw::LoadAppString(clydocvw::IDS_VALUE_NOT_IN_RANGE);
    }
    // Each %lg takes 3 characters of the format and prints at most 12 for a float, as in
    // -1.17549e-38. Two of them add up to 18, and the terminating zero makes 19, within the 21
    // allowed.
    std::vector<char> text(format.size() + 21, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), static_cast<double>(FloatMin),
                  static_cast<double>(FloatMax));
    ::MessageBox(owner ? owner->GetHandle() : nullptr, text.data(),
                 OWL::ValidatorCaption(owner).c_str(), MB_ICONEXCLAMATION | MB_OK);
}

// ---------------------------------------------------------------------------

TIntegerDialog::TIntegerDialog(OWL::TWindow* parent, OWL::TResId dialog, char* caption, int minimum,
                               int maximum, NumberStruct* buffer)
    : OWL::TDialog(parent, dialog), Buffer(buffer), Minimum(minimum), Maximum(maximum) {
    SetCaption(caption);
    SetTransferBuffer(buffer);
    // The limit comes from the buffer's own size, 6 with the terminating zero, so the edit and the
    // buffer stay in step if that size changes.
    auto* edit = new OWL::TEdit(this, kNumberEditId, sizeof(NumberStruct::text));
    edit->SetValidator(new TIntegerRangeValidator(minimum, maximum));
}

TFloatDialog::TFloatDialog(OWL::TWindow* parent, OWL::TResId dialog, char* caption, float minimum,
                           float maximum, NumberStruct* buffer)
    : OWL::TDialog(parent, dialog), Buffer(buffer), Minimum(minimum), Maximum(maximum) {
    SetCaption(caption);
    SetTransferBuffer(buffer);
    auto* edit = new OWL::TEdit(this, kNumberEditId, sizeof(NumberStruct::text));
    edit->SetValidator(new TFloatRangeValidator(minimum, maximum));
}

TStringDialog::TStringDialog(OWL::TWindow* parent, OWL::TComboBoxData* data, OWL::TResId dialog,
                             OWL::TModule* module)
    : OWL::TDialog(parent, dialog, module),
      ComboBox(new OWL::TComboBox(this, kStringComboBoxId, 120)), Data(data) {
    SetTransferBuffer(data);
}

void AddNumberDialogTemplate(win::ResourceModule& r, UINT dialogId) {
    // Positions and sizes are in dialog units, which follow the font. The edit comes first in the
    // list and so is first in the tab order, and OK is the default button that Enter presses. No
    // title is set, as the number dialogs supply their own caption.
    win::DialogTemplate d;
    d.cx = 150;
    d.cy = 62;
    d.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.fontName = "MS Sans Serif";
    d.fontPointSize = 8;
    d.items = {
        win::DialogItemTemplate{"EDIT", "", kNumberEditId, 12, 12, 60, 12,
                                ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        win::DialogItemTemplate{"BUTTON", "OK", IDOK, 12, 38, 50, 14,
                                BS_DEFPUSHBUTTON | WS_TABSTOP},
        win::DialogItemTemplate{"BUTTON", "Cancel", IDCANCEL, 80, 38, 50, 14,
                                BS_PUSHBUTTON | WS_TABSTOP},
    };
    r.AddDialog(dialogId, std::move(d));
}
