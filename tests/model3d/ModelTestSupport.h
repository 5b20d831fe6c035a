#pragma once

// What the 3D library's tests share: a unit cube built in code and as model
// text, the Qt application the drawing tests need, and the folder for the
// pictures they leave for a person to look at.

#include "model3d/ModelObject.h"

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

} // namespace model3dtest
