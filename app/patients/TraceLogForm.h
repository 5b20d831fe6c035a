#pragma once

// TTraceLogForm, "Trace E-Mail/Copy Log": the sent-traces log (every trace
// that left the system by mail, upload, export or copy), from which the
// user can delete rows. A failure to connect leaves the constructor as
// IBPP::Exception.

#include "app/patients/FormLogin.h"
#include "app/shell/ShellForm.h"
#include "platform/ibo/IB_Connection.h"
#include "platform/ibo/IB_Grid.h"
#include "platform/ibo/IB_Query.h"

#include <memory>

namespace calyra {

class TTraceLogForm : public TShellForm {
public:
    TTraceLogForm(HWND owner, const TDatabaseLogin& login);
    ~TTraceLogForm() override;

    // Deletes the current row; a failure leaves it without a message.
    void DeleteButtonClick();
    void FormClose();

    IBO::TIB_Query& LogQuery() { return *IB_Query1; }
    IBO::TIB_Grid& LogGrid() { return *Log_Grid; }

private:
    IBO::TIB_Connection IB_Connection1;
    std::unique_ptr<IBO::TIB_Query> IB_Query1;
    IBO::TIB_Grid* Log_Grid = nullptr;
    bool Closed = false;
};

} // namespace calyra
