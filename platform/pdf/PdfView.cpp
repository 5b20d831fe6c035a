/*
 * Paints the current page of a PDF component from a cached image, which the next paint renders
 * anew once Refresh has dropped it.
 */
#include "platform/pdf/PdfView.h"

#include "platform/pdf/Pdf.h"

#include <QPainter>

namespace PDF {

TPdfView::TPdfView(QWidget* parent) : QWidget(parent) {
    // Qt then skips erasing the background, so paintEvent has to cover the widget on each path.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPdfView::SetPdf(TPdf* pdf) {
    Pdf = pdf;
    Refresh();
}

void TPdfView::Refresh() {
    Rendered = QImage();
    update();
}

void TPdfView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!Pdf || !Pdf->GetActive()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // The page is rendered again only when its size or number changed.
    if (Rendered.size() != size() || RenderedPage != Pdf->GetPageNumber()) {
        Rendered = Pdf->RenderPage(width(), height());
        RenderedPage = Pdf->GetPageNumber();
    }
    if (Rendered.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.drawImage(0, 0, Rendered);
}

} // namespace PDF
