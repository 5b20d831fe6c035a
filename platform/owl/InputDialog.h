#pragma once

// TInputDialog: OWL's small dialog that asks for one line of text: a
// caption, a prompt above an edit, OK and Cancel. The caller's buffer holds
// the text shown at the start and receives the text on OK; the edit takes
// at most bufferSize - 1 characters and may carry a validator, which the
// dialog then owns.

#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <string>

namespace OWL {

class TEdit;
class TValidator;

class CLY_EXPORT TInputDialog : public TDialog {
public:
    // Ids of the template's prompt and edit.
    static constexpr int IdPrompt = 4091;
    static constexpr int IdInput = 4092;

    TInputDialog(TWindow* parent, const char* title, const char* prompt, char* buffer,
                 int bufferSize, TModule* module = nullptr, TValidator* validator = nullptr);

    const char* GetPrompt() const { return Prompt.c_str(); }
    char* GetBuffer() const { return Buffer; }
    int GetBufferSize() const { return BufferSize; }
    TEdit* GetEdit() const { return Edit; }

    // The prompt and the buffer's text into the controls, or the edit's
    // text into the buffer.
    UINT TransferData(TTransferDirection direction) override;

private:
    std::string Prompt;
    char* Buffer;
    int BufferSize;
    TEdit* Edit;
};

} // namespace OWL
