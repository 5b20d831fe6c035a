/*
 * Sets a host window's size before it is created, and scans images pixel by pixel for a colour,
 * ignoring alpha, to count the matches or grow a rectangle around them.
 */
#include "tests/views/jva/SpectraTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace spectratest {

HostWindow::HostWindow(int width, int height) : OWL::TWindow(nullptr, "Host") {
    Attr.W = width;
    Attr.H = height;
}

int CountColour(const QImage& image, QRgb colour, const QRect& area) {
    int count = 0;
    // Clipping keeps pixel() inside the image. An area wholly outside gives an empty box, so the
    // loops never run and the count is 0.
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++count;
    return count;
}

QRect ColourBounds(const QImage& image, QRgb colour, const QRect& area) {
    QRect bounds;
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace spectratest
