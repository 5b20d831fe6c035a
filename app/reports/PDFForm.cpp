/*
 * Shows a PDF report with page buttons, zoom and scrolling, and prints it. Page buttons only
 * change the page number of the shared Pdf object; its OnPageChange callback leads to
 * PdfPageChange, which updates the buttons and label and calls LayoutPage. Zoom buttons, the zoom
 * list and resizing go to LayoutPage directly, which places the page for the chosen item. Printing
 * steps the same Pdf object through its pages, so PrintPages has to put the shown page back
 * afterwards.
 */
#include "app/reports/PDFForm.h"

#include "platform/owl/DC.h"
#include "platform/owl/ForeignDraw.h"
#include "platform/owl/Printer.h"
#include "platform/pdf/PdfView.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kFormWidth = 966;
constexpr int kFormHeight = 556;
constexpr int kPanelHeight = 36;

QToolButton* Button(QWidget* parent, const char* text, int x, int y, int w, int h) {
    auto* button = new QToolButton(parent);
    button->setText(QString::fromLatin1(text));
    button->setGeometry(x, y, w, h);
    button->setAutoRaise(true);
    return button;
}

// Prints pages of the form's document: each page rendered at the
// printed page's size in device pixels.
class TPdfPagesPrintout : public OWL::TPrintout {
public:
    // Keeps a reference to the form's document, so the form must outlive the printout. Page
    // numbers count from 1 and both ends are included.
    TPdfPagesPrintout(PDF::TPdf& pdf, int first, int last)
        : OWL::TPrintout("Calyra Report"), Pdf(pdf), First(first), Last(last) {}

    void GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) override {
        minPage = First;
        maxPage = Last;
        fromPage = First;
        toPage = Last;
    }
    bool HasPage(int page) override { return page >= First && page <= Last; }
    void PrintPage(int page, OWL::TRect&, unsigned) override {
        if (!DC) {
            return;
        }
        Pdf.SetPageNumber(page);
        // Pending events (the page change repaints the viewer) run first.
        QCoreApplication::processEvents();
        // PageSize is the printed page in device pixels, so the image is drawn below without
        // scaling.
        const QImage image = Pdf.RenderPage(PageSize.cx, PageSize.cy);
        QTransform mapping;
        // EndForeignDraw belongs to a successful begin only; without a painter the page is left
        // undrawn.
        if (QPainter* painter = OWL::BeginForeignDraw(DC->GetHDC(), mapping)) {
            painter->drawImage(QRect(0, 0, PageSize.cx, PageSize.cy), image);
            OWL::EndForeignDraw(DC->GetHDC(), QRectF(0, 0, PageSize.cx, PageSize.cy));
        }
    }

private:
    PDF::TPdf& Pdf;
    int First;
    int Last;
};

} // namespace

