/*
 * Turns date columns into text and runs a report's building and printing inside one try block, so
 * that a database error and a print error end in the same message box.
 */
#include "app/reports/QueryReport.h"

#include "platform/ibo/IB_Value.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"

namespace calyra {

std::string ReportDateText(const IBO::TIB_Value& value) {
    if (value.IsNull()) {
        return {};
    }
    int year = 0;
    int month = 0;
    int day = 0;
    value.AsDate().GetDate(year, month, day);
    return ReportDateText(QDate(year, month, day));
}

bool PrintQueryReport(const std::function<TTabularReport()>& make, const TReportOutput& output) {
    std::string error;
    bool printed = false;
    try {
        printed = make().Print(output, error);
    } catch (const IBPP::Exception& e) {
        // Exceptions of other types pass through to the caller without a box.
        error = e.what();
    }
    if (!printed) {
        MessageBox(nullptr, error.c_str(), "Print Error", MB_OK | MB_ICONSTOP);
    }
    return printed;
}

bool PrintQueryReport(const std::string& suggestedName,
                      const std::function<TTabularReport()>& make) {
    TReportOutput output;
    // A cancelled choice ends here: make is not called and no error box appears.
    return ChooseReportOutput(suggestedName, output) && PrintQueryReport(make, output);
}

} // namespace calyra
