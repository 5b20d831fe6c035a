/*
 * Lays out two fixed-size dialogs in their constructors; the click handler given to OK or Done is
 * what copies the edit box into Text, so a cancelled form leaves Text as it was.
 */
#include "app/shell/PromptForms.h"

#include "app/shell/ShowWatcher.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TTextForm::TTextForm(HWND parent, const std::string& caption, const std::string& prompt)
    : TShellForm(parent, 355, 190, caption, false) {
    Prompt = AddLabel(16, 16, 323, 56, true);
    Prompt->setText(ToQt(prompt));
    Edit = new QLineEdit(GetDialog());
    Edit->setGeometry(16, 88, 323, 24);
    OKButton = AddButton("OK", 176, 144, 75, 25, mrOk, true, [this] { OKButtonClick(); });
    Button1 = AddButton("Cancel", 264, 144, 75, 25, mrCancel, false);
    Edit->setFocus();
}

void TTextForm::OKButtonClick() {
    Text = FromQt(Edit->text());
}

TInputForm::TInputForm(HWND parent) : TShellForm(parent, 329, 127, std::string(), true) {
    Edit1 = new QLineEdit(GetDialog());
    Edit1->setGeometry(16, 24, 297, 24);
    Button1 = AddButton("Done", 127, 80, 75, 25, mrOk, true, [this] { Button1Click(); });
    // The watcher runs FormShow when the dialog is shown, so a form shown again starts with an
    // empty box; Text keeps the last answer until Done is clicked.
    GetDialog()->installEventFilter(new ShowWatcher(GetDialog(), [this] { FormShow(); }));
}

void TInputForm::FormShow() {
    Edit1->clear();
}

void TInputForm::Button1Click() {
    Text = FromQt(Edit1->text());
}
