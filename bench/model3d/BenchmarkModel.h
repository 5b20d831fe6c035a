#pragma once

// The model the 3D renderer benchmarks draw: a sphere of radius 10 about
// the origin, made of 50 bands of 100 quadrilaterals, each split into two
// triangles (10,000 polygons over 5,100 vertices), coloured by height.
// Other renderers' benchmarks build the same model with it, or read the
// text that WriteBenchmarkModel writes.

#include "model3d/ModelObject.h"

#include <string>

namespace cly3dbench {

constexpr int kBands = 50;
constexpr int kSlices = 100;
constexpr int kPolygons = 2 * kBands * kSlices;
constexpr double kRadius = 10.0;

// A new object (the caller owns it).
TModelObject* MakeBenchmarkModel();

// Writes the model in the plain-text model format; false when the file
// cannot be written.
bool WriteBenchmarkModel(const std::string& path);

} // namespace cly3dbench
