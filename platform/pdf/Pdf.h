#pragma once

// TPdf: the PDF document component. It is given a file name and made
// active, which opens the file; while active it has a page count, a
// current page (1-based) whose size it tells in points, and it renders
// pages. Every change of the current page (activation included) raises
// OnPageChange. A file that cannot be opened (missing, not a PDF, damaged,
// protected by a password) leaves the component inactive and raises
// EPdfError with the reason. Qt PDF is loaded with the first file opened
// (PdfReader.h); when it cannot be loaded, opening raises EPdfError saying so.

#include "shared/Export.h"

#include <QImage>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace PDF {

class CLY_EXPORT EPdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPdfReader;

class CLY_EXPORT TPdf {
public:
    TPdf();
    ~TPdf();
    TPdf(const TPdf&) = delete;
    TPdf& operator=(const TPdf&) = delete;

    // The file (code page 1252 path); takes effect at the next activation.
    void SetFileName(const std::string& path) { FileName = path; }
    const std::string& GetFileName() const { return FileName; }

    // Opening and closing the file. Opening throws EPdfError when the file
    // cannot be read as a PDF; the component stays inactive then.
    void SetActive(bool active);
    bool GetActive() const { return Active; }

    int GetPageCount() const;
    // The current page, 1-based; 0 while inactive. Setting it (clamped to
    // the pages there are) raises OnPageChange when active.
    int GetPageNumber() const { return Active ? PageNumber : 0; }
    void SetPageNumber(int page);
    // The current page's size in points (1/72 inch), never negative; 0
    // while inactive.
    double GetPageWidth() const;
    double GetPageHeight() const;

    // The current page rendered to `width` x `height` pixels on white; a
    // null image while inactive or for an empty size.
    QImage RenderPage(int width, int height) const;

    std::function<void()> OnPageChange;

private:
    std::unique_ptr<TPdfReader> Document;
    std::string FileName;
    bool Active = false;
    int PageNumber = 1;
};

} // namespace PDF
