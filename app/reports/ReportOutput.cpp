/*
 * Finds out where a report goes: printer, preview or a file of one of four kinds.
 * ChooseReportOutput asks the installed chooser, or shows a message box and file dialogs when none
 * is installed. The built-in dialogs return false on cancel and leave the caller's output as it
 * was. For a saved file, a known extension settles the kind before the dialog's filter does.
 */
#include "app/reports/ReportOutput.h"

#include "platform/owl/Printer.h"
#include "platform/owl/QtText.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStringList>

#include <mutex>

namespace calyra {

namespace {

std::mutex chooserMutex;
TReportOutputChooser chooser;

// The file kinds of the Save As dialog, PDF first.
struct FileChoice {
    const char* Filter;
    TReportOutput::Kind Kind;
};
// The Save As dialog hands back the filter's text, which AskUser compares with these strings; the
// first entry is preselected.
constexpr FileChoice kFileChoices[] = {
    {"Adobe Acrobat (PDF) (*.pdf)", TReportOutput::Kind::PdfFile},
    {"Plain Text (TXT) (*.txt)", TReportOutput::Kind::TextFile},
    {"Rich Text Format (RTF) (*.rtf)", TReportOutput::Kind::RtfFile},
    {"Web Page (HTML) (*.html *.htm)", TReportOutput::Kind::HtmlFile},
};

// The suggested name with the extension ".pdf".
std::string PdfName(const std::string& suggestedName) {
    const QFileInfo info(OWL::QtFileName(suggestedName));
    if (info.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        return suggestedName;
    }
    const std::size_t dot = suggestedName.find_last_of('.');
    const std::size_t slash = suggestedName.find_last_of('/');
    // A dot counts only after the last slash: "list.txt" becomes "list.pdf", but "v1.2/list"
    // becomes "v1.2/list.pdf".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? suggestedName.substr(0, dot) : suggestedName) + ".pdf";
}

bool AskUser(const std::string& suggestedName, TReportOutput& output) {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Print Report"));
    box.setText(QStringLiteral("Print the report, preview it, or save it as a file?"));
    QPushButton* print = box.addButton(QStringLiteral("&Print"), QMessageBox::AcceptRole);
    QPushButton* preview = box.addButton(QStringLiteral("Pre&view"), QMessageBox::AcceptRole);
    QPushButton* save = box.addButton(QStringLiteral("&Save As..."), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(print);
    box.exec();
    if (box.clickedButton() == print) {
        if (QPrinterInfo::defaultPrinter().isNull()) {
            // No printer installed: the pages go to a PDF file of the
            // user's choice, as the views' printing does.
            const std::string file = OWL::ChooseOutputFile(nullptr, QStringLiteral("Print to PDF File"),
                                                           PdfName(suggestedName),
                                                           QStringLiteral("PDF File (*.pdf)"));
            if (file.empty()) {
                return false;
            }
            output = TReportOutput::ToFile(TReportOutput::Kind::PdfFile, file);
            return true;
        }
        output = TReportOutput::ToPrinter();
        return true;
    }
    if (box.clickedButton() == preview) {
        output = TReportOutput::ToPreview();
        return true;
    }
    // Cancel and closing the box both end here with output unchanged.
    if (box.clickedButton() != save) {
        return false;
    }
    QStringList filters;
    for (const FileChoice& choice : kFileChoices) {
        filters << QString::fromLatin1(choice.Filter);
    }
    QString chosenFilter = filters.front();
    const std::string file = OWL::ChooseOutputFile(nullptr, QStringLiteral("Save Report"),
                                                   suggestedName, filters.join(";;"),
                                                   &chosenFilter);
    if (file.empty()) {
        return false;
    }
    // A typed extension decides; otherwise the kind picked in the dialog.
    TReportOutput::Kind kind = FileKindOf(file);
    // FileKindOf answers PDF for unknown extensions too, so a PDF answer counts as typed only if
    // the extension is really pdf. "a.rtf" is rich text whatever the filter, while "a" under the
    // text filter becomes plain text.
    const bool named = kind != TReportOutput::Kind::PdfFile ||
                       QFileInfo(OWL::QtFileName(file)).suffix().toLower() == "pdf";
    for (const FileChoice& choice : kFileChoices) {
        if (!named && chosenFilter == QString::fromLatin1(choice.Filter)) {
            kind = choice.Kind;
        }
    }
    output = TReportOutput::ToFile(kind, file);
    return true;
}

} // namespace

// Case does not matter, so "LIST.TXT" is plain text; no extension or an unknown one gives PDF.
TReportOutput::Kind FileKindOf(const std::string& path) {
    const std::string extension =
        QFileInfo(OWL::QtFileName(path)).suffix().toLower().toStdString();
    if (extension == "txt") {
        return TReportOutput::Kind::TextFile;
    }
    if (extension == "rtf") {
        return TReportOutput::Kind::RtfFile;
    }
    if (extension == "htm" || extension == "html") {
        return TReportOutput::Kind::HtmlFile;
    }
    return TReportOutput::Kind::PdfFile;
}

bool ChooseReportOutput(const std::string& suggestedName, TReportOutput& output) {
    TReportOutputChooser answer;
    {
        // The chooser is copied under the lock and called after it is released. A dialog can stay
        // open for long, and a chooser that calls SetReportOutputChooser would otherwise lock the
        // same mutex twice.
        const std::lock_guard<std::mutex> lock(chooserMutex);
        answer = chooser;
    }
    return answer ? answer(suggestedName, output) : AskUser(suggestedName, output);
}

// Hands back the previous chooser so the caller can restore it; an empty one brings back the
// built-in dialogs.
TReportOutputChooser SetReportOutputChooser(TReportOutputChooser newChooser) {
    const std::lock_guard<std::mutex> lock(chooserMutex);
    return std::exchange(chooser, std::move(newChooser));
}

} // namespace calyra
