/*
 * Three modal dialogs for online report requests, plus the check that a web address is https
 * before the desktop opens it. The account and confirmation dialogs take their text from public
 * fields when shown, and the account dialog writes its fields back on OK. The status dialog keeps
 * a grid of requests that a timer refreshes; its button handlers act on the query's current row,
 * and RowChanged sets which buttons apply. FormClose marks the status form as closed, after which
 * HasRow and Refresh leave the queries alone.
 */
#include "app/reports/ReportForms.h"

#include "app/reports/KeptRequests.h"
#include "app/patients/FormLogin.h"
#include "app/shell/ShowWatcher.h"
#include "database/PendingReports.h"
#include "platform/win/MessageBox.h"

#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace calyra::reports {

namespace {

QFont Tahoma(int pixels) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

bool OpenSecurePage(const std::string& address) {
    const QUrl url(QString::fromLatin1(address.c_str()), QUrl::StrictMode);
    // Schemes such as http or file, and addresses without a host, stop here; past this line the
    // desktop starts whatever program handles the address.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

// ---- TReportAccountForm ----------------------------------------------------------

TReportAccountForm::TReportAccountForm(HWND owner, const std::string& signUpPage)
    : TShellForm(owner, 461, 272, "Request a Report Account Information", false), SignUpPage(signUpPage) {
    GetDialog()->setFont(Tahoma(13));
    Label1 = AddLabel(16, 12, 429, 64, true);
    Label1->setText(QStringLiteral(
        "If you don't have an account, click the button below to go to our secure web site. "
        "You can also call Halvorstead customer service with your billing information to get an "
        "account number and password."));
    NewAccountButton = AddButton("Set up a new account", 140, 84, 181, 27, mrNone, false,
                                 [this] { NewAccountButtonClick(); });
    AddLabel(16, 132, 140, 18, false)->setText(QStringLiteral("Account Number"));
    NumberEdit = new QLineEdit(GetDialog());
    NumberEdit->setGeometry(160, 128, 285, 24);
    AddLabel(16, 172, 140, 18, false)->setText(QStringLiteral("Account Password"));
    PasswordEdit = new QLineEdit(GetDialog());
    PasswordEdit->setGeometry(160, 168, 285, 24);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    OKButton = AddButton("OK", 140, 224, 85, 27, mrNone, true, [this] { OKButtonClick(); });
    CancelButton = AddButton("Cancel", 236, 224, 85, 27, mrCancel, false);
    GetDialog()->installEventFilter(new ShowWatcher(GetDialog(), [this] { FormShow(); }));
}

void TReportAccountForm::FormShow() {
    NumberEdit->setText(ToQt(AccountNumber));
    PasswordEdit->setText(ToQt(Password));
    NumberEdit->setFocus();
}

// The fields change only once both edits are filled, so after a beep or Cancel the caller still
// finds the values it set before.
void TReportAccountForm::OKButtonClick() {
    const std::string number = FromQt(NumberEdit->text());
    const std::string password = FromQt(PasswordEdit->text());
    if (number.empty() || password.empty()) {
        MessageBeep(MB_OK);
        return;
    }
    AccountNumber = number;
    Password = password;
    EndModal(mrOk);
}

void TReportAccountForm::NewAccountButtonClick() {
    if (!OpenSecurePage(SignUpPage)) {
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(nullptr, "The account set-up page needs a secure (https:) web address.", "Account Error",
                   MB_OK | MB_ICONEXCLAMATION);
    }
}

// ---- TConfirmationForm -------------------------------------------------------------

TConfirmationForm::TConfirmationForm(HWND owner) : TShellForm(owner, 722, 508, "Confirm Request", true) {
    GetDialog()->setFont(Tahoma(14));
    Memo1 = new QPlainTextEdit(GetDialog());
    Memo1->setGeometry(0, 0, 722, 450);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    OKButton = AddButton("Submit", 264, 466, 90, 28, mrOk, true);
    CancelButton = AddButton("Cancel", 368, 466, 90, 28, mrCancel, false);
    GetDialog()->installEventFilter(new ShowWatcher(GetDialog(), [this] { FormShow(); }));
}

// The caller sets Text after constructing the form and before showing it; a later change is not
// picked up while it is open.
void TConfirmationForm::FormShow() { Memo1->setPlainText(ToQt(Text)); }

// ---- TReportStatusForm -------------------------------------------------------------

TReportStatusForm::TReportStatusForm(HWND owner, const TDatabaseLogin& login)
    : TShellForm(owner, 941, 549, "Report Status", false) {
    GetDialog()->setFont(Tahoma(11));
    Request_Query = std::make_unique<IBO::TIB_Query>(IB_Connection1);
    IBO::TIB_Query& query = *Request_Query;
    // READ_STATUS comes from the report whose REPORTID equals the request's REQUESTID and is null
    // while there is none. FIRST 1 keeps the subselect to a single value, as more than one row
    // would be an error.
    query.SetSQL(
        "SELECT DISTINCT RQ.SENDTIMESTAMP, RQ.RCVTIMESTAMP, RQ.REQUESTID, RQ.PATIENTNAME, RQ.CLINICIAN, "
        "RQ.REQUESTNUM, RQ.COST, RQ.TRACENUM, "
        "(SELECT FIRST 1 R.STATUS FROM REPORT R WHERE R.REPORTID = RQ.REQUESTID) AS READ_STATUS "
        "FROM REPORT_REQUEST RQ");
    query.KeyLinks = {"REQUESTNUM"};
    // Each entry holds a label, the ascending order and the descending order. OrderingLinks below
    // points to these entries by number counted from 1, so SENDTIMESTAMP is 1 and READ_STATUS is
    // 7; reordering one list means changing the other.
    query.OrderingItems = {{"Request Sent", "SENDTIMESTAMP", "SENDTIMESTAMP DESC"},
                           {"Report Received", "RCVTIMESTAMP", "RCVTIMESTAMP DESC"},
                           {"ID", "REQUESTID", "REQUESTID DESC"},
                           {"Patient", "PATIENTNAME", "PATIENTNAME DESC"},
                           {"Clinician", "CLINICIAN", "CLINICIAN DESC"},
                           {"Cost", "COST", "COST DESC"},
                           {"Viewed", "READ_STATUS", "READ_STATUS DESC"}};
    query.OrderingLinks = {{"SENDTIMESTAMP", 1}, {"RCVTIMESTAMP", 2}, {"REQUESTID", 3}, {"PATIENTNAME", 4},
                           {"CLINICIAN", 5},     {"COST", 6},         {"READ_STATUS", 7}};
    query.SetOrderingItemNo(1);
    query.FieldsIndex = {"READ_STATUS", "SENDTIMESTAMP", "RCVTIMESTAMP", "PATIENTNAME", "CLINICIAN",
                         "REQUESTNUM",  "COST",          "REQUESTID",    "TRACENUM"};
    query.FieldsDisplayLabel = {"READ_STATUS=Viewed", "SENDTIMESTAMP=Request Sent", "RCVTIMESTAMP=Report Received",
                                "PATIENTNAME=Patient", "CLINICIAN=Clinician",       "COST=Cost",
                                "REQUESTID=ID"};
    query.FieldsDisplayWidth = {"READ_STATUS=51", "SENDTIMESTAMP=137", "RCVTIMESTAMP=139", "PATIENTNAME=160",
                                "CLINICIAN=57",   "COST=51",           "REQUESTID=240"};
    query.FieldsBoolean = {"READ_STATUS", "CLINICIAN"};
    // Hidden from the grid but needed in the row: REQUESTNUM finds the row to delete, TRACENUM is
    // handed to the caller.
    query.FieldsHidden = {"REQUESTNUM", "TRACENUM"};
    query.DeleteSQL = "DELETE FROM REPORT_REQUEST WHERE REQUESTNUM = :OLD_REQUESTNUM";
    query.DeletePrompt = DeleteAnsweredPrompt;

    Report_Query = std::make_unique<IBO::TIB_Query>(IB_Connection1);
    Report_Query->SetSQL("SELECT REPORTNUM, REPORTID FROM REPORT WHERE REPORTID = :ID");

    // Grid, buttons and timer are made after these two calls, so none of them exists if connecting
    // or opening throws.
    ConnectForm(IB_Connection1, login);
    query.Open();

    IB_Grid1 = new IBO::TIB_Grid(query, GetDialog());
    IB_Grid1->setGeometry(8, 8, 925, 490);
    ResendButton = AddButton("Resend", 524, 512, 95, 27, mrNone, false, [this] { ResendButtonClick(); });
    ReportButton = AddButton("Open Report", 629, 512, 95, 27, mrNone, false, [this] { ReportButtonClick(); });
    DeleteButton = AddButton("Delete", 734, 512, 95, 27, mrNone, false, [this] { DeleteButtonClick(); });
    // Close gives mrOk just as choosing a report does, so the caller has to test ReportNumber for
    // 0 to tell them apart.
    CloseButton = AddButton("Close", 839, 512, 95, 27, mrOk, true);
    ResendButton->setEnabled(false);
    ReportButton->setEnabled(false);
    DeleteButton->setEnabled(false);
    QObject::connect(&query, &IBO::TIB_Query::CurrentRowChanged, GetDialog(), [this](int) { RowChanged(); });
    // A double click does not depend on the button being enabled, so ReportButtonClick has to cope
    // with a request that has no report yet.
    QObject::connect(IB_Grid1, &QAbstractItemView::doubleClicked, GetDialog(), [this] { ReportButtonClick(); });
    Timer1 = new QTimer(GetDialog());
    Timer1->setInterval(5000);
    QObject::connect(Timer1, &QTimer::timeout, GetDialog(), [this] { Refresh(); });
    Timer1->start();
    QObject::connect(GetDialog(), &QDialog::finished, GetDialog(), [this](int) { FormClose(); });
    // The query was opened before the signal was connected, so the buttons are set once by hand
    // for the first row.
    RowChanged();
}

// Covers a form that is destroyed without having been shown; after a normal close the call returns
// at once.
TReportStatusForm::~TReportStatusForm() { FormClose(); }

const char* const TReportStatusForm::DeleteAnsweredPrompt =
    "Delete this report request? (this will not delete the report itself)";
const char* const TReportStatusForm::DeletePendingPrompt = clyrdb::DeletePendingRequestPrompt;

bool TReportStatusForm::HasRow() const {
    return !Closed && Request_Query->Active() && !Request_Query->IsEmpty() && Request_Query->RowNum() >= 0;
}

// Needs a current row, so callers test HasRow first. A null and an empty receive time both count
// as pending.
bool TReportStatusForm::Answered() const {
    const IBO::TIB_Value received = Request_Query->FieldByName("RCVTIMESTAMP");
    return !received.IsNull() && !received.AsString().empty();
}

std::string TReportStatusForm::CurrentRequestId() const {
    std::string id = Request_Query->FieldByName("REQUESTID").AsString();
    // Trailing blanks are cut, so "AB12  " gives "AB12". For an id of blanks only,
    // find_last_not_of returns npos, npos + 1 is 0 and the whole text is erased.
    id.erase(id.find_last_not_of(' ') + 1);
    return id;
}

void TReportStatusForm::RowChanged() {
    const bool row = HasRow();
    const bool answered = row && Answered();
    ResendButton->setEnabled(row && !answered);
    ReportButton->setEnabled(answered);
    DeleteButton->setEnabled(row);
}

void TReportStatusForm::ReportButtonClick() {
    try {
        const std::string id = Request_Query->FieldByName("REQUESTID").AsString();
        Report_Query->SetParam("ID", IBO::TIB_Value::Text(id));
        Report_Query->Open();
        const IBO::TIB_Value report = Report_Query->FieldByName("REPORTNUM");
        Report_Query->Close();
        const IBO::TIB_Value trace = Request_Query->FieldByName("TRACENUM");
        if (!report.AsString().empty()) {
            ReportNumber = static_cast<int>(report.AsInteger());
            TraceNumber = static_cast<int>(trace.AsInteger());
            EndModal(mrOk);
        }
    } catch (const IBPP::Exception&) {
        // Nothing opens.
    }
}

void TReportStatusForm::DeleteButtonClick() {
    try {
        if (!HasRow()) {
            return;
        }
        // Only the request's own row goes (by its number): its report, and
        // the trace's other requests, stay. A pending one's kept upload
        // goes with it.
        const bool answered = Answered();
        // Id and state are taken before the delete, because afterwards the current row is another
        // one or none.
        const std::string id = CurrentRequestId();
        Request_Query->DeletePrompt = answered ? DeleteAnsweredPrompt : DeletePendingPrompt;
        // The kept upload is dropped only after Delete has returned true; otherwise it stays and
        // the request can still be sent again.
        if (Request_Query->Delete() && !answered) {
            ForgetUpload(id);
        }
    } catch (const IBPP::Exception&) {
        // The row stays.
    }
    RowChanged();
}

void TReportStatusForm::ResendButtonClick() {
    try {
        // An unset Resend is checked too, since calling an empty std::function throws
        // bad_function_call, which the handler below does not catch.
        if (!HasRow() || Answered() || !Resend) {
            return;
        }
        Resend(CurrentRequestId());
    } catch (const IBPP::Exception&) {
        // Nothing was sent.
    }
    Refresh();
    RowChanged();
}

void TReportStatusForm::Refresh() {
    if (!Closed && Request_Query->Active()) {
        try {
            Request_Query->Refresh();
        } catch (const IBPP::Exception&) {
        }
    }
}

void TReportStatusForm::FormClose() {
    if (Closed) {
        return;
    }
    // Set before the queries close, so a row signal raised by closing finds HasRow false and does
    // not read from them.
    Closed = true;
    if (Timer1) {
        Timer1->stop();
    }
    // A failure to close is swallowed so that DisconnectForm still runs; it comes last, as the
    // queries use its connection.
    try {
        Request_Query->Close();
        Report_Query->Close();
    } catch (const IBPP::Exception&) {
    }
    DisconnectForm(IB_Connection1);
}

} // namespace calyra::reports
