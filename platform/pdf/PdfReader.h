#pragma once

// The PDF reader module. Reading and rendering PDF files is Qt PDF's work,
// and Qt PDF is a large library; it is bound in a module of its own beside
// the PDF component's library, loaded when the first file is opened, not
// when the program starts.

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <string>

namespace PDF {

// One opened file.
class TPdfReader {
public:
    virtual ~TPdfReader() = default;
    virtual int PageCount() const = 0;
    // The size in points of page `index` (0-based), as the file gives it.
    virtual QSizeF PagePointSize(int index) const = 0;
    // Page `index` rendered to `size` pixels; unpainted areas transparent.
    virtual QImage Render(int index, QSize size) const = 0;
};

// The module's entry: the file at `path` opened, or null with the reason,
// as a sentence for the user, in `error`.
using OpenPdfFunction = TPdfReader* (*)(const QString& path, std::string* error);

inline constexpr const char* kPdfReaderFile = "libclyplatform_pdf_reader.so";
inline constexpr const char* kPdfReaderEntry = "CalyraOpenPdf";

} // namespace PDF
