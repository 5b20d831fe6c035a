#pragma once

// What the spectra and summary table tests share: a host window for views
// that need a real window, PNG output under test-output/jva/, the text of a
// printed PDF, and pixel counting on images.

#include "platform/owl/Window.h"
#include "tests/support/PdfPages.h"

#include <QImage>
#include <QRect>

#include <filesystem>
#include <string>

namespace spectratest {

// A top-level window of the given client size for views to live in.
class HostWindow : public OWL::TWindow {
public:
    HostWindow(int width, int height);
};

// The text of a PDF (pdftotext, layout kept); empty when it cannot be read.
using calytest::PdfText;

// The number of pixels of exactly this colour in an image's rectangle.
int CountColour(const QImage& image, QRgb colour, const QRect& area);
// The smallest rectangle holding every pixel of the colour within the
// area; an empty rectangle when there is none.
QRect ColourBounds(const QImage& image, QRgb colour, const QRect& area);

} // namespace spectratest
