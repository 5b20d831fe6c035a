/*
 * Shows the log of sent traces in a grid and lets the user delete rows from it. The constructor
 * describes the query, connects, opens it and then builds the grid on it. Deletion acts on the
 * query's current row, and FormClose releases query and connection once.
 */
#include "app/patients/TraceLogForm.h"

#include <QDialog>

namespace calyra {

TTraceLogForm::TTraceLogForm(HWND owner, const TDatabaseLogin& login)
    : TShellForm(owner, 706, 325, "Trace E-Mail/Copy Log", false) {
    GetDialog()->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    IB_Query1 = std::make_unique<IBO::TIB_Query>(IB_Connection1);
    IBO::TIB_Query& query = *IB_Query1;
    query.SetSQL("select * from SENTTRACES");
    query.KeyLinks = {"SENTSEQUENCENUM"};
    // Each item holds a label, an ascending and a descending clause. OrderingLinks refers to items
    // by position from 1, so SENDDATE points to 2, "Date Sent"; keep both lists in step.
    query.OrderingItems = {{"Number", "SENTSEQUENCENUM", "SENTSEQUENCENUM DESC"},
                           {"Date Sent", "SENDDATE", "SENDDATE DESC"},
                           {"Patient Name", "SENDNAME", "SENDNAME DESC"}};
    query.OrderingLinks = {{"SENTSEQUENCENUM", 1}, {"SENDDATE", 2}, {"SENDNAME", 3}};
    query.SetOrderingItemNo(1);
    query.FieldsIndex = {"SENTSEQUENCENUM", "SENDDATE", "SENDNAME", "SENDDESCRIPTION"};
    query.FieldsDisplayLabel = {"SENTSEQUENCENUM=Number", "SENDDATE=Date Sent",
                                "SENDNAME=Patient Name", "SENDDESCRIPTION=Trace Comment"};
    query.FieldsDisplayWidth = {"SENTSEQUENCENUM=79", "SENDNAME=179", "SENDDESCRIPTION=324"};
    // The OLD_ parameter takes the key of the row being deleted.
    query.DeleteSQL = "DELETE FROM SENTTRACES WHERE SENTSEQUENCENUM = :OLD_SENTSEQUENCENUM";

    ConnectForm(IB_Connection1, login);
    query.Open();

    Log_Grid = new IBO::TIB_Grid(query, GetDialog());
    Log_Grid->setGeometry(8, 8, 690, 272);
    AddButton("Close", 528, 290, 80, 26, mrOk, true);
    AddButton("Delete", 618, 290, 80, 26, mrNone, false, [this] { DeleteButtonClick(); });
    QObject::connect(GetDialog(), &QDialog::finished, [this](int) { FormClose(); });
}

TTraceLogForm::~TTraceLogForm() { FormClose(); }

void TTraceLogForm::DeleteButtonClick() {
    try {
        // An empty log has no current row to delete.
        if (!IB_Query1->IsEmpty()) {
            IB_Query1->Delete();
        }
    } catch (const IBPP::Exception&) {
        // The row stays.
    }
    // The click moved the focus to the button; it returns to the grid whether or not the row was
    // deleted.
    if (Log_Grid) {
        Log_Grid->setFocus();
    }
}

void TTraceLogForm::FormClose() {
    if (Closed) {
        return;
    }
    // Set before closing, so the destructor's call does not repeat a close that failed.
    Closed = true;
    try {
        IB_Query1->Close();
    } catch (const IBPP::Exception&) {
    }
    DisconnectForm(IB_Connection1);
}

} // namespace calyra
