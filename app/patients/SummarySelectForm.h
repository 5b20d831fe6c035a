#pragma once

// TSummarySelectForm, "Open a Summary": the saved summaries of one trace;
// the caller reads the chosen one from SummaryNumber and SummaryType after
// ShowModal returned OK (both empty when the list was empty). A failure to
// connect leaves the constructor as IBPP::Exception.

#include "app/patients/FormLogin.h"
#include "app/shell/ShellForm.h"
#include "platform/ibo/IB_Connection.h"
#include "platform/ibo/IB_Grid.h"
#include "platform/ibo/IB_Query.h"

#include <memory>
#include <string>

namespace calyra {

class TSummarySelectForm : public TShellForm {
public:
    TSummarySelectForm(HWND owner, int traceNumber, const TDatabaseLogin& login);
    ~TSummarySelectForm() override;

    std::string SummaryNumber;
    std::string SummaryType;

    void OKButtonClick();
    void Summary_GridCellDblClick();
    void FormKeyDown(int key);
    void FormClose();
    void CollectSelection();

    IBO::TIB_Query& SummaryQuery() { return *Summary_Query; }
    IBO::TIB_Grid& SummaryGrid() { return *Summary_Grid; }

private:
    IBO::TIB_Connection DB;
    std::unique_ptr<IBO::TIB_Query> Summary_Query;
    IBO::TIB_Grid* Summary_Grid = nullptr;
    bool Closed = false;
};

} // namespace calyra
