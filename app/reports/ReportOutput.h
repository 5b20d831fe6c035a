#pragma once

// Where a report goes: the default printer or a PDF file; and the user's
// choice between them.

#include <functional>
#include <string>
#include <utility>

namespace calyra {

struct TReportOutput {
    enum class Kind { Printer, PdfFile };
    Kind Destination = Kind::Printer;
    // The PDF file (code page 1252 path) when Destination is PdfFile.
    std::string Path;

    static TReportOutput ToPrinter() { return {}; }
    static TReportOutput ToPdf(std::string path) { return {Kind::PdfFile, std::move(path)}; }
};

// Asks the user whether to print the report or save it as a PDF file (and
// which file, `suggestedName` offered). False when the user cancels.
bool ChooseReportOutput(const std::string& suggestedName, TReportOutput& output);

// Answers ChooseReportOutput in place of the user (tests); returns the
// previous chooser. An empty chooser brings the question back.
using TReportOutputChooser =
    std::function<bool(const std::string& suggestedName, TReportOutput& output)>;
TReportOutputChooser SetReportOutputChooser(TReportOutputChooser chooser);

} // namespace calyra
