/*
 * Builds a one-line input dialog from a template made in code and moves text between its edit and
 * the caller's buffer. The constructor keeps only a pointer to that buffer, so it must outlive the
 * dialog. TransferData fills the controls for tdSetData and writes the buffer for tdGetData.
 */
#include "platform/owl/InputDialog.h"

#include "platform/owl/Controls.h"
#include "platform/win/TextBuffer.h"

#include <cstring>

namespace OWL {

namespace {

constexpr int kInputDialogTemplate = 32514;

// The window layer's own resources: the template of the input dialog.
TModule& InputDialogModule() {
    // A function-local static, built on first use and then shared by all input dialogs.
    static TModule module("OWL", [](win::ResourceModule& r) {
        win::DialogTemplate tpl;
        tpl.x = 20;
        tpl.y = 20;
        tpl.cx = 180;
        tpl.cy = 70;
        tpl.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        tpl.items = {
            {"STATIC", "", TInputDialog::IdPrompt, 10, 8, 160, 10, SS_LEFT},
            {"EDIT", "", TInputDialog::IdInput, 10, 22, 160, 12,
             ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
            {"BUTTON", "OK", IDOK, 38, 46, 45, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
            {"BUTTON", "Cancel", IDCANCEL, 97, 46, 45, 14, BS_PUSHBUTTON | WS_TABSTOP},
        };
        r.AddDialog(kInputDialogTemplate, tpl);
    });
    return module;
}

} // namespace

TInputDialog::TInputDialog(TWindow* parent, const char* title, const char* prompt, char* buffer,
                           int bufferSize, TModule*, TValidator* validator)
    : TDialog(parent, kInputDialogTemplate, &InputDialogModule()), Prompt(prompt ? prompt : ""),
      Buffer(buffer), BufferSize(bufferSize) {
    SetCaption(title);
    // The buffer's size becomes the edit's text limit, with 0 for a size that is not positive. The
    // edit's own transfer is turned off because TransferData handles its text.
    Edit = new TEdit(this, IdInput, bufferSize > 0 ? static_cast<UINT>(bufferSize) : 0);
    Edit->DisableTransfer();
    Edit->SetValidator(validator);
}

UINT TInputDialog::TransferData(TTransferDirection direction) {
    if (direction == tdSetData) {
        SetDlgItemText(IdPrompt, Prompt.c_str());
        if (Buffer && BufferSize > 0) {
            // strnlen stops at BufferSize, so a buffer without a terminator is not read past its
            // end.
            SetDlgItemText(
                IdInput,
                std::string(Buffer, strnlen(Buffer, static_cast<std::size_t>(BufferSize))).c_str());
        }
    } else if (direction == tdGetData && Buffer && BufferSize > 0) {
        GetDlgItemText(IdInput, Buffer, BufferSize);
    }
    return 0;
}

} // namespace OWL
