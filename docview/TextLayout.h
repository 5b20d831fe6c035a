#pragma once

// The word-wrapping text layouts of the text views.
//
// The narrative layout (narrative and notebook views) breaks a text into
// chunks at spaces, tabs and line ends and gathers them into lines that
// fit the rectangle less a margin on either side; a carriage return breaks
// the line, a lone line feed does not. The text window layout is the same
// with its own rules: '^' breaks the line and line feeds only end a chunk.
// Both write lines top down in device-like coordinates (y grows downward),
// starting at y = 10, in the DC's current font.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

namespace OWL {
class TDC;
class TWindow;
} // namespace OWL

// Lays the narrative text out in `rect`, writing the lines when `draw`.
// True when the text fits (the bottom of the last line is within rect).
CLY_EXPORT bool FormatNarrativeText(OWL::TDC& dc, const char* text, const OWL::TRect& rect,
                                    bool draw);

// Paints a narrative for printing or a picture: black text in the
// narrative font, shrunk one unit at a time until the text fits the
// window's client rectangle (2 units larger on a printer); nothing when
// even a height of 1 does not fit. `whiten` first paints the window's area
// white (not on a printer). A minimised frame only has its icon erased.
CLY_EXPORT void PaintNarrativeText(OWL::TWindow& window, OWL::TDC& dc, const char* text,
                                   bool whiten);

// Lays the text window's text out in `rect` and writes it; returns the
// rectangle's width and the bottom of the last line.
CLY_EXPORT OWL::TSize FormatTextWindowText(OWL::TDC& dc, const std::string& text,
                                           const OWL::TRect& rect);

// Whether the DC prints on a raster printer.
CLY_EXPORT bool IsRasterPrinter(const OWL::TDC& dc);
