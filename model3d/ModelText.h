#pragma once

// The plain-text 3D model format. The text is numbers separated by white
// space, with at most one comment line ('/' as its first non-blank
// character, shorter than 80 characters) before each part:
//
//   object count
//   per object: colour (r g b), edge colour (r g b), surface coefficients
//   (diffuse, specular, exponent), vertex count, the vertices (x y z each),
//   index count, the indices.
//
// Vertices are numbered from 1; the last index of each polygon is written
// negative. A polygon keeps at most 64 vertices; further indices of the
// same polygon are read and dropped.

#include "model3d/ModelObject.h"
#include "shared/Export.h"

#include <functional>
#include <iosfwd>
#include <vector>

namespace cly3d {

// The most vertices a polygon keeps.
constexpr int kMaxPolygonVertices = 64;
// Bounds on what one object of a model text may declare; a count above
// them fails the read before anything is allocated.
constexpr int kMaxModelVertices = 1 << 22;
constexpr int kMaxModelIndices = 1 << 24;

// Reads a model from the stream and hands each completely read object to
// `add`, which takes ownership. The stream's state tells the outcome: it
// is good after a well-formed text that is followed by white space. A
// malformed, truncated or inconsistent text (a negative or too large count,
// a vertex number of 0 or beyond the object's vertices, an index list whose
// last entry is not negative) sets the fail state; the object being read
// then is dropped and no further object is started.
CLY_EXPORT void ReadModelText(std::istream& in, const std::function<void(TModelObject*)>& add);

// Writes objects in the format, each with the edge colour of its first
// polygon (its own colour when it has none), numbers in full precision and
// a line feed at the end, so that reading the text back gives the same
// model.
CLY_EXPORT void WriteModelText(std::ostream& out, const std::vector<const TModelObject*>& objects);

} // namespace cly3d
