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

// What lies in the middle half of where a face picture was printed: its
// dark pixels (lightness under 60), its light ones (over 150) and all. A
// face printed for paper is a light face with dark lines; one copied as
// the screen's light-on-black art is a black block.
struct PaperFaceInk {
    int Black = 0;
    int Light = 0;
    int All = 0;
    // Mostly light with next to no black.
    bool LooksPrinted() const { return All > 0 && Black < All / 10 && Light > All / 2; }
};
PaperFaceInk FaceInk(const QImage& page, const QRect& face);

// The faces among `faces` that do not look printed on `page` (or do not lie
// on it), one line each with the face's place and its ink; empty when every
// face looks printed.
std::string UnprintedFaces(const QImage& page, const std::vector<QRect>& faces);

} // namespace calytest
