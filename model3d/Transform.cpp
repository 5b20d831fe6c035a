/*
 * Computes vector-matrix products, heading and pitch, and the rotation, translation and product
 * matrices of the 3D library. Products are built from dot products of rows and columns, so a chain
 * A·B applied as M·v lets B act first. The rotation about an arbitrary line relies on this: it
 * changes to a local frame, turns about z and changes back.
 */
#include "model3d/Transform.h"

#include <cmath>
#include <numbers>

// ---- Vec ------------------------------------------------------------------------------------

Vec Vec::operator*(const Transform3& m) const {
    return {Dot(m.Column(0)), Dot(m.Column(1)), Dot(m.Column(2))};
}

void Vec::get_hp(double* heading, double* pitch) const {
    double h = 0.0;
    double p = 0.0;
    if (Length() != 0.0) {
        const Vec u = Normalize();
        constexpr double pi = std::numbers::pi;
        if (u.x != 0.0) {
            h = std::atan(std::fmod(u.y / u.x, 2.0 * pi));
            if (u.x < 0.0) {
                // atan covers only the right half-plane, so the left half is reached by adding pi:
                // (-1, -1, 0) has ratio 1, which gives 45 and then 225 degrees.
                h += pi;
            }
        } else {
            h = u.y >= 0.0 ? pi / 2.0 : 3.0 * pi / 2.0;
        }
        p = std::asin(u.z);
    }
    if (heading) {
        *heading = h;
    }
    if (pitch) {
        *pitch = p;
    }
}

// ---- Vec4 -----------------------------------------------------------------------------------

Vec4 Vec4::operator*(const Transform4& m) const {
    return {Dot4(m.Column(0)), Dot4(m.Column(1)), Dot4(m.Column(2)), Dot4(m.Column(3))};
}

// ---- Transform3 -----------------------------------------------------------------------------

Transform3::Transform3(const Vec& axis, double angle) {
    // A zero axis stays zero here and leaves cos(angle) times the identity, which is no rotation.
    const Vec a = axis.Normalize();
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    const double t = 1.0 - c;
    const double x = a.x;
    const double y = a.y;
    const double z = a.z;
    // With axis z and 90 degrees, row 0 is (0, 1, 0), so (1, 0, 0) * M gives (0, 1, 0).
    row[0] = {c + t * x * x, t * x * y + s * z, t * x * z - s * y};
    row[1] = {t * x * y - s * z, c + t * y * y, t * y * z + s * x};
    row[2] = {t * x * z + s * y, t * y * z - s * x, c + t * z * z};
}

Transform3 Transform3::operator*(const Transform3& b) const {
    Transform3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.row[i][j] = row[i].Dot(b.Column(j));
        }
    }
    return r;
}

void Transform3::Normalize() {
    for (Vec& r : row) {
        r = r.Normalize();
    }
}

Transform3 Transform3::Transpose() const {
    return {Column(0), Column(1), Column(2)};
}

// ---- Transform4 -----------------------------------------------------------------------------

Transform4::Transform4(const Vec& t) {
    // The offset sits in the w column, so it acts through M·v on points with w = 1; directions
    // with w = 0 are not moved.
    row[0].w = t.x;
    row[1].w = t.y;
    row[2].w = t.z;
}

Transform4::Transform4(const Vec& axis, double angle) {
    const Transform3 r(axis, angle);
    for (int i = 0; i < 3; ++i) {
        row[i] = Vec4(r.row[i], 0.0);
    }
}

Transform4::Transform4(const Vec& a, const Vec& b, const Vec& c)
    : row{Vec4(a, 0.0), Vec4(b, 0.0), Vec4(c, 0.0), Vec4(0, 0, 0, 1)} {}

Transform4::Transform4(const Vec& axis, double angle, const Vec& centre) {
    const Vec q = axis.Normalize();
    // A point p with p - centre perpendicular to the axis, found along the
    // axis component k that is not zero.
    int k = 2;
    int f = 0;
    int g = 1;
    if (q.x != 0.0) {
        k = 0;
        f = 1;
        g = 2;
    } else if (q.y != 0.0) {
        k = 1;
        f = 0;
        g = 2;
    }
    // When the centre itself is that point (its f coordinate 0 and its g
    // coordinate 1), p is taken one unit further along g so that the frame
    // does not collapse; the rotation about the line is the same.
    const double pg = (centre[f] == 0.0 && centre[g] == 1.0) ? 2.0 : 1.0;
    Vec p;
    p[f] = 0.0;
    p[g] = pg;
    // Solves (p - centre)·q = 0 for p[k], hence the division by the non-zero q[k]. Axis (0, 0, 1)
    // and centre (2, 3, 0) give p = (0, 1, 0).
    p[k] = centre[k] + (q[f] * centre[f] + q[g] * (centre[g] - pg)) / q[k];
    // The frame n, m, q (right-handed, third axis the rotation axis).
    const Vec m = (p - centre).Normalize();
    const Vec n = m.Cross(q);
    Transform4 toLocal(n, m, q);
    // The rows are orthonormal, so the transpose is the inverse rotation. It is taken before the w
    // columns are set, since a transposed translation would land in row 3.
    Transform4 toWorld = toLocal.Transpose();
    toLocal.SetColumn(3, Vec4(-n.Dot(centre), -m.Dot(centre), -q.Dot(centre), 1.0));
    toWorld.SetColumn(3, Vec4(centre, 1.0));
    const Transform4 spin(Vec(0, 0, 1), angle);
    *this = toWorld * spin * toLocal;
}

Transform4 Transform4::operator*(const Transform4& b) const {
    Transform4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.row[i][j] = row[i].Dot4(b.Column(j));
        }
    }
    return r;
}

void Transform4::Normalize() {
    for (int i = 0; i < 3; ++i) {
        row[i] = Vec4(row[i].XYZ().Normalize(), row[i].w);
    }
}

Transform4 Transform4::Transpose() const {
    return {Column(0), Column(1), Column(2), Column(3)};
}
