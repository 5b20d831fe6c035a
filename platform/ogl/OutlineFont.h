#pragma once

// Text in a 3D scene: the outlines of a font's glyphs (from Qt's raw font)
// flattened to polygons and, for filled text, tessellated with the GLU
// tessellator, one display list per character of code page 1252. Each list
// draws its glyph at the origin in the x-y plane, an em high, and moves the
// model-view origin on by the glyph's advance, so a string is one call of
// its characters' lists.

#include "shared/Export.h"

#include <array>
#include <string_view>

class QFont;

namespace ogl {

class CLY_EXPORT OutlineFont {
public:
    // Filled glyphs (polygons) or their outlines (line loops).
    enum class Style { Outlines = 0, Polygons = 1 };

    // Records the lists in the current context. `deviation`: the largest
    // distance of the flattened outline from the curve, in ems (0 takes
    // 1/128 em).
    OutlineFont(const QFont& font, double deviation, Style style);
    // Deletes the lists; the context they were made in must be current.
    ~OutlineFont();
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;

    bool IsValid() const { return Base != 0; }
    // Draws the text (code page 1252) at the current transform; returns
    // its advance in ems.
    double Draw(std::string_view text) const;
    // The advance of the text in ems, without drawing.
    double Advance(std::string_view text) const;

private:
    unsigned Base = 0;
    std::array<double, 256> Advances{};
};

} // namespace ogl
