/*
 * Lists the saved summaries of one trace in a modal grid and leaves the picked row in two public
 * strings. The constructor connects, binds the trace number and opens the query before the grid is
 * built on it. OK and a double click both go through CollectSelection, and FormClose then releases
 * the query and the connection.
 */
#include "app/patients/SummarySelectForm.h"

#include <QDialog>

namespace calyra {

namespace {
constexpr int kEscape = 27;
const char* const SummarySql =
    "select ANALYSIS.ANALYSISNUM, ANALYSIS.ANALYSISDATE, ANALYSIS.ANALYSISTITLE, "
    "ANALYSIS.ANALYSISTYPE from ANALYSIS where ANALYSIS.TRACENUM = :TRACENUM";
} // namespace

TSummarySelectForm::TSummarySelectForm(HWND owner, int traceNumber, const TDatabaseLogin& login)
    : TShellForm(owner, 582, 185, "Open a Summary", true) {
    Summary_Query = std::make_unique<IBO::TIB_Query>(DB);
    IBO::TIB_Query& query = *Summary_Query;
    query.SetSQL(SummarySql);
    query.KeyLinks = {"ANALYSISNUM"};
    query.FieldsIndex = {"ANALYSISNUM", "ANALYSISDATE", "ANALYSISTYPE", "ANALYSISTITLE"};
    // Hidden from the grid only: CollectSelection still reads this column from the current row.
    query.FieldsHidden = {"ANALYSISNUM"};
    query.FieldsDisplayLabel = {"ANALYSISDATE=Date", "ANALYSISTYPE=Type", "ANALYSISTITLE=Title"};
    query.FieldsDisplayWidth = {"ANALYSISDATE=91", "ANALYSISTYPE=86", "ANALYSISTITLE=389"};

    ConnectForm(DB, login);
    query.SetParam("TRACENUM", IBO::TIB_Value::Integer(traceNumber));
    query.Open();

    Summary_Grid = new IBO::TIB_Grid(query, GetDialog());
    Summary_Grid->setGeometry(8, 8, 566, 134);
    Summary_Grid->setStyleSheet(QStringLiteral("QTableView { background: #FFFBF0; }"));
    QObject::connect(Summary_Grid, &QTableView::doubleClicked,
                     [this] { Summary_GridCellDblClick(); });
    AddButton("OK", 404, 152, 80, 25, mrOk, true, [this] { OKButtonClick(); });
    AddButton("Cancel", 494, 152, 80, 25, mrCancel, false);
    QObject::connect(GetDialog(), &QDialog::finished, [this](int) { FormClose(); });
}

TSummarySelectForm::~TSummarySelectForm() { FormClose(); }

// Reads the query's current row, so it has to run before FormClose closes the query.
void TSummarySelectForm::CollectSelection() {
    SummaryNumber = Summary_Query->FieldByName("ANALYSISNUM").AsString();
    if (!SummaryNumber.empty()) {
        SummaryType = Summary_Query->FieldByName("ANALYSISTYPE").AsString();
    }
}

void TSummarySelectForm::OKButtonClick() { CollectSelection(); }

void TSummarySelectForm::Summary_GridCellDblClick() {
    CollectSelection();
    // No button result stands behind a double click, so the dialog is ended here, after the row
    // was read.
    EndModal(mrOk);
}

void TSummarySelectForm::FormKeyDown(int key) {
    if (key == kEscape) {
        EndModal(mrCancel);
    }
}

// Runs on the dialog's finished signal and again from the destructor; Closed turns the second call
// into a no-op. A database error while closing is swallowed so that the disconnect still follows.
void TSummarySelectForm::FormClose() {
    if (Closed) {
        return;
    }
    Closed = true;
    try {
        Summary_Query->Close();
    } catch (const IBPP::Exception&) {
    }
    DisconnectForm(DB);
}

} // namespace calyra
