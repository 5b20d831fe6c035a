#pragma once

// The forms of the online report account and requests.
//
// TReportAccountForm takes the report account number and password (the
// password in a masked edit) and offers the account set-up page, which it
// opens only when its address is an https: address, through the desktop's
// URL handler.
//
// TConfirmationForm shows the certifying text before a request is sent;
// "Submit" ends it with mrOk.
//
// TReportStatusForm lists the report requests with their state; the user
// can delete a request (an answered one's report stays; a pending one's
// report is then never fetched, which the question says), have a pending
// request sent again under its own id (through the caller's Resend), and
// choose a received report, whose report and trace numbers the caller
// reads afterwards. It has its own database connection; a failure to
// connect leaves the constructor as IBPP::Exception.

#include "app/patients/DatabaseLogin.h"
#include "app/shell/ShellForm.h"
#include "platform/ibo/IB_Connection.h"
#include "platform/ibo/IB_Grid.h"
#include "platform/ibo/IB_Query.h"

#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace calyra::reports {

// Opens `address` in the desktop's browser when it is an https: address
// with a host; false (nothing opened) otherwise.
bool OpenSecurePage(const std::string& address);

class TReportAccountForm : public TShellForm {
public:
    TReportAccountForm(HWND owner, const std::string& signUpPage);

    void FormShow();
    void OKButtonClick();
    void NewAccountButtonClick();

    std::string AccountNumber;
    std::string Password; // never shown or logged

    QLabel* Label1;
    QPushButton* NewAccountButton;
    QLineEdit* NumberEdit;
    QLineEdit* PasswordEdit;
    QPushButton* OKButton;
    QPushButton* CancelButton;

private:
    std::string SignUpPage;
};

class TConfirmationForm : public TShellForm {
public:
    explicit TConfirmationForm(HWND owner);

    void FormShow();

    std::string Text;
    QPlainTextEdit* Memo1;
    QPushButton* OKButton;
    QPushButton* CancelButton;
};

class TReportStatusForm : public TShellForm {
public:
    TReportStatusForm(HWND owner, const TDatabaseLogin& login);
    ~TReportStatusForm() override;

    // Buttons "Open Report" and "Delete" follow the current row.
    void RowChanged();
    void ReportButtonClick();
    void DeleteButtonClick();
    void ResendButtonClick();
    void Refresh();
    void FormClose();

    // The chosen report and its trace; 0 until a report was chosen.
    int ReportNumber = 0;
    int TraceNumber = 0;

    // Sends the pending request of this id again; set by the caller.
    std::function<void(const std::string&)> Resend;

    IBO::TIB_Query& RequestQuery() { return *Request_Query; }
    IBO::TIB_Grid& Grid() { return *IB_Grid1; }
    QPushButton* ResendButton = nullptr;
    QPushButton* ReportButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* CloseButton = nullptr;

    static const char* const DeleteAnsweredPrompt;
    static const char* const DeletePendingPrompt;

private:
    bool Answered() const;
    bool HasRow() const;
    std::string CurrentRequestId() const;

    IBO::TIB_Connection IB_Connection1;
    std::unique_ptr<IBO::TIB_Query> Request_Query;
    std::unique_ptr<IBO::TIB_Query> Report_Query;
    IBO::TIB_Grid* IB_Grid1 = nullptr;
    QTimer* Timer1 = nullptr;
    bool Closed = false;
};

} // namespace calyra::reports
