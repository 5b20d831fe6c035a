#pragma once

// Where a report goes: the default printer, a preview on the screen (from
// which it can be printed), or a file: PDF, plain text, rich text or a web
// page; and the user's choice among them.

#include <functional>
#include <string>
#include <utility>

namespace calyra {

struct TReportOutput {
    enum class Kind { Printer, PdfFile, Preview, TextFile, RtfFile, HtmlFile };
    Kind Destination = Kind::Printer;
    // The file (the file system's path) for the file kinds.
    std::string Path;

    static TReportOutput ToPrinter() { return {}; }
    static TReportOutput ToPreview() { return {Kind::Preview, {}}; }
    static TReportOutput ToPdf(std::string path) { return {Kind::PdfFile, std::move(path)}; }
    static TReportOutput ToFile(Kind kind, std::string path) { return {kind, std::move(path)}; }
    bool IsFile() const { return Destination != Kind::Printer && Destination != Kind::Preview; }
};

// The kind of file a name asks for by its extension (".txt", ".rtf",
// ".htm", ".html", any case); a PDF file for any other name.
TReportOutput::Kind FileKindOf(const std::string& path);

// Asks the user whether to print the report, preview it or save it as a
// file (and which file and kind, `suggestedName` offered). False when the
// user cancels.
bool ChooseReportOutput(const std::string& suggestedName, TReportOutput& output);

// Answers ChooseReportOutput in place of the user (tests); returns the
// previous chooser. An empty chooser brings the question back.
using TReportOutputChooser =
    std::function<bool(const std::string& suggestedName, TReportOutput& output)>;
TReportOutputChooser SetReportOutputChooser(TReportOutputChooser chooser);

} // namespace calyra
