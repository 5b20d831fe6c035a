/*
 * Runs a modal form that edits two independent things, the mail recipient and the upload account.
 * The constructor fills the fields from the caller's values, leaving out the address prefix and
 * the stored password. OK first checks the recipient pair, then lets TakeAccount check the account
 * pair, and only when both pass are the recipient results written and the form closed. A refused
 * check leaves the form open for correction. Callers read the public result fields after the form
 * has closed with mrOk.
 */
#include "app/patients/EmailSetupForm.h"

#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace calyra {
namespace {

const char* const kPrefix = "SMTP:";

// Upper-casing works byte for byte, so a position found in the copy is also valid in the original
// address.
std::size_t FindPrefix(const std::string& address) {
    std::string upper = address;
    for (char& c : upper) {
        c = static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c)));
    }
    return upper.find(kPrefix);
}

} // namespace

// The 5 is the length of "SMTP:", so "smtp:ann" gives "ann". Whatever stands before the prefix is
// dropped with it.
std::string AddressWithoutPrefix(const std::string& address) {
    const std::size_t at = FindPrefix(address);
    return at == std::string::npos ? address : address.substr(at + 5);
}

TEmailSetupForm::TEmailSetupForm(HWND owner, const std::string& name, const std::string& address,
                                 const TUsageAccount& account)
    : TShellForm(owner, 348, 290, "Trace E-Mail Address", false), Account(account) {
    QDialog* dialog = GetDialog();
    Label1 = AddLabel(12, 10, 324, 32, true);
    Label1->setText(
        ToQt("Change the default E-Mail address used when sending a trace with your E-Mail client program"));
    Label2 = AddLabel(12, 52, 100, 18, false);
    Label2->setText(ToQt("Display Name"));
    NameEdit = new QLineEdit(ToQt(name), dialog);
    NameEdit->setGeometry(116, 48, 220, 22);
    Label3 = AddLabel(12, 84, 100, 18, false);
    Label3->setText(ToQt("E-Mail Address"));
    EmailEdit = new QLineEdit(ToQt(AddressWithoutPrefix(address)), dialog);
    EmailEdit->setGeometry(116, 80, 220, 22);

    AccountLabel = AddLabel(12, 118, 324, 32, true);
    AccountLabel->setText(ToQt("The account of Halvorstead's upload service, used by \"Send Direct...\""));
    AccountNameLabel = AddLabel(12, 158, 100, 18, false);
    AccountNameLabel->setText(ToQt("Account Name"));
    AccountNameEdit = new QLineEdit(ToQt(account.Name), dialog);
    AccountNameEdit->setGeometry(116, 154, 220, 22);
    PasswordLabel = AddLabel(12, 190, 100, 18, false);
    PasswordLabel->setText(ToQt("Password"));
    PasswordEdit = new QLineEdit(dialog);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setGeometry(116, 186, 220, 22);
    // The stored password is never shown: an empty field keeps it.
    if (account.IsSetUp()) {
        PasswordEdit->setPlaceholderText(ToQt("(unchanged)"));
    }
    Prompt = AddLabel(12, 218, 324, 18, false);
    Prompt->setStyleSheet(QStringLiteral("color: #ff0000;"));

    // With mrNone the closing is left to OKButtonClick, which calls EndModal only after its
    // checks.
    OKButton = AddButton("OK", 170, 250, 75, 26, mrNone, true, [this] { OKButtonClick(); });
    CancelButton = AddButton("Cancel", 261, 250, 75, 26, mrCancel, false);
}

// Sets ResultAccount from the two fields, or shows the prompt and returns false with ResultAccount
// untouched.
bool TEmailSetupForm::TakeAccount() {
    const std::string accountName = FromQt(AccountNameEdit->text());
    const std::string password = FromQt(PasswordEdit->text());
    if (accountName.empty() && password.empty()) {
        ResultAccount = TUsageAccount{};
    } else if (!accountName.empty() && !password.empty()) {
        ResultAccount = TUsageAccount{accountName, password};
    } else if (!accountName.empty() && accountName == Account.Name && Account.IsSetUp()) {
        // An empty password field keeps the stored password only under the exact same account
        // name; a changed name needs its password typed.
        ResultAccount = Account;
    } else {
        Prompt->setText(ToQt("Please enter both the account name and its password."));
        return false;
    }
    // Compares values, so retyping the same name and password does not count as a change.
    AccountChanged = ResultAccount.Name != Account.Name || ResultAccount.Password != Account.Password;
    return true;
}

void TEmailSetupForm::OKButtonClick() {
    const std::string name = FromQt(NameEdit->text());
    const std::string address = FromQt(EmailEdit->text());
    // True when exactly one of the two is filled, since a recipient needs both or neither.
    if (name.empty() != address.empty()) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    if (!TakeAccount()) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    ResultName.clear();
    ResultAddress.clear();
    if (!name.empty()) {
        ResultName = name;
        // Any typed prefix is stripped first, so "smtp:ann" is kept as "SMTP:ann" and not with two
        // prefixes.
        ResultAddress = kPrefix + AddressWithoutPrefix(address);
    }
    EndModal(mrOk);
}

} // namespace calyra
