/*
 * Opens a PDF through a reader module loaded on demand and tracks a current page in it. Activation
 * creates the document, and the page count, sizes and rendering then come from it; while inactive
 * they give zero or a null image. Pages count from 1 here and from 0 in the reader, hence the
 * PageNumber - 1 passed to it.
 */
#include "platform/pdf/Pdf.h"

#include "platform/pdf/PdfReader.h"
#include "platform/win/Cp1252.h"
#include "platform/win/OnDemandModule.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace PDF {

namespace {

std::once_flag readerOnce;
win::ModuleEntry reader;

// The reader module, loaded once, when the first file is opened.
OpenPdfFunction TheReader() {
    // A load that returns without an entry is not tried again: later activations throw the same
    // reader.Error.
    std::call_once(readerOnce, [] {
        reader = win::LoadModuleEntry(
            win::PathBeside(reinterpret_cast<const void*>(&TheReader), kPdfReaderFile),
            kPdfReaderEntry, "The PDF reader");
    });
    return reinterpret_cast<OpenPdfFunction>(reader.Entry);
}

} // namespace

TPdf::TPdf() = default;

TPdf::~TPdf() = default;

void TPdf::SetActive(bool active) {
    // Setting true twice does not reopen, so a new file name needs a false in between.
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
    const OpenPdfFunction open = TheReader();
    if (!open) {
        throw EPdfError(reader.Error);
    }
    std::string error;
    std::unique_ptr<TPdfReader> document(
        open(QString::fromStdString(win::Cp1252ToUtf8(FileName)), &error));
    if (!document) {
        throw EPdfError(error);
    }
    if (document->PageCount() < 1) {
        throw EPdfError("The file holds no pages.");
    }
    // Reached only when nothing above threw, so a failed opening leaves the members as they were.
    // The page count is at least 1 here, as std::clamp needs.
    Document = std::move(document);
    Active = true;
    PageNumber = std::clamp(PageNumber, 1, Document->PageCount());
    if (OnPageChange) {
        OnPageChange();
    }
}

int TPdf::GetPageCount() const {
    return Active ? Document->PageCount() : 0;
}

void TPdf::SetPageNumber(int page) {
    if (!Active) {
        // No upper limit is known yet: 12 is kept, and activating a 5-page file turns it into 5.
        PageNumber = std::max(1, page);
        return;
    }
    PageNumber = std::clamp(page, 1, Document->PageCount());
    if (OnPageChange) {
        OnPageChange();
    }
}

// A page box written with its corners the other way round ([0 0 -200 100])
// gives a negative extent; the page is as large either way.
double TPdf::GetPageWidth() const {
    return Active ? std::abs(Document->PagePointSize(PageNumber - 1).width()) : 0.0;
}

double TPdf::GetPageHeight() const {
    return Active ? std::abs(Document->PagePointSize(PageNumber - 1).height()) : 0.0;
}

QImage TPdf::RenderPage(int width, int height) const {
    if (!Active || width <= 0 || height <= 0) {
        return {};
    }
    const QImage page = Document->Render(PageNumber - 1, QSize(width, height));
    // The page on white: the renderer leaves unpainted areas transparent.
    QImage result(width, height, QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, page);
    return result;
}

} // namespace PDF
