#pragma once

// TTraceSelectForm, "Select a Trace": the traces of one patient, and below
// them the saved summaries and the online reports of the highlighted trace.
// The user picks one or several traces, optionally a summary or a report,
// and closes with OK; the caller then reads the choice from the result
// fields. The form also deletes traces, summaries and reports. It works on
// its own data-aware connection, made from the login its caller passes;
// a failure to connect leaves the constructor as IBPP::Exception.

#include "app/patients/FormLogin.h"
#include "app/shell/ShellForm.h"
#include "platform/ibo/IB_Connection.h"
#include "platform/ibo/IB_Grid.h"
#include "platform/ibo/IB_Query.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;

namespace calyra {

class TTraceSelectForm : public TShellForm {
public:
    // `markSelection`: the trace grid marks selected rows, so that several
    // traces can be chosen; `egnOnly`: only traces with jaw-tracking data;
    // `sortOrder`: the initial ordering item of the trace list.
    TTraceSelectForm(HWND owner, bool openSummary, bool openReport, int patientNumber,
                     const TDatabaseLogin& login, bool markSelection, bool egnOnly, int sortOrder);
    ~TTraceSelectForm() override;

    // ---- results, read after ShowModal returned OK ----
    std::vector<std::string> TraceNumbers;
    std::vector<std::string> TraceIds;
    std::string SummaryNumber;
    std::string SummaryType;
    std::string ReportNumber;
    bool OpenSummary;
    bool OpenReport;
    int SortOrder = 0;

    // ---- handlers ----
    void OK_ButtonClick();
    void Trace_GridCellDblClick();
    void Analysis_GridDblClick();
    void Report_GridDblClick();
    void DeleteButtonClick();
    void DeleteAnalysisButtonClick();
    void DeleteReportButtonClick();
    void OpenAnalysisCheckBoxClick();
    void OpenReportCheckBoxClick();
    void FormKeyDown(int key);
    void FormClose();
    // Renames the current summary in place (the title column's editor).
    void Analysis_GridTitleEdited(const std::string& title);

    // Appends the chosen traces (and the summary or report when forced or
    // ticked) to the result fields.
    void CollectSelection(bool summaryForced, bool reportForced);

    IBO::TIB_Query& TraceQuery() { return *Trace_Query; }
    IBO::TIB_Query& AnalysisQuery() { return *Analysis_Query; }
    IBO::TIB_Query& ReportQuery() { return *Report_Query; }
    IBO::TIB_Grid& TraceGrid() { return *Trace_Grid; }
    IBO::TIB_Grid& AnalysisGrid() { return *Analysis_Grid; }
    IBO::TIB_Grid& ReportGrid() { return *Report_Grid; }
    QPushButton* GetPrintButton() const { return PrintButton; }

    // The trace list's column widths under "\TraceGridColumns".
    void LoadColumnWidths();
    void SaveColumnWidths();

    // The registry key of the widths, below the program key.
    static const char* const WidthKey;

private:
    void BuildQueries(bool egnOnly, int sortOrder);
    void BuildControls(bool markSelection);
    void ConnectGrids();
    // Runs the query's delete for its current row, then reopens it; any
    // failure leaves the list as it is.
    static void DeleteCurrentRow(IBO::TIB_Query& query, bool reopen);

    TDatabaseLogin Login;
    int PatientNumber;
    IBO::TIB_Connection DB;
    std::unique_ptr<IBO::TIB_Query> Trace_Query;
    std::unique_ptr<IBO::TIB_Query> Analysis_Query;
    std::unique_ptr<IBO::TIB_Query> Report_Query;
    IBO::TIB_Grid* Trace_Grid = nullptr;
    IBO::TIB_Grid* Analysis_Grid = nullptr;
    IBO::TIB_Grid* Report_Grid = nullptr;
    QCheckBox* OpenAnalysisCheckBox = nullptr;
    QCheckBox* OpenReportCheckBox = nullptr;
    QPushButton* PrintButton = nullptr;
    bool Closed = false;
};

} // namespace calyra
