#pragma once

// Matrices of the 3D library: Transform3 (3×3, rows of Vec) and Transform4
// (4×4, rows of Vec4), both the identity by default.
//
// Two product conventions coexist:
//   v * M   (Vec * Transform3, Vec4 * Transform4): component j is the dot
//           product of v with column j of M (row vector);
//   M * v   (Transform3 * Vec, Transform4 * Vec4): component i is the dot
//           product of row i of M with v (column vector), as the renderers
//           and scenes apply their transforms.
//
// The rotation matrices turn v by +angle about the axis with v * M
// (counter-clockwise seen from the axis tip), and by -angle with M * v.

#include "model3d/Vec.h"
#include "shared/Export.h"

class CLY_EXPORT Transform3 {
public:
    Vec row[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Transform3() = default;
    // Rows a, b, c.
    Transform3(const Vec& a, const Vec& b, const Vec& c) : row{a, b, c} {}
    // The rotation by `angle` radians about `axis` (normalised first).
    Transform3(const Vec& axis, double angle);

    Vec& operator[](int i) { return row[Index(i)]; }
    const Vec& operator[](int i) const { return row[Index(i)]; }
    Vec Row(int i) const { return row[Index(i)]; }
    Vec Column(int j) const { return {row[0][j], row[1][j], row[2][j]}; }

    // The product A·B.
    Transform3 operator*(const Transform3& b) const;
    // The column-vector product M·v.
    Vec operator*(const Vec& v) const {
        return {row[0].Dot(v), row[1].Dot(v), row[2].Dot(v)};
    }
    // Normalises each row in place.
    void Normalize();
    // The transposed matrix; this one is unchanged.
    Transform3 Transpose() const;

private:
    static int Index(int i) { return i >= 0 && i < 3 ? i : 0; }
};

class CLY_EXPORT Transform4 {
public:
    Vec4 row[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    Transform4() = default;
    // The translation by t: M·(p, 1) = (p + t, 1).
    explicit Transform4(const Vec& t);
    // The rotation of Transform3(axis, angle) in the upper left.
    Transform4(const Vec& axis, double angle);
    // The rotation by `angle` about the line through `centre` along `axis`
    // (a non-zero axis); applied as M·v it turns points by -angle, the same
    // sense as the plain rotation.
    Transform4(const Vec& axis, double angle, const Vec& centre);
    // Rows (a, 0), (b, 0), (c, 0), (0, 0, 0, 1).
    Transform4(const Vec& a, const Vec& b, const Vec& c);
    // Four rows as given.
    Transform4(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& d) : row{a, b, c, d} {}

    Vec4& operator[](int i) { return row[Index(i)]; }
    const Vec4& operator[](int i) const { return row[Index(i)]; }
    Vec4 Row(int i) const { return row[Index(i)]; }
    Vec4 Column(int j) const { return {row[0][j], row[1][j], row[2][j], row[3][j]}; }
    void SetColumn(int j, const Vec4& c) {
        for (int i = 0; i < 4; ++i) {
            row[i][j] = c[i];
        }
    }

    // The product A·B.
    Transform4 operator*(const Transform4& b) const;
    // The column-vector product M·v.
    Vec4 operator*(const Vec4& v) const {
        return {row[0].Dot4(v), row[1].Dot4(v), row[2].Dot4(v), row[3].Dot4(v)};
    }
    // Normalises the x, y, z part of rows 0 to 2 in place, keeping each
    // row's w; row 3 is unchanged.
    void Normalize();
    // The transposed matrix; this one is unchanged.
    Transform4 Transpose() const;

private:
    static int Index(int i) { return i >= 0 && i < 4 ? i : 0; }
};
