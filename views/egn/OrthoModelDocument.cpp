#include "views/egn/OrthoModelDocument.h"

#include "data/Filter.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "views/egn/EGNViewModule.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Jaw-tracking channel numbers.
constexpr int kAnteriorPosterior = 0;
constexpr int kVertical = 1;
constexpr int kLateral = 3;
constexpr int kRotationY = 2;
constexpr int kRotationZ = 12;
constexpr int kRotationX = 13;

constexpr double kStepSeconds = 0.01;
constexpr int kFilterWidth = 10;
// Below this angle (radians) two orientations count as the same and the
// motion as a pure translation.
constexpr double kSmallestAngle = 0.001;
// A unit cross product shorter than this counts as zero.
constexpr double kZeroLength = 0.00001;
// The axis sum of cross products of column differences grows with the
// square of the angle (about angle^2 for a turn): below this it is rounding
// noise and the orientations count as the same. The angle threshold above
// then decides what is too small to place an axis.
constexpr double kZeroAxisLength = 1e-12;

// Where the condyles are looked for on the mandible, and how far out of the
// found vertex the condyle point lies.
constexpr Vec kCondyleBoxPosXLow{40.0, -20.0, 0.0};
constexpr Vec kCondyleBoxPosXHigh{50.0, 0.0, 10.0};
constexpr Vec kCondyleBoxNegXLow{-50.0, -20.0, 0.0};
constexpr Vec kCondyleBoxNegXHigh{-40.0, 0.0, 10.0};
constexpr Vec kDefaultCondylePosX{48.0, 48.0, -70.0};
constexpr Vec kDefaultCondyleNegX{-49.0, 48.0, -70.0};
constexpr Vec kCondyleOutwards{5.0, 0.0, 0.0};

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The recording of a trace document as channel values. A value that is
// not a number (a damaged gain) reads as 0.
class RecordingSource : public TEGNOrthoMotionSource {
public:
    explicit RecordingSource(RawDataFile& data) : Data(data) {}
    unsigned FrameCount() const override { return Data.SampleCount(); }
    double SampleRate() const override { return Data.SampleRate(); }
    bool HasRotation() const override { return Data.RotationData(); }
    double Value(int channel, unsigned frame) override {
        const double value = Data.GetEGNChannelValue(channel, frame);
        return std::isfinite(value) ? value : 0.0;
    }

private:
    RawDataFile& Data;
};

// No recording: no frames.
class EmptySource : public TEGNOrthoMotionSource {
public:
    unsigned FrameCount() const override { return 0; }
    double SampleRate() const override { return 0.0; }
    bool HasRotation() const override { return false; }
    double Value(int, unsigned) override { return 0.0; }
};

} // namespace

TEGNOrthoModelDocument::TEGNOrthoModelDocument(TDataDocument* parent)
    : TModelDocument(parent), ParentDocument(parent) {
    LoadModel();
    FindCondyles();
    RawDataFile* data = parent ? parent->GetData() : nullptr;
    if (data) {
        RecordingSource source(*data);
        Compute(source);
    } else {
        EmptySource source;
        Compute(source);
    }
}

TEGNOrthoModelDocument::TEGNOrthoModelDocument(TDataDocument* parent, TEGNOrthoMotionSource& source)
    : TModelDocument(parent), ParentDocument(parent) {
    LoadModel();
    FindCondyles();
    Compute(source);
}

TEGNOrthoModelDocument::~TEGNOrthoModelDocument() = default;

void TEGNOrthoModelDocument::LoadModel() {
    FlushObjects();
    OWL::TModule& module = clyegnvw::Module();
    HRSRC resource = FindResource(module.GetHandle(), MAKEINTRESOURCE(kModelResource), RT_RCDATA);
    // Without the resource the document has no objects and the condyles
    // take their defaults; a damaged one reports the model error.
    if (resource) {
        Open(module.GetHandle(), resource);
    }
}

void TEGNOrthoModelDocument::FindCondyles() {
    if (GetObjectCount() > Mandible) {
        const TModelObject& mandible = *(*Objects)[Mandible];
        CondylePosX =
            mandible.FindVertex(kCondyleBoxPosXLow, kCondyleBoxPosXHigh, 0, false).Position.XYZ() -
            TrackingPoint;
        CondyleNegX =
            mandible.FindVertex(kCondyleBoxNegXLow, kCondyleBoxNegXHigh, 0, true).Position.XYZ() -
            TrackingPoint;
    } else {
        CondylePosX = kDefaultCondylePosX;
        CondyleNegX = kDefaultCondyleNegX;
    }
    CondylePosX += kCondyleOutwards;
    CondyleNegX -= kCondyleOutwards;
}

// A Transform3 applied as M * v turns points by minus its angle; the
// negated angles give the turn the scene draws the jaw with (glRotated:
// counter-clockwise seen from the axis tip), so that the condyle paths and
// axes follow the drawn jaw.
Transform3 TEGNOrthoModelDocument::Orientation(double aboutX, double aboutY, double aboutZ) {
    return Transform3(Vec(1.0, 0.0, 0.0), -Radians(aboutX)) *
           Transform3(Vec(0.0, 1.0, 0.0), -Radians(aboutY)) *
           Transform3(Vec(0.0, 0.0, 1.0), -Radians(aboutZ));
}

