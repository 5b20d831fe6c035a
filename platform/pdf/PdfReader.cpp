// The PDF reader module on Qt PDF (PdfReader.h).

#include "platform/pdf/PdfReader.h"

#include "shared/Export.h"

#include <QPdfDocument>

#include <memory>

namespace PDF {
namespace {

// Why a PDF loading failed, as a sentence for the user.
std::string DescribeLoadError(QPdfDocument::Error error) {
    switch (error) {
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

class QtPdfReader final : public TPdfReader {
public:
    int PageCount() const override { return Document.pageCount(); }
    QSizeF PagePointSize(int index) const override { return Document.pagePointSize(index); }
    QImage Render(int index, QSize size) const override { return Document.render(index, size); }

    // Rendering is not a change of the document, but Qt PDF's call is not const.
    mutable QPdfDocument Document;
};

} // namespace
} // namespace PDF

extern "C" CLY_EXPORT PDF::TPdfReader* CalyraOpenPdf(const QString& path, std::string* error) {
    auto reader = std::make_unique<PDF::QtPdfReader>();
    const QPdfDocument::Error loaded = reader->Document.load(path);
    if (loaded != QPdfDocument::Error::None) {
        *error = PDF::DescribeLoadError(loaded);
        return nullptr;
    }
    return reader.release();
}
