#pragma once

// What the 3D library's tests share: a unit cube built in code and as model
// text, the Qt application the drawing tests need, and the folder for the
// pictures they leave for a person to look at.

#include "model3d/ModelObject.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <cstdint>
#include <memory>
#include <string>

namespace model3dtest {

// The text of one cube from (-1, -1, -1) to (1, 1, 1) with six outward
// quadrilaterals (−x, +x, −y, +y, −z, +z in that order), colour `rgb`.
std::string CubeText(const char* rgb = "0.8 0.6 0.4", const char* edge = "1 1 1");

// The same cube as an object; each face has its own colour when
// `faceColours` is set (−x red, +x green, −y blue, +y yellow, −z cyan,
// +z magenta), else the object colour (0.8, 0.6, 0.4).
TModelObject* MakeCube(bool faceColours = false, double size = 1.0);

// Makes the process's QApplication (offscreen) once.
void EnsureQtApp();
// $CALYRA_TEST_OUTPUT/3d/ (created), with a trailing slash.
std::string OutputFolder();

// A memory DC over a screen-compatible bitmap, filled with `fill`.
class Canvas {
public:
    Canvas(int width, int height, OWL::TColor fill = OWL::TColor::Black);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    OWL::TDC& DC() { return *dc_; }
    // The colour at (x, y) as 0x00RRGGBB.
    std::uint32_t Pixel(int x, int y) const;
    // Saves the picture under the output folder; returns the path.
    std::string SavePng(const std::string& name) const;

private:
    int width_;
    int height_;
    OWL::TScreenDC screen_;
    std::unique_ptr<OWL::TBitmap> bitmap_;
    std::unique_ptr<OWL::TMemoryDC> dc_;
};

// 0x00RRGGBB of a colour.
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

} // namespace model3dtest
