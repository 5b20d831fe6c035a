#include "app/reports/ReportOutput.h"

#include "platform/win/Cp1252.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <mutex>

namespace calyra {

namespace {

std::mutex chooserMutex;
TReportOutputChooser chooser;

bool AskUser(const std::string& suggestedName, TReportOutput& output) {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Print Report"));
    box.setText(QStringLiteral("Print the report, or save it as a PDF file?"));
    QPushButton* print = box.addButton(QStringLiteral("&Print"), QMessageBox::AcceptRole);
    QPushButton* save = box.addButton(QStringLiteral("&Save as PDF..."), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(print);
    box.exec();
    if (box.clickedButton() == print) {
        output = TReportOutput::ToPrinter();
        return true;
    }
    if (box.clickedButton() != save) {
        return false;
    }
    const QString file =
        QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save Report"),
                                     QString::fromStdString(win::Cp1252ToUtf8(suggestedName)),
                                     QStringLiteral("Adobe Acrobat (PDF) (*.pdf)"));
    if (file.isEmpty()) {
        return false;
    }
    output = TReportOutput::ToPdf(win::Utf8ToCp1252(file.toStdString()));
    return true;
}

} // namespace

bool ChooseReportOutput(const std::string& suggestedName, TReportOutput& output) {
    TReportOutputChooser answer;
    {
        const std::lock_guard<std::mutex> lock(chooserMutex);
        answer = chooser;
    }
    return answer ? answer(suggestedName, output) : AskUser(suggestedName, output);
}

TReportOutputChooser SetReportOutputChooser(TReportOutputChooser newChooser) {
    const std::lock_guard<std::mutex> lock(chooserMutex);
    return std::exchange(chooser, std::move(newChooser));
}

} // namespace calyra
