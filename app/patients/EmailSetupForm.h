#pragma once

// TEmailSetupForm, "Trace E-Mail Address": the recipient that mailed
// traces are addressed to (a display name and an address kept with the
// prefix "SMTP:"), and the account of the maker's upload service that
// "Send Direct..." uses (its password typed into a masked field and never
// shown again).

#include "app/reports/UsageAccount.h"
#include "app/shell/ShellForm.h"

#include <string>

class QLineEdit;

namespace calyra {

// The address as the user sees it: everything after the first "SMTP:" (in
// any case), or the whole address without one.
std::string AddressWithoutPrefix(const std::string& address);

class TEmailSetupForm : public TShellForm {
public:
    TEmailSetupForm(HWND owner, const std::string& name, const std::string& address,
                    const TUsageAccount& account);

    // Both recipient fields filled: they become the results; both empty:
    // the results stay empty. Then the account fields: both filled, or the
    // name kept with the password left empty (the stored password stays),
    // or both empty (no account). Anything else beeps, says why and stays
    // open.
    void OKButtonClick();

    // Results: both empty unless OK was pressed with both fields filled.
    std::string ResultName;
    std::string ResultAddress; // with the prefix "SMTP:"
    // The account after OK; AccountChanged tells whether it differs from
    // the one the form was opened with.
    TUsageAccount ResultAccount;
    bool AccountChanged = false;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* AccountLabel = nullptr;
    QLabel* AccountNameLabel = nullptr;
    QLabel* PasswordLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* EmailEdit = nullptr;
    QLineEdit* AccountNameEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QLabel* Prompt = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    bool TakeAccount();
    TUsageAccount Account;
};

} // namespace calyra