void TEGNOrthoModelDocument::Compute(TEGNOrthoMotionSource& source) {
    const double rate = source.SampleRate();
    const double framesPerStep = std::isfinite(rate) ? std::trunc(rate * kStepSeconds) : 0.0;
    Step = framesPerStep >= 1.0 ? static_cast<int>(framesPerStep) : 1;
    const unsigned frames = source.FrameCount();
    const std::size_t capacity = frames / static_cast<unsigned>(Step);
    CondylePathPosX.assign(capacity, Vec());
    CondylePathNegX.assign(capacity, Vec());
    AxisPoints.assign(capacity, Vec());
    AxisDirections.assign(capacity, Vec());
    AxisAngles.assign(capacity, 0.0);
    AxisTranslations.assign(capacity, 0.0);

    Filter<double> lateral(kFilterWidth);
    Filter<double> vertical(kFilterWidth);
    Filter<double> forward(kFilterWidth);
    Filter<double> aboutX(kFilterWidth);
    Filter<double> aboutY(kFilterWidth);
    Filter<double> aboutZ(kFilterWidth);
    const bool rotation = source.HasRotation();

    std::size_t k = 0;
    int inStep = 0;
    for (unsigned frame = 0; frame < frames && k < capacity; ++frame) {
        lateral.Add(source.Value(kLateral, frame));
        vertical.Add(-source.Value(kVertical, frame));
        forward.Add(-source.Value(kAnteriorPosterior, frame));
        if (rotation) {
            aboutZ.Add(source.Value(kRotationZ, frame));
            aboutY.Add(source.Value(kRotationY, frame));
            aboutX.Add(source.Value(kRotationX, frame));
        }
        if (++inStep < Step) {
            continue;
        }
        inStep = 0;

        const Vec position(lateral.Output(), vertical.Output(), forward.Output());
        const Transform3 orientation =
            rotation ? Orientation(aboutX.Output(), aboutY.Output(), aboutZ.Output())
                     : Transform3();
        CondylePathPosX[k] = orientation * CondylePosX + position + TrackingPoint;
        CondylePathNegX[k] = orientation * CondyleNegX + position + TrackingPoint;
        if (k > 0) {
            Vec axis;
            double angle = HelicalRotation(PreviousOrientation, orientation, axis);
            Vec centre = position;
            double translation = 0.0;
            if (std::fabs(angle) <= kSmallestAngle ||
                !HelicalCentre(PreviousPosition, position, axis, angle, centre, translation)) {
                angle = 0.0;
                axis = Vec();
                centre = position;
                translation = (position - PreviousPosition).Length();
            }
            AxisAngles[k - 1] = angle;
            AxisDirections[k - 1] = axis;
            AxisPoints[k - 1] = centre;
            AxisTranslations[k - 1] = translation;
        }
        PreviousOrientation = orientation;
        PreviousPosition = position;
        ++k;
    }
    NumPoints = static_cast<int>(k);
}

double TEGNOrthoModelDocument::HelicalRotation(const Transform3& a, const Transform3& b,
                                               Vec& axis) {
    axis = Vec();
    Vec from[3];
    Vec moved[3];
    for (int i = 0; i < 3; ++i) {
        from[i] = a.Column(i);
        moved[i] = b.Column(i) - from[i];
    }
    Vec n = moved[0].Cross(moved[1]) + moved[1].Cross(moved[2]) + moved[2].Cross(moved[0]);
    const double length = n.Length();
    // Below the noise floor (or not a number): the orientations are the same.
    if (!(length >= kZeroAxisLength)) {
        return 0.0;
    }
    n = n / length;
    int j = 0;
    Vec around = n.Cross(from[0]);
    if (around.Length() < kZeroLength) {
        j = 1;
        around = n.Cross(from[1]);
    }
    const double radius = around.Length();
    if (!(radius >= kZeroLength)) {
        return 0.0;
    }
    if (moved[j].Dot(around) < 0.0) {
        n = -n;
    }
    // Half the chord over the radius; rounding can lift it just above 1.
    const double halfChord = std::clamp(moved[j].Length() / 2.0 / radius, -1.0, 1.0);
    axis = n;
    return 2.0 * std::asin(halfChord);
}

bool TEGNOrthoModelDocument::HelicalCentre(const Vec& p0, const Vec& p1, const Vec& axis,
                                           double angle, Vec& centre, double& translation) {
    const Vec d = p1 - p0;
    const double tangent = std::tan(angle / 2.0);
    if (!std::isfinite(tangent) || std::fabs(tangent) < 1e-12 || !(axis.Length() > 0.5)) {
        centre = p1;
        translation = d.Length();
        return false;
    }
    centre = ((p0 + p1) + axis.Cross(d) / tangent) * 0.5;
    translation = d.Dot(axis);
    return true;
}
