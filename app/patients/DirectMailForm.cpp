/*
 * Builds the modal form that collects the addressee, reply address and comments for a directly
 * sent trace, and formats the text that goes with it. OK runs CheckEntries, which copies the two
 * required fields into the results; OKButtonClick then gathers the memo and ends the form with
 * mrOk. The caller reads the results after that and passes EMail and Comments to DirectMailText.
 */
#include "app/patients/DirectMailForm.h"

#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace calyra {

TDirectMailForm::TDirectMailForm(HWND owner)
    : TShellForm(owner, 505, 321, "Send a Trace Directly to Halvorstead", true) {
    QDialog* dialog = GetDialog();
    dialog->setFont(QFont(QStringLiteral("Tahoma"), 9));
    Label2 = AddLabel(16, 12, 473, 18, false);
    Label2->setText(ToQt("Who should this trace be directed to?"));
    Label1 = AddLabel(16, 40, 48, 18, false);
    Label1->setText(ToQt("ATTN:"));
    ATTNEdit = new QLineEdit(dialog);
    ATTNEdit->setGeometry(68, 36, 260, 24);
    Label4 = AddLabel(16, 72, 473, 18, false);
    Label4->setText(ToQt("Enter your e-mail address for a reply"));
    EmailEdit = new QLineEdit(dialog);
    EmailEdit->setGeometry(16, 92, 312, 24);
    Label3 = AddLabel(16, 126, 473, 18, false);
    Label3->setText(ToQt("Enter any additional information or comments. "));
    Memo = new QPlainTextEdit(dialog);
    Memo->setGeometry(16, 146, 473, 110);
    Prompt = AddLabel(16, 262, 473, 18, false);
    Prompt->setStyleSheet(QStringLiteral("color: #ff0000;"));
    Prompt->clear();
    // The button has mrNone and a handler, so mrOk comes from OKButtonClick alone, after the
    // entries have passed.
    OKButton = AddButton("OK", 318, 286, 80, 26, mrNone, true, [this] { OKButtonClick(); });
    CancelButton = AddButton("Cancel", 409, 286, 80, 26, mrCancel, false);
    ATTNEdit->setFocus();
}

// Stops at the first empty field, so the prompt names one field at a time.
bool TDirectMailForm::CheckEntries() {
    Attn = FromQt(ATTNEdit->text());
    if (Attn.empty()) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        Prompt->setText(ToQt("Please enter a name in the ATTN field."));
        return false;
    }
    EMail = FromQt(EmailEdit->text());
    if (EMail.empty()) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        Prompt->setText(ToQt("Please enter your E-Mail address"));
        return false;
    }
    return true;
}

void TDirectMailForm::OKButtonClick() {
    if (!CheckEntries()) {
        return; // the form stays open
    }
    Attn = FromQt(ATTNEdit->text());
    Comments.clear();
    const QString text = Memo->toPlainText();
    // Splitting an empty text would give one empty line and so "\n"; the test keeps Comments
    // empty, and DirectMailText then leaves its part out.
    if (!text.isEmpty()) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            Comments += FromQt(line) + "\n";
        }
    }
    EndModal(mrOk);
}

std::string DirectMailText(const std::string& email, const std::string& comments) {
    std::string text = "\r\nSender's e-mail address: " + email;
    if (!comments.empty()) {
        text += "\r\n\r\n" + comments;
    }
    return text;
}

} // namespace calyra
