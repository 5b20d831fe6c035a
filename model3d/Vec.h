#pragma once

// Vectors of the 3D library in double precision: Vec (x, y, z) and Vec4
// (x, y, z and the homogeneous weight w). Every 3D document, renderer and
// scene computes with them; the matrices are in Transform.h.

#include "shared/Export.h"

#include <cmath>

class Transform3;
class Transform4;

class CLY_EXPORT Vec {
public:
    // The smallest normal single-precision value: a squared length below it
    // counts as zero when normalising.
    static constexpr double kTinySquaredLength = 1.1754944e-38;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vec() = default;
    constexpr Vec(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    constexpr double X() const { return x; }
    constexpr double Y() const { return y; }
    constexpr double Z() const { return z; }
    double& X() { return x; }
    double& Y() { return y; }
    double& Z() { return z; }

    // 0, 1, 2 give x, y, z; any other index gives x.
    double& operator[](int i) { return i == 1 ? y : i == 2 ? z : x; }
    double operator[](int i) const { return i == 1 ? y : i == 2 ? z : x; }

    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator-() const { return {-x, -y, -z}; }
    Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec operator/(double s) const { return *this * (1.0 / s); }
    // Componentwise product (x·x', y·y', z·z').
    Vec operator*(const Vec& o) const { return {x * o.x, y * o.y, z * o.z}; }
    Vec& operator+=(const Vec& o) { return *this = *this + o; }
    Vec& operator-=(const Vec& o) { return *this = *this - o; }
    Vec& operator*=(double s) { return *this = *this * s; }
    Vec& operator/=(double s) { return *this = *this / s; }

    double Dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec Cross(const Vec& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    // The unit vector: (0, 0, 0) when the squared length is below
    // kTinySquaredLength, the vector itself when it is exactly 1.
    Vec Normalize() const {
        const double q = x * x + y * y + z * z;
        if (q < kTinySquaredLength) {
            return {};
        }
        if (q == 1.0) {
            return *this;
        }
        return *this * (1.0 / std::sqrt(q));
    }
    // Equal when every component differs by less than 1e-30.
    bool operator==(const Vec& o) const {
        return std::fabs(x - o.x) < 1e-30 && std::fabs(y - o.y) < 1e-30 &&
               std::fabs(z - o.z) < 1e-30;
    }
    bool operator!=(const Vec& o) const { return !(*this == o); }

    // Row-vector product v·M.
    Vec operator*(const Transform3& m) const;

    // Heading (in the x-y plane, from the x axis) and pitch (towards z) of
    // the direction, in radians; both 0 for the zero vector.
    void get_hp(double* heading, double* pitch) const;
};

inline Vec operator*(double s, const Vec& v) { return v * s; }

class CLY_EXPORT Vec4 : public Vec {
public:
    double w = 0.0;

    constexpr Vec4() = default;
    constexpr Vec4(double x_, double y_, double z_, double w_) : Vec(x_, y_, z_), w(w_) {}
    constexpr Vec4(const Vec& v, double w_) : Vec(v), w(w_) {}

    constexpr double W() const { return w; }
    double& W() { return w; }

    // 0 to 3 give x, y, z, w; any other index gives x.
    double& operator[](int i) { return i == 3 ? w : Vec::operator[](i); }
    double operator[](int i) const { return i == 3 ? w : Vec::operator[](i); }

    // The x, y, z part.
    const Vec& XYZ() const { return *this; }

    Vec4 operator+(const Vec4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Vec4 operator-(const Vec4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    Vec4 operator-() const { return {-x, -y, -z, -w}; }
    Vec4 operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
    Vec4 operator/(double s) const { return *this * (1.0 / s); }
    // The four-component dot product.
    double Dot4(const Vec4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }

    // Row-vector product v·M.
    Vec4 operator*(const Transform4& m) const;
};
