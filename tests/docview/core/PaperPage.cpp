/*
 * Prints one drawing to a PDF and reads the file back as a picture. The printer device lives in an
 * inner block, so it is closed before the file is rasterised.
 */
#include "tests/docview/core/PaperPage.h"

#include "docview/DisplaySettings.h"
#include "tests/support/PdfPages.h"

namespace docviewtest {

QImage PrintedGraphPage(const std::filesystem::path& pdf, int width, int height,
                        const std::function<void(OWL::TDC&)>& draw) {
    {
        OWL::TPrintDC dc(pdf.string(), 300);
        if (dc.StartDoc("Graph") <= 0 || dc.StartPage() <= 0) {
            return {};
        }
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(OWL::TSize(width, height));
        dc.SetViewportExt(OWL::TSize(3 * width, 3 * height));
        OWL::TRect area(0, 0, width, height);
        SetupDC(dc, area);
        draw(dc);
        if (dc.EndPage() <= 0 || dc.EndDoc() <= 0) {
            return {};
        }
    }
    std::filesystem::path prefix = pdf;
    // Strips the extension, so the picture's name is built on the PDF's stem.
    prefix.replace_extension();
    const std::vector<QImage> pages = calytest::RasterisePdf(pdf, 100, prefix);
    // Anything but exactly one page counts as a failure.
    return pages.size() == 1 ? pages.front() : QImage();
}

} // namespace docviewtest