TPDFForm::TPDFForm(QWidget* parent) : QWidget(parent) {
    // The form is not visible yet, so Qt holds the resize event back until it is shown.
    // resizeEvent uses Panel and ScrollBox, which do not exist at this point.
    resize(kFormWidth, kFormHeight);
    setFocusPolicy(Qt::StrongFocus);

    Panel = new QWidget(this);
    Panel->setGeometry(0, 0, kFormWidth, kPanelHeight);
    SpeedButtonFirstPage = Button(Panel, "<<", 12, 7, 23, 23);
    SpeedButtonPreviousPage = Button(Panel, "<", 34, 7, 23, 23);
    LabelPageNumber = new QLabel(Panel);
    LabelPageNumber->setGeometry(63, 11, 57, 13);
    LabelPageNumber->setAlignment(Qt::AlignCenter);
    SpeedButtonNextPage = Button(Panel, ">", 126, 7, 23, 23);
    SpeedButtonLastPage = Button(Panel, ">>", 147, 7, 23, 23);
    ZoomOutSpeedButton = Button(Panel, "-", 200, 6, 26, 26);
    ZoomInSpeedButton = Button(Panel, "+", 229, 6, 26, 26);
    ComboBoxZoom = new QComboBox(Panel);
    ComboBoxZoom->setGeometry(261, 9, 97, 21);
    for (const char* item : kZoomItemTexts) {
        ComboBoxZoom->addItem(QString::fromLatin1(item));
    }
    ComboBoxZoom->setCurrentIndex(kActualSizeItem);
    SpeedButtonPrintPage = Button(Panel, "Print Page", 385, 7, 97, 23);
    // Off until a report is open; PdfPageChange turns them on.
    for (QToolButton* b : {SpeedButtonFirstPage, SpeedButtonPreviousPage, SpeedButtonNextPage,
                           SpeedButtonLastPage, SpeedButtonPrintPage}) {
        b->setEnabled(false);
    }

    ScrollBox = new QScrollArea(this);
    ScrollBox->setGeometry(0, kPanelHeight, kFormWidth, kFormHeight - kPanelHeight);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // LayoutPage sizes the sheet itself; a sheet resized by the scroll area would undo that.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setBackgroundRole(QPalette::Dark);
    Sheet = new QWidget;
    Sheet->setAutoFillBackground(false);
    PdfView = new PDF::TPdfView(Sheet);
    PdfView->SetPdf(&Pdf);
    // Gives the sheet, created without a parent, to the scroll area, which then owns it.
    ScrollBox->setWidget(Sheet);

    Pdf.OnPageChange = [this] { PdfPageChange(); };
    QObject::connect(SpeedButtonFirstPage, &QToolButton::clicked, [this] { SpeedButtonFirstPageClick(); });
    QObject::connect(SpeedButtonPreviousPage, &QToolButton::clicked,
                     [this] { SpeedButtonPreviousPageClick(); });
    QObject::connect(SpeedButtonNextPage, &QToolButton::clicked, [this] { SpeedButtonNextPageClick(); });
    QObject::connect(SpeedButtonLastPage, &QToolButton::clicked, [this] { SpeedButtonLastPageClick(); });
    QObject::connect(ZoomOutSpeedButton, &QToolButton::clicked, [this] { ZoomOutSpeedButtonClick(); });
    QObject::connect(ZoomInSpeedButton, &QToolButton::clicked, [this] { ZoomInSpeedButtonClick(); });
    // Qt emits activated only for a choice by the user. The zoom buttons' setCurrentIndex
    // therefore does not come through here, and they call LayoutPage themselves.
    QObject::connect(ComboBoxZoom, QOverload<int>::of(&QComboBox::activated),
                     [this](int) { ComboBoxZoomClick(); });
}

TPDFForm::~TPDFForm() {
    // The callback holds this form, so it is removed before the members go.
    Pdf.OnPageChange = nullptr;
}

// The old report is closed before the name changes, and the page is set before opening, so a new
// report starts at page 1 wherever the last one stood.
void TPDFForm::LoadReport(const std::string& path) {
    Pdf.SetActive(false);
    Pdf.SetFileName(path);
    Pdf.SetPageNumber(1);
    Pdf.SetActive(true);
}

// On page 1 of 3 the two back buttons are off and the forward ones on; with a single page all four
// are off.
void TPDFForm::PdfPageChange() {
    const bool loaded = Pdf.GetActive();
    const int page = Pdf.GetPageNumber();
    const int count = Pdf.GetPageCount();
    SpeedButtonFirstPage->setEnabled(loaded && page > 1);
    SpeedButtonPreviousPage->setEnabled(loaded && page > 1);
    SpeedButtonNextPage->setEnabled(loaded && page < count);
    SpeedButtonLastPage->setEnabled(loaded && page < count);
    SpeedButtonPrintPage->setEnabled(loaded);
    ComboBoxZoom->setEnabled(loaded);
    LabelPageNumber->setText(loaded ? QString("%1 of %2").arg(page).arg(count) : QString());
    LayoutPage();
    PdfView->Refresh();
}

void TPDFForm::SpeedButtonFirstPageClick() {
    Pdf.SetPageNumber(1);
}

void TPDFForm::SpeedButtonPreviousPageClick() {
    // There is no range check here or in the next-page handler: PdfPageChange disables the button
    // at the end of the range.
    Pdf.SetPageNumber(Pdf.GetPageNumber() - 1);
}

void TPDFForm::SpeedButtonNextPageClick() {
    Pdf.SetPageNumber(Pdf.GetPageNumber() + 1);
}

void TPDFForm::SpeedButtonLastPageClick() {
    Pdf.SetPageNumber(Pdf.GetPageCount());
}

void TPDFForm::ZoomInSpeedButtonClick() {
    if (ZoomStep < kLastZoomStep) {
        // Step numbers double as positions in the zoom list, so one increment serves both.
        ComboBoxZoom->setCurrentIndex(++ZoomStep);
        LayoutPage();
    }
}

void TPDFForm::ZoomOutSpeedButtonClick() {
    if (ZoomStep > kFirstZoomStep) {
        ComboBoxZoom->setCurrentIndex(--ZoomStep);
        LayoutPage();
    }
}

