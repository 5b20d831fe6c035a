#pragma once

// Where a report goes: the default printer or a PDF file.

#include <string>

namespace calyra {

struct TReportOutput {
    enum class Kind { Printer, PdfFile };
    Kind Destination = Kind::Printer;
    // The PDF file (code page 1252 path) when Destination is PdfFile.
    std::string Path;

    static TReportOutput ToPrinter() { return {}; }
    static TReportOutput ToPdf(std::string path) { return {Kind::PdfFile, std::move(path)}; }
};

} // namespace calyra
