#pragma once

// A banded list report as a file of another kind than a PDF: plain text
// laid out on the report's pages at 10 characters and 6 lines to the inch
// (pages separated by form feeds), rich text whose tab stops put the
// columns where the printout has them, and a web page with one table.
// Plain text and the web page are UTF-8, rich text is code page 1252.

#include "app/reports/TabularReport.h"

#include <string>

namespace calyra {

std::string ReportAsText(const TTabularReport& report);
std::string ReportAsRtf(const TTabularReport& report);
std::string ReportAsHtml(const TTabularReport& report);

} // namespace calyra
