#include "platform/pdf/Pdf.h"

#include "platform/win/Cp1252.h"

#include <QFile>
#include <QPainter>
#include <QPdfDocument>

#include <algorithm>
#include <cmath>

namespace PDF {


std::string DescribeLoadError(int qtPdfError) {
    switch (static_cast<QPdfDocument::Error>(qtPdfError)) {
    case QPdfDocument::Error::None:
        return {};
    case QPdfDocument::Error::FileNotFound:
        return "The file does not exist or cannot be read.";
    case QPdfDocument::Error::InvalidFileFormat:
        return "The file is not a PDF document, or it is damaged.";
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return "The file is protected by a password.";
    case QPdfDocument::Error::DataNotYetAvailable:
    case QPdfDocument::Error::Unknown:
        break;
    }
    return "The file cannot be read as a PDF document.";
}

TPdf::TPdf() = default;

TPdf::~TPdf() = default;

void TPdf::SetActive(bool active) {
    if (active == Active) {
        return;
    }
    if (!active) {
        Active = false;
        Document.reset();
        if (OnPageChange) {
            OnPageChange();
        }
        return;
    }
    auto document = std::make_unique<QPdfDocument>();
    const QPdfDocument::Error error = document->load(QString::fromStdString(win::Cp1252ToUtf8(FileName)));
    if (error != QPdfDocument::Error::None) {
        throw EPdfError(DescribeLoadError(static_cast<int>(error)));
    }
    if (document->pageCount() < 1) {
        throw EPdfError("The file holds no pages.");
    }
    Document = std::move(document);
    Active = true;
    PageNumber = std::clamp(PageNumber, 1, Document->pageCount());
    if (OnPageChange) {
        OnPageChange();
    }
}

int TPdf::GetPageCount() const {
    return Active ? Document->pageCount() : 0;
}

void TPdf::SetPageNumber(int page) {
    if (!Active) {
        PageNumber = std::max(1, page);
        return;
    }
    PageNumber = std::clamp(page, 1, Document->pageCount());
    if (OnPageChange) {
        OnPageChange();
    }
}

// A page box written with its corners the other way round ([0 0 -200 100])
// gives a negative extent; the page is as large either way.
double TPdf::GetPageWidth() const {
    return Active ? std::abs(Document->pagePointSize(PageNumber - 1).width()) : 0.0;
}

double TPdf::GetPageHeight() const {
    return Active ? std::abs(Document->pagePointSize(PageNumber - 1).height()) : 0.0;
}

QImage TPdf::RenderPage(int width, int height) const {
    if (!Active || width <= 0 || height <= 0) {
        return {};
    }
    const QImage page = Document->render(PageNumber - 1, QSize(width, height));
    // The page on white: the renderer leaves unpainted areas transparent.
    QImage result(width, height, QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, page);
    return result;
}

} // namespace PDF
