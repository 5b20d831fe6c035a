#pragma once

// TDirectMailForm, "Send a Trace Directly to Halvorstead": asks whom a
// directly uploaded trace is for, where to reply and what to add. OK stays
// open (with a beep and a red prompt) until both the ATTN name and the
// reply address are filled in.

#include "app/shell/ShellForm.h"

#include <string>

class QLineEdit;
class QPlainTextEdit;

namespace calyra {

class TDirectMailForm : public TShellForm {
public:
    explicit TDirectMailForm(HWND owner);

    // True when both fields are filled; otherwise a beep and the prompt.
    bool CheckEntries();
    void OKButtonClick();

    // Results: the ATTN name, the reply address and the comments (each line
    // of the memo followed by "\n").
    std::string Attn;
    std::string EMail;
    std::string Comments;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* ATTNEdit = nullptr;
    QLineEdit* EmailEdit = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QLabel* Prompt = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

// The message sent with the trace: "\r\nSender's e-mail address: " and the
// address, then "\r\n\r\n" and the comments when there are any.
std::string DirectMailText(const std::string& email, const std::string& comments);

} // namespace calyra
