#pragma once

// A window's picture for the tests: its Paint on a white canvas, or
// printed on one PDF page; and a printf text without its padding, as the
// pages show numbers.

#include "tests/docview/core/Canvas.h"

#include "platform/owl/DC.h"
#include "platform/owl/Window.h"

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <string>

namespace docviewtest {

// The window's Paint (erasing first) on a white canvas of this size.
inline QImage PaintedOnWhite(OWL::TWindow& window, int width, int height) {
    Canvas canvas(width, height, OWL::TColor(255, 255, 255));
    OWL::TRect rect = canvas.Rect();
    window.Paint(canvas.DC(), true, rect);
    return canvas.Image();
}

// Prints the window's Paint over `rect` on one page of `pdf` at `dpi`
// dots per inch, as a document of this title; false when the printer
// refused the document or the page.
inline bool PrintWindow(OWL::TWindow& window, const std::filesystem::path& pdf,
                        const std::string& title, int dpi, OWL::TRect rect) {
    OWL::TPrintDC dc(pdf.string(), dpi);
    if (dc.StartDoc(title.c_str()) <= 0 || dc.StartPage() <= 0) {
        return false;
    }
    window.Paint(dc, false, rect);
    dc.EndPage();
    dc.EndDoc();
    return true;
}

// A printf text without its padding.
template <typename T>
std::string Trimmed(const char* format, T value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    std::string s = text;
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

} // namespace docviewtest
