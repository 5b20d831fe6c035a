/*
 * Draws into a bitmap selected in a memory DC and reads the pixels back for checking. Image copies
 * the whole bitmap into a QImage, and the counting methods scan such a copy, while At asks GDI for
 * one pixel. The scans clip the rectangle to the bitmap, but At throws for a point outside it.
 */
#include "tests/docview/core/Canvas.h"

#include "tests/docview/core/TestRecordings.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace docviewtest {

// Screen is declared before Bitmap and Dc in the class, so it already exists when their
// initialisers use it.
Canvas::Canvas(int width, int height, OWL::TColor fill)
    : W(width), H(height), Bitmap(new OWL::TBitmap(Screen, width, height)),
      Dc(new OWL::TMemoryDC(Screen)) {
    Dc->SelectObject(*Bitmap);
    Dc->FillRect(OWL::TRect(0, 0, width, height), OWL::TBrush(fill));
}

Canvas::~Canvas() {
    // GDI does not delete a bitmap while a DC holds it, so it is deselected before both objects
    // go.
    Dc->RestoreObjects();
    delete Dc;
    delete Bitmap;
}

QImage Canvas::Image() const {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = -H; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    QImage image(W, H, QImage::Format_RGB32);
    // At 32 bits a row takes exactly W * 4 bytes without padding, so row y starts at y * W * 4.
    std::vector<unsigned char> bits(static_cast<std::size_t>(W) * H * 4);
    ::GetDIBits(*Dc, *Bitmap, 0, static_cast<UINT>(H), bits.data(), &info, DIB_RGB_COLORS);
    for (int y = 0; y < H; ++y) {
        std::memcpy(image.scanLine(y), bits.data() + static_cast<std::size_t>(y) * W * 4,
                    static_cast<std::size_t>(W) * 4);
    }
    return image;
}

OWL::TColor Canvas::At(int x, int y) const {
    // A point outside reads as "no colour", which a probe could take for
    // white: a test that asks for one is wrong, and is told so.
    if (x < 0 || y < 0 || x >= W || y >= H) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") lies outside the " + std::to_string(W) + " x " +
                                std::to_string(H) + " canvas");
    }
    // GetPixel takes logical coordinates, so the mapping is reset to plain pixels for the read and
    // the caller's mapping restored afterwards.
    const int saved = ::SaveDC(*Dc);
    ::SetMapMode(*Dc, MM_TEXT);
    ::SetWindowOrgEx(*Dc, 0, 0, nullptr);
    ::SetViewportOrgEx(*Dc, 0, 0, nullptr);
    const COLORREF colour = ::GetPixel(*Dc, x, y);
    ::RestoreDC(*Dc, saved);
    return OWL::TColor(colour);
}

int Canvas::Count(OWL::TColor c, const QRect& area) const {
    const QImage image = Image();
    const QRgb wanted = qRgb(c.Red(), c.Green(), c.Blue());
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(H - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(W - 1, area.right()); ++x) {
            // The top byte is no part of the colour, so both sides are masked to 24 bits.
            if ((image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF)) {
                ++count;
            }
        }
    }
    return count;
}

int Canvas::CountOther(OWL::TColor c, const QRect& area) const {
    // Clipping comes first, or the area beyond the canvas would count as other colours.
    const QRect inside = area & QRect(0, 0, W, H);
    return inside.width() * inside.height() - Count(c, inside);
}

int Canvas::InkHeight(OWL::TColor c, const QRect& area) const {
    const QImage image = Image();
    const QRgb wanted = qRgb(c.Red(), c.Green(), c.Blue()) & 0xFFFFFF;
    int top = -1;
    int bottom = -1;
    for (int y = std::max(0, area.top()); y <= std::min(H - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(W - 1, area.right()); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == wanted) {
                // Gaps count too: ink in rows 3 and 7 only gives 7 - 3 + 1 = 5.
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

std::string Canvas::SavePng(const std::string& name) const {
    return docviewtest::SavePng(Image(), name).string();
}

} // namespace docviewtest
