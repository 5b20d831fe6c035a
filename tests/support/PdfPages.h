#pragma once

// The pages of a PDF as pictures: pdftoppm (poppler-utils) renders each
// page to a PNG, which is loaded back so a test can probe where the ink is;
// pdftotext gives its words back.

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace calytest {

// Renders every page of `pdf` at `dpi` into "<pngPrefix>-<n>.png" files
// and returns them in page order; empty when pdftoppm fails.
std::vector<QImage> RasterisePdf(const std::filesystem::path& pdf, int dpi,
                                 const std::filesystem::path& pngPrefix);

// The words of a PDF's text as pdftotext lays them out (-layout); empty
// when pdftotext fails.
std::string PdfText(const std::filesystem::path& pdf);

// Whether a pixel carries ink: not white (nor transparent).
bool IsInk(QRgb pixel);

// Inked pixels in a rectangle of the page.
int InkIn(const QImage& page, const QRect& area);

} // namespace calytest
