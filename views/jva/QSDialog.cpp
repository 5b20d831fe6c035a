/*
 * Lets a user correct the opening and the signed deflection of a recording, passing both as
 * two-character texts in a buffer that the caller owns. MakeQSTransferBuffer turns the numbers
 * into texts and a side, and the dialog's controls exchange them with that buffer. CanClose then
 * reads the texts back and judges them, and QSDeflection restores the sign. The dialog keeps only
 * the buffer's address, so the buffer must outlive it. The range limits are enforced in CanClose,
 * not when the buffer is made.
 */
#include "views/jva/QSDialog.h"

#include "views/jva/JVAViewModule.h"

#include "docview/InputDialogs.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DialogFocus.h"
#include "platform/owl/Validators.h"
#include "platform/win/Focus.h"
#include "platform/win/Resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace OWL;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_LEFT;
constexpr DWORD kText = kChild | SS_LEFT;
constexpr DWORD kRadio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;

// The edits start with "%2d" texts, whose leading blank must not make the
// edit refuse the next key: the range validators also take blanks.
class TOpeningValidator : public TRangeValidator {
public:
    TOpeningValidator() : TRangeValidator(TQSDialog::kMinOpening, TQSDialog::kMaxOpening) {
        ValidChars += ' ';
    }
};

class TDeflectionValidator : public TIntegerRangeValidator {
public:
    TDeflectionValidator() : TIntegerRangeValidator(0, TQSDialog::kMaxDeflection) {
        ValidChars += ' ';
    }
};

// A number between 0 and 99 as the dialog shows it.
void PutNumber(char (&field)[3], int value) {
    // The clamp keeps the text to two characters, so it fits the field with its zero: 7 gives "
    // 7", 120 gives "99" and -4 gives " 0". Without it, 120 would be cut to "12", a different
    // measurement.
    std::snprintf(field, sizeof field, "%2d", std::clamp(value, 0, 99));
}

} // namespace

