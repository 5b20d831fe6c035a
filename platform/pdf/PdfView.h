#pragma once

// TPdfView: the page view of a PDF document component. It shows the
// component's current page, rendered at the view's size, on white; it is
// repainted when asked (the component does not tell it).

#include "shared/Export.h"

#include <QImage>
#include <QWidget>

namespace PDF {

class TPdf;

class CLY_EXPORT TPdfView : public QWidget {
public:
    explicit TPdfView(QWidget* parent = nullptr);

    void SetPdf(TPdf* pdf);
    TPdf* GetPdf() const { return Pdf; }
    // Renders the page again at the next paint.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPdf* Pdf = nullptr;
    QImage Rendered;
    int RenderedPage = 0;
};

} // namespace PDF
