#pragma once

// TPDFForm: the PDF viewer inside a PDF report window. A tool panel on top
// ("<<", "<", the page text, ">", ">>", zoom out and in, the zoom list and
// "Print Page") over a scroll box that holds the page view. The form
// navigates the pages, zooms in the fixed steps of the list, keeps the
// page centred while it is smaller than the box, and prints the current
// page or all pages on a printer.

#include "app/reports/PDFLayout.h"
#include "platform/pdf/Pdf.h"

#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QKeyEvent;
class QResizeEvent;

namespace OWL {
class TPrinter;
class TWindow;
} // namespace OWL
namespace PDF {
class TPdfView;
}

class TPDFForm : public QWidget {
public:
    // A form of 966 x 556 client pixels under `parent`.
    explicit TPDFForm(QWidget* parent);
    ~TPDFForm() override;

    // Opens the file at page 1; EPdfError when it cannot be read.
    void LoadReport(const std::string& path);
    // Prints every page on `printer` after its print dialog, each rendered
    // to the printed page, and comes back to the page shown before. False
    // when the dialog was cancelled or the printer could not print (its
    // error tells why).
    bool PrintDocument(OWL::TPrinter& printer, OWL::TWindow* parent);
    // Prints the current page alone.
    bool PrintCurrentPage(OWL::TPrinter& printer, OWL::TWindow* parent);

    void PdfPageChange();
    void SpeedButtonFirstPageClick();
    void SpeedButtonPreviousPageClick();
    void SpeedButtonNextPageClick();
    void SpeedButtonLastPageClick();
    void ZoomOutSpeedButtonClick();
    void ZoomInSpeedButtonClick();
    void ComboBoxZoomClick();
    void LayoutPage();

    int GetZoomStep() const { return ZoomStep; }
    PDF::TPdf& GetPdf() { return Pdf; }

    QToolButton* SpeedButtonFirstPage;
    QToolButton* SpeedButtonPreviousPage;
    QLabel* LabelPageNumber;
    QToolButton* SpeedButtonNextPage;
    QToolButton* SpeedButtonLastPage;
    QToolButton* ZoomOutSpeedButton;
    QToolButton* ZoomInSpeedButton;
    QComboBox* ComboBoxZoom;
    QToolButton* SpeedButtonPrintPage;
    QScrollArea* ScrollBox;
    PDF::TPdfView* PdfView;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool PrintPages(OWL::TPrinter& printer, OWL::TWindow* parent, int first, int last);

    PDF::TPdf Pdf;
    QWidget* Panel;
    QWidget* Sheet;
    int ZoomStep = 4;
};
