#pragma once

// The frames export: a jaw-tracking recording as a text file of rigid-body
// transforms of the mandible, one 4 x 4 matrix for every 100 ms, for a 3-D
// animation of the jaw. A simple jaw model is built from three dimensions
// of the patient's mandible and the recording's maximum-opening position;
// every sampled jaw position then becomes a forward translation of the
// condyles that grows with the opening, an opening rotation about a
// transverse axis and a lateral rotation about a vertical axis through one
// condyle.
//
// Vectors are millimetres: x lateral, y upward, z forward.

#include "model3d/Transform.h"
#include "model3d/Vec.h"
#include "shared/Export.h"

#include <string>

class RawDataFile;

namespace OWL {
class TWindow;
}

struct JawModel {
    Vec Magnet;
    Vec HalfWidth;
    Vec Pivot;
    Vec MaxOpen;
    double Exponent = 0;
};

// The three mandible dimensions the user gives (mm).
struct MandibleSize {
    double LateralWidth = 110;
    double APDepth = 98;
    double CondyleToMagnet = 58;
};

CLY_EXPORT JawModel MakeJawModel(Vec maxOpen, double lateralWidth, Vec magnet, Vec pivot);
// The jaw model of a recording and mandible.
CLY_EXPORT JawModel MakeJawModel(const RawDataFile& recording, const MandibleSize& size);
// The transform of one jaw position (x lateral, y upward, z forward).
CLY_EXPORT void FrameTransform(const JawModel& model, const Vec& position, Transform4& out);

// Writes the frames file of a recording; true when every write succeeded.
CLY_EXPORT bool WriteFrames(const std::string& path, RawDataFile& recording, const MandibleSize& size);

// The whole export: asks for the dimensions and the file (the location is
// remembered), then writes it. With Cancel the default dimensions and the
// previous location are used. Nothing happens without a recording.
CLY_EXPORT bool ExportFrames(OWL::TWindow* parent, RawDataFile* recording);
