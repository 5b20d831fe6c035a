#pragma once

// What the list reports printed from a database query (the patient list,
// a patient's trace list) share: the text of a date column, and printing
// the report with every failure shown to the user under "Print Error".

#include "app/reports/ReportOutput.h"
#include "app/reports/TabularReport.h"

#include <functional>
#include <string>

namespace IBO {
class TIB_Value;
}

namespace calyra {

// A date column in the user's short date format; empty for NULL.
std::string ReportDateText(const IBO::TIB_Value& value);

// Builds the report with `make` (which may read the database) and prints it
// on `output`. A database or printing failure is shown in a box titled
// "Print Error"; false then.
bool PrintQueryReport(const std::function<TTabularReport()>& make, const TReportOutput& output);
// The same after asking the user where the report goes, offering
// `suggestedName` as the PDF file; false also when the user cancels.
bool PrintQueryReport(const std::string& suggestedName,
                      const std::function<TTabularReport()>& make);

} // namespace calyra