// Since -1 is the failure value, negative numbers are refused too. " 7 " gives 7, while "", "7x"
// and "7 1" give -1.
int QSNumberFromText(const char* text) {
    if (!text) {
        return -1;
    }
    while (*text == ' ') {
        ++text;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // No digit was converted. The test is needed because strtol returns 0 here, which would pass
    // for a real zero.
    if (end == text) {
        return -1;
    }
    while (*end == ' ') {
        ++end;
    }
    // The range is checked on the long, before the narrowing to int; it also catches the extreme
    // values strtol returns on overflow.
    if (*end != '\0' || value < 0 || value > 9999) {
        return -1;
    }
    return static_cast<int>(value);
}

// The text holds only the magnitude, and the side lives in the radio states: -7 gives " 7" with
// Right checked. A deflection of 0 counts as left.
TQSTransferBuffer MakeQSTransferBuffer(int opening, int deflection) {
    TQSTransferBuffer buffer;
    PutNumber(buffer.Opening, opening);
    PutNumber(buffer.Deflection, std::abs(deflection));
    buffer.Right = deflection < 0 ? BST_CHECKED : BST_UNCHECKED;
    buffer.Left = deflection < 0 ? BST_UNCHECKED : BST_CHECKED;
    return buffer;
}

int QSDeflection(const TQSTransferBuffer& buffer) {
    // Raising -1 to 0 makes an unreadable text mean no deflection; otherwise the failure value
    // would come out as a deflection of 1 mm.
    const int value = std::max(0, QSNumberFromText(buffer.Deflection));
    return buffer.Right == BST_CHECKED ? -value : value;
}

static_assert(TQSDialog::kDialogId == clyjvavw::kQSDialogId, "one number for the dialog");

const TResponseTable<TQSDialog> TQSDialog::ResponseTable{{&TDialog::ResponseTable},
                                                         {OnCommand(IDOK, &TQSDialog::CmOk)}};

// The controls are created in the order the members are declared in the class, which has to match
// the field order of the buffer. Reordering the members would therefore mix up the transferred
// values. The edits take their text limits from the buffer's fields.
TQSDialog::TQSDialog(TWindow* parent, TResId resId, TQSTransferBuffer* buffer, TModule* module)
    : TDialog(parent, resId, module ? module : &clyjvavw::Module()),
      Opening(new TEdit(this, kOpeningId, sizeof(TQSTransferBuffer::Opening))),
      Deflection(new TEdit(this, kDeflectionId, sizeof(TQSTransferBuffer::Deflection))),
      Right(new TRadioButton(this, kRightId)), Left(new TRadioButton(this, kLeftId)),
      Buffer(buffer) {
    Opening->SetValidator(new TOpeningValidator);
    Deflection->SetValidator(new TDeflectionValidator);
    Opening->EnableTransfer();
    Deflection->EnableTransfer();
    Right->EnableTransfer();
    Left->EnableTransfer();
    SetTransferBuffer(Buffer);
}

bool TQSDialog::CanClose() {
    // The checks read the buffer, not the controls, so the transfer comes first. Rejected values
    // are thus already in the caller's buffer when this returns false. Unreadable text arrives as
    // -1 and fails both lower bounds.
    TransferData(tdGetData);
    if (!Buffer) {
        return false;
    }
    const int opening = QSNumberFromText(Buffer->Opening);
    const int deflection = QSNumberFromText(Buffer->Deflection);
    return opening >= kMinOpening && opening <= kMaxOpening && deflection >= 0 &&
           deflection <= kMaxDeflection;
}

void TQSDialog::CmOk() {
    // Enter sends IDOK from an edit too, because OK is the default button; the focus tells that
    // case from pressing OK itself.
    const HWND focus = ::GetFocus();
    TWindow* ok = GetDlgItemWindow(IDOK);
    if (!focus || (ok && ok->GetHandle() == focus)) {
        CloseWindow(IDOK);
        return;
    }
    // Enter elsewhere moves to the next control that takes the focus, in
    // the template's order; without one the dialog closes as with OK.
    if (!OWL::FocusNextTemplateControl(
            *this, [focus](TWindow& control) { return control.GetHandle() == focus; })) {
        CloseWindow(IDOK);
    }
}

void TQSDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate d;
    d.caption = "Edit Quickscan Measurements";
    d.cx = 220;
    d.cy = 126;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // Item order is also the Tab order and the order in which CmOk moves on. WS_GROUP on Right
    // opens the radio group and WS_GROUP on OK ends it, so checking Right or Left clears just the
    // other one.
    d.items = {
        {"EDIT", "", kOpeningId, 160, 8, 22, 13, kEdit},
        {"EDIT", "", kDeflectionId, 160, 48, 22, 13, kEdit},
        {"BUTTON", "Side of deflection", kSideGroupId, 8, 70, 204, 28, kChild | BS_GROUPBOX},
        {"BUTTON", "&Right", kRightId, 24, 82, 60, 12, kRadio | WS_GROUP},
        {"BUTTON", "&Left", kLeftId, 110, 82, 60, 12, kRadio},
        {"BUTTON", "OK", IDOK, 48, 106, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP},
        {"BUTTON", "Cancel", IDCANCEL, 122, 106, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
        {"STATIC", "Patient's maximum opening distance  ", -1, 8, 10, 150, 10, kText},
        {"STATIC", "(Boley gauge measurement + overbite)", -1, 8, 22, 150, 10, kText},
        {"STATIC", "Lateral deflection ", -1, 8, 46, 150, 10, kText},
        {"STATIC", "at maximum opening", -1, 8, 56, 150, 10, kText},
        // The etched line between the opening and the deflection.
        {"BUTTON", "", -1, 8, 36, 204, 3, kChild | BS_GROUPBOX},
    };
    resources.AddDialog(kDialogId, std::move(d));
}

void clyjvavw::AddSweepCommandResources(win::ResourceModule& resources) {
    TQSDialog::AddDialogResource(resources);
}