void TPDFForm::ComboBoxZoomClick() {
    LayoutPage();
}

// Places the page in two passes, because scroll bars take room from the client area and the need
// for them depends on the page's size. Does nothing without an open report.
void TPDFForm::LayoutPage() {
    if (!Pdf.GetActive()) {
        return;
    }
    const int item = ComboBoxZoom->currentIndex();
    // The bars the item wants decide the client area the page is placed in.
    const bool fits = item == kZoomToPageItem;
    const bool fitWidth = item == kFitWidthItem;
    ScrollBox->setHorizontalScrollBarPolicy(fits || fitWidth ? Qt::ScrollBarAlwaysOff
                                                             : Qt::ScrollBarAsNeeded);
    ScrollBox->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);

    TPdfPageBox box;
    box.PageWidth = Pdf.GetPageWidth();
    box.PageHeight = Pdf.GetPageHeight();
    box.OuterWidth = ScrollBox->width();
    box.OuterHeight = ScrollBox->height();
    box.HorzPos = ScrollBox->horizontalScrollBar()->value();
    box.VertPos = ScrollBox->verticalScrollBar()->value();
    box.ScreenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // The client area without the bars the page will need.
    const TPdfPagePlace first = LayOutPdfPage(item, ZoomStep, [&] {
        TPdfPageBox outer = box;
        outer.ClientWidth = box.OuterWidth;
        outer.ClientHeight = box.OuterHeight;
        return outer;
    }());
    const int bar = ScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool needV = first.VertScrollBar && first.Height > box.OuterHeight;
    // A vertical bar narrows the page's room. With a box 966 wide and a bar of 16, a page 960 wide
    // fits alone but needs a horizontal bar once a vertical one is there, as 960 > 950.
    const bool needH = first.HorzScrollBar && first.Width > box.OuterWidth - (needV ? bar : 0);
    box.ClientWidth = box.OuterWidth - (needV ? bar : 0);
    box.ClientHeight = box.OuterHeight - (needH ? bar : 0);
    const TPdfPagePlace place = LayOutPdfPage(item, ZoomStep, box);
    // Taken back from the layout, so the next zoom in or out starts from the step it settled on.
    ZoomStep = place.ZoomStep;

    // The sheet holds the page at its unscrolled place and is at least
    // the client area, so the scroll box's range follows the page.
    const int left = place.X + box.HorzPos;
    const int top = place.Y + box.VertPos;
    Sheet->resize(std::max(box.ClientWidth, left + place.Width),
                  std::max(box.ClientHeight, top + place.Height));
    PdfView->setGeometry(left, top, place.Width, place.Height);
    PdfView->Refresh();
}

// Only the keypad's plus and minus together with Ctrl zoom; other keys go on to QWidget, which can
// pass them to the parent.
void TPDFForm::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (control && keypad && event->key() == Qt::Key_Plus) {
        ZoomInSpeedButtonClick();
        return;
    }
    if (control && keypad && event->key() == Qt::Key_Minus) {
        ZoomOutSpeedButtonClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TPDFForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Panel->setGeometry(0, 0, width(), kPanelHeight);
    // A form lower than the panel would give a negative height: 20 - 36 becomes 0.
    ScrollBox->setGeometry(0, kPanelHeight, width(), std::max(0, height() - kPanelHeight));
    LayoutPage();
}

bool TPDFForm::PrintPages(OWL::TPrinter& printer, OWL::TWindow* parent, int first, int last) {
    const int shown = Pdf.GetPageNumber();
    TPdfPagesPrintout printout(Pdf, first, last);
    // The print dialog asks first; a cancelled dialog prints nothing.
    const bool printed = printer.Print(parent, printout, true);
    // Done after a cancelled dialog as well, so the viewer ends on the page it showed before.
    Pdf.SetPageNumber(shown);
    // Brings the keyboard back from the print dialog, so the zoom keys work again.
    setFocus();
    return printed;
}

bool TPDFForm::PrintDocument(OWL::TPrinter& printer, OWL::TWindow* parent) {
    if (!Pdf.GetActive()) {
        // False means no open report here, but it can also come from the printer's Print, so
        // callers cannot tell the two apart.
        return false;
    }
    return PrintPages(printer, parent, 1, Pdf.GetPageCount());
}

bool TPDFForm::PrintCurrentPage(OWL::TPrinter& printer, OWL::TWindow* parent) {
    if (!Pdf.GetActive()) {
        return false;
    }
    return PrintPages(printer, parent, Pdf.GetPageNumber(), Pdf.GetPageNumber());
}
