#pragma once

// TEGNOrthoModelDocument: a jaw-tracking recording as a motion model of the
// lower jaw, for the orthographic view. It loads the lower teeth (object 0)
// and the mandible (object 1) from the library's model resource, finds the
// two condyles on the mandible, and follows the recording at one point
// every 10 ms. For each point it keeps where both condyles are and the
// finite helical axis of the motion since the point before: a point on the
// axis, its unit direction, the angle turned about it and the distance
// moved along it.
//
// Model coordinates are millimetres, x lateral, y up, z forward. The
// jaw's orientation at a point is R = Rx * Ry * Rz of the smoothed rotation
// channels 13, 2 and 12 (degrees); its position P is the smoothed
// (channel 3, -channel 1, -channel 0) in millimetres. A model point q of the
// jaw then lies at R * (q - TrackingPoint) + P + TrackingPoint.
//
// Everything is computed once, in the constructor; the document is a child
// of the recording's document, which destroys it.

#include "model3d/ModelDocument.h"
#include "model3d/Transform.h"
#include "model3d/Vec.h"
#include "shared/Export.h"

#include <vector>

class RawDataFile;
class TDataDocument;

// The channel values the motion model is computed from: millimetres for
// the translation channels 0, 1 and 3, degrees for the rotation channels
// 2, 12 and 13; 0 for a channel the recording lacks.
class CLY_EXPORT TEGNOrthoMotionSource {
public:
    virtual ~TEGNOrthoMotionSource() = default;
    virtual unsigned FrameCount() const = 0;
    virtual double SampleRate() const = 0;
    virtual bool HasRotation() const = 0;
    virtual double Value(int channel, unsigned frame) = 0;
};

class CLY_EXPORT TEGNOrthoModelDocument : public TModelDocument {
public:
    // RCDATA resource of the library holding lower teeth and mandible.
    static constexpr int kModelResource = 20;
    enum { LowerTeeth = 0, Mandible = 1 };

    // The motion model of the parent's recording (none without one).
    explicit TEGNOrthoModelDocument(TDataDocument* parent);
    // The motion model of values given directly, as the recording would
    // give them.
    TEGNOrthoModelDocument(TDataDocument* parent, TEGNOrthoMotionSource& source);
    ~TEGNOrthoModelDocument() override;

    // The rotation taking orientation `a` to orientation `b` (both as
    // column-vector matrices: column i is where unit axis i goes): returns
    // the angle in radians (0..pi) and sets `axis` to its unit direction, the
    // right-handed sense. An angle of 0 comes with the zero axis.
    static double HelicalRotation(const Transform3& a, const Transform3& b, Vec& axis);
    // For a body point that moved from p0 to p1 while the body turned by
    // `angle` about the unit `axis`: a point on the helical axis and the
    // translation along it. False (centre p1, translation |p1 - p0|) when the
    // angle is too small to place the axis.
    static bool HelicalCentre(const Vec& p0, const Vec& p1, const Vec& axis, double angle,
                              Vec& centre, double& translation);

    // The point a sample of the recording belongs to.
    int PointIndex(int sampleIndex) const { return sampleIndex / Step; }

    TDataDocument* GetParentDocument() const { return ParentDocument; }
    const Vec& GetTrackingPoint() const { return TrackingPoint; }
    const Vec& GetCondylePosX() const { return CondylePosX; }
    const Vec& GetCondyleNegX() const { return CondyleNegX; }
    double GetReferenceTilt() const { return ReferenceTilt; }
    int GetStep() const { return Step; }
    int GetNumPoints() const { return NumPoints; }
    // Capacity of the arrays: sample count / Step.
    int GetCapacity() const { return static_cast<int>(CondylePathPosX.size()); }

    const std::vector<Vec>& GetCondylePathPosX() const { return CondylePathPosX; }
    const std::vector<Vec>& GetCondylePathNegX() const { return CondylePathNegX; }
    // Entry k describes the motion from point k to point k + 1; the last
    // point's entry stays zero.
    const std::vector<Vec>& GetAxisPoints() const { return AxisPoints; }
    const std::vector<Vec>& GetAxisDirections() const { return AxisDirections; }
    const std::vector<double>& GetAxisAngles() const { return AxisAngles; }
    const std::vector<double>& GetAxisTranslations() const { return AxisTranslations; }

    // Rx * Ry * Rz for the angles (degrees) about x, y and z, applied as
    // M * v; each turns points counter-clockwise seen from its axis tip, as
    // the scene turns the drawn jaw.
    static Transform3 Orientation(double aboutX, double aboutY, double aboutZ);

private:
    void LoadModel();
    void FindCondyles();
    void Compute(TEGNOrthoMotionSource& source);

    TDataDocument* ParentDocument;
    Vec TrackingPoint{0.0, -50.0, 70.0};
    Vec CondylePosX;
    Vec CondyleNegX;
    double ReferenceTilt = 10.0;
    int Step = 1;
    Transform3 PreviousOrientation;
    Vec PreviousPosition;
    int NumPoints = 0;
    std::vector<Vec> CondylePathPosX;
    std::vector<Vec> CondylePathNegX;
    std::vector<Vec> AxisPoints;
    std::vector<Vec> AxisDirections;
    std::vector<double> AxisAngles;
    std::vector<double> AxisTranslations;
};
