#pragma once

// Forms that ask for one line of text.
//
// TTextForm: a caption, a prompt, an edit box, OK and Cancel. OK copies the
// edit box into Text; the caller uses Text when ShowModal gives mrOk and
// Text is not empty.
//
// TInputForm: the caption is the question; an edit box that is emptied
// whenever the form shows, and "Done", which copies it into Text.

#include "app/shell/ShellForm.h"

class QLineEdit;

class TTextForm : public TShellForm {
public:
    TTextForm(HWND parent, const std::string& caption, const std::string& prompt);

    void OKButtonClick();

    QLabel* Prompt;
    QLineEdit* Edit;
    QPushButton* OKButton;
    QPushButton* Button1;
    std::string Text;
};

class TInputForm : public TShellForm {
public:
    explicit TInputForm(HWND parent = nullptr);

    void FormShow();
    void Button1Click();

    QLineEdit* Edit1;
    QPushButton* Button1;
    std::string Text;
};
