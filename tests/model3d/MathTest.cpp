// Vector and matrix maths against values worked out by hand.
#include "model3d/Transform.h"
#include "model3d/Vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// An absolute tolerance. The expected values in this file stay below 40, where neighbouring
// doubles lie about 7e-15 apart, so 1e-12 leaves room for several rounding steps.
constexpr double kEps = 1e-12;

void ExpectNear(const Vec& actual, const Vec& expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

void ExpectNear(const Vec4& actual, const Vec4& expected) {
    ExpectNear(actual.XYZ(), expected.XYZ());
    // The weight gets its own check, because a point (w = 1) and a direction (w = 0) may agree in
    // x, y and z.
    EXPECT_NEAR(actual.w, expected.w, kEps);
}

TEST(VecTest, ArithmeticProductsAndLength) {
    const Vec a(1, 2, 3);
    const Vec b(4, -5, 6);
    ExpectNear(a + b, {5, -3, 9});
    ExpectNear(a - b, {-3, 7, -3});
    ExpectNear(-a, {-1, -2, -3});
    ExpectNear(a * 2.0, {2, 4, 6});
    ExpectNear(a / 4.0, {0.25, 0.5, 0.75});
    // The product of two vectors works component by component: (1·4, 2·(−5), 3·6).
    ExpectNear(a * b, {4, -10, 18});
    EXPECT_DOUBLE_EQ(a.Dot(b), 4 - 10 + 18);
    // (2·6 − 3·(−5), 3·4 − 1·6, 1·(−5) − 2·4)
    ExpectNear(a.Cross(b), {27, 6, -13});
    EXPECT_DOUBLE_EQ(Vec(3, 4, 12).Length(), 13.0);
    // The compound operators change c in place: (1, 2, 3) becomes (5, −3, 9), then (4, −4, 8),
    // then (8, −8, 16).
    Vec c = a;
    c += b;
    c -= Vec(1, 1, 1);
    c *= 2.0;
    ExpectNear(c, {8, -8, 16});
}

TEST(VecTest, IndexAccessFallsBackToX) {
    Vec v(7, 8, 9);
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(v[1], 8);
    EXPECT_EQ(v[2], 9);
    // An index outside 0 to 2, on either side, gives the x component instead of failing.
    EXPECT_EQ(v[3], 7);
    EXPECT_EQ(v[-1], 7);
    Vec4 h(1, 2, 3, 4);
    EXPECT_EQ(h[3], 4);
    // Index 3 is the weight in a Vec4, so 4 is the first index past the end that falls back to x.
    EXPECT_EQ(h[4], 1);
    EXPECT_EQ(h.W(), 4);
}

TEST(VecTest, Normalize) {
    struct Case {
        Vec in;
        Vec out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-20, 0, 0}, {0, 0, 0}}, // squared length below the float minimum
        {{0, 0, 1}, {0, 0, 1}},
        {{3, 0, 4}, {0.6, 0, 0.8}},
        {{0, -2, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        // The case is const, so the unit vector is the return value. Normalize on the matrices
        // below works in place instead. (3, 0, 4) has length 5 and gives (3/5, 0, 4/5), while a
        // vector too short to divide by gives zero.
        ExpectNear(c.in.Normalize(), c.out);
    }
}

TEST(VecTest, EqualityToleratesTinyDifferences) {
    // The limit lies between 1e-31 and 1e-29 per component. Near 1 doubles step by about 2e-16, so
    // there the operator is in effect an exact comparison.
    EXPECT_TRUE(Vec(0, 0, 0) == Vec(1e-31, -1e-31, 1e-31));
    EXPECT_FALSE(Vec(0, 0, 0) == Vec(0, 0, 1e-29));
}

TEST(VecTest, HeadingAndPitch) {
    struct Case {
        Vec v;
        double heading;
        double pitch;
    };
    // The heading runs from +x towards +y and is reported from 0 upwards, so (0, −1, 0) gives 3π/2
    // and not −π/2. A vertical vector has no heading of its own and gets π/2, but the zero vector
    // gets 0. In the last case the horizontal length √2 equals z, hence a pitch of π/4.
    const Case cases[] = {
        {{0, 0, 0}, 0, 0},
        {{1, 0, 0}, 0, 0},
        {{0, -1, 0}, 3 * kPi / 2, 0},
        {{0, 0, 2}, kPi / 2, kPi / 2},
        {{-1, -1, 0}, kPi / 4 + kPi, 0},
        {{1, 1, std::sqrt(2.0)}, kPi / 4, kPi / 4},
    };
    for (const Case& c : cases) {
        // Neither −1 is an expected result, so an output that get_hp leaves unwritten fails the
        // check.
        double h = -1;
        double p = -1;
        c.v.get_hp(&h, &p);
        EXPECT_NEAR(h, c.heading, kEps) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_NEAR(p, c.pitch, kEps);
    }
}

TEST(Transform3Test, RotationAboutZ) {
    const Transform3 m(Vec(0, 0, 1), kPi / 2);
    ExpectNear(m[0], {0, 1, 0});
    ExpectNear(m[1], {-1, 0, 0});
    ExpectNear(m[2], {0, 0, 1});
    // The side of the product decides the sense of the turn. v·M picks row 0 and turns x to +y;
    // M·v picks column 0, which is (0, −1, 0), and turns the other way.
    ExpectNear(Vec(1, 0, 0) * m, {0, 1, 0});
    ExpectNear(m * Vec(1, 0, 0), {0, -1, 0});
}

TEST(Transform3Test, RotationNormalisesTheAxis) {
    // A third of a turn about (1, 1, 1) cycles the axes: x → y with v·M.
    const Transform3 m(Vec(5, 5, 5), 2 * kPi / 3);
    // The axis (5, 5, 5) has length of about 8.66. Put into the rotation formula unscaled, it
    // would give entries far outside −1 to 1.
    ExpectNear(Vec(1, 0, 0) * m, {0, 1, 0});
    ExpectNear(Vec(0, 1, 0) * m, {0, 0, 1});
}

TEST(Transform3Test, ProductTransposeAndNormalize) {
    const Transform3 a(Vec(1, 2, 3), Vec(4, 5, 6), Vec(7, 8, 10));
    const Transform3 b(Vec(1, 0, 2), Vec(0, 1, 0), Vec(3, 0, 1));
    const Transform3 ab = a * b;
    // Row 0 of the product is 1·(1, 0, 2) + 2·(0, 1, 0) + 3·(3, 0, 1) = (10, 2, 5).
    ExpectNear(ab[0], {1 + 9, 2, 2 + 3});
    ExpectNear(ab[1], {4 + 18, 5, 8 + 6});
    ExpectNear(ab[2], {7 + 30, 8, 14 + 10});
    const Transform3 t = a.Transpose();
    ExpectNear(t[0], {1, 4, 7});
    ExpectNear(t[2], {3, 6, 10});
    ExpectNear(a[0], {1, 2, 3}); // unchanged
    Transform3 n(Vec(3, 0, 4), Vec(0, 2, 0), Vec(0, 0, 0));
    // Each row is scaled by itself and in place. The zero row must stay zero rather than turn into
    // NaN through a division by its length.
    n.Normalize();
    ExpectNear(n[0], {0.6, 0, 0.8});
    ExpectNear(n[1], {0, 1, 0});
    ExpectNear(n[2], {0, 0, 0});
}

TEST(Transform4Test, TranslationAndRows) {
    const Transform4 t(Vec(1, 2, 3));
    ExpectNear(t * Vec4(10, 20, 30, 1), {11, 22, 33, 1});
    ExpectNear(t * Vec4(10, 20, 30, 0), {10, 20, 30, 0}); // directions do not move
    // The offset sits in the last column, so a translation acts through M·v and is multiplied by
    // the weight of v.
    ExpectNear(t.Column(3), {1, 2, 3, 1});
    const Transform4 r(Vec(1, 2, 3), Vec(4, 5, 6), Vec(7, 8, 9));
    // Three rows fill the upper left 3×3 part; the rest comes from the identity.
    ExpectNear(r[1], {4, 5, 6, 0});
    ExpectNear(r[3], {0, 0, 0, 1});
    // Row-vector product: (1, 1, 1, 1)·M sums the rows.
    ExpectNear(Vec4(1, 1, 1, 1) * r, {12, 15, 18, 1});
    ExpectNear(r.Transpose()[0], {1, 4, 7, 0});
}

TEST(Transform4Test, ProductAppliesRightFactorFirst) {
    const Transform4 move(Vec(1, 0, 0));
    const Transform4 turn(Vec(0, 0, 1), kPi / 2); // M·v turns by −90°
    // With M·v the right factor acts first: the turn takes (1, 0, 0) to (0, −1, 0), then the move
    // adds 1 to x. In the other order the point moves to (2, 0, 0) and turns to (0, −2, 0).
    ExpectNear((move * turn) * Vec4(1, 0, 0, 1), {1, -1, 0, 1});
    ExpectNear((turn * move) * Vec4(1, 0, 0, 1), {0, -2, 0, 1});
}

TEST(Transform4Test, NormalizeKeepsWeights) {
    Transform4 m(Vec4(3, 0, 4, 7), Vec4(0, 0, 2, -1), Vec4(1, 0, 0, 2), Vec4(5, 5, 5, 5));
    m.Normalize();
    // The length comes from x, y and z alone: (3, 0, 4) is divided by 5 and the 7 stays.
    ExpectNear(m[0], {0.6, 0, 0.8, 7});
    ExpectNear(m[1], {0, 0, 1, -1});
    // The last row is left as it was, although its first three entries are not of unit length.
    ExpectNear(m[3], {5, 5, 5, 5});
}

TEST(Transform4Test, RotationAboutALine) {
    const Transform4 m(Vec(0, 0, 1), kPi / 2, Vec(1, 0, 0));
    // This point lies on the axis line through (1, 0, 0), so the rotation must leave it in place.
    ExpectNear(m * Vec4(1, 0, 0, 1), {1, 0, 0, 1});
    // (2, 0, 0) is one unit from the centre; M·v turns it by −90° about z.
    const Vec4 moved = m * Vec4(2, 0, 0, 1);
    ExpectNear(moved, {1, -1, 0, 1});
    EXPECT_NEAR((moved.XYZ() - Vec(1, 0, 0)).Length(), 1.0, kEps);
    // The same sense as the plain rotation about the origin.
    ExpectNear(Transform4(Vec(0, 0, 1), kPi / 2) * Vec4(1, 0, 0, 1), {0, -1, 0, 1});
}

TEST(Transform4Test, RotationAboutALineMatchesShiftRotateShiftBack) {
    // For any axis and centre the result is T(c)·R·T(−c).
    struct Case {
        Vec axis;
        Vec centre;
    };
    const Case cases[] = {
        {{0, 0, 1}, {3, -2, 5}},
        {{1, 0, 0}, {0.5, 4, -1}},
        {{0, 2, 0}, {-3, 1, 2}},
        {{1, -2, 0.5}, {7, 8, 9}},
        // The centre that makes the frame's helper point coincide with it.
        {{0, 0, 1}, {0, 1, 4}},
        {{1, 0, 0}, {3, 0, 1}},
    };
    // The weight of 1 lets the translations act on the probe, and its three different coordinates
    // make swapped axes show up.
    const Vec4 probe(2.5, -1.25, 0.75, 1);
    for (const Case& c : cases) {
        const double angle = 0.7;
        const Transform4 line(c.axis, angle, c.centre);
        const Transform4 expected =
            Transform4(c.centre) * Transform4(c.axis, angle) * Transform4(-c.centre);
        ExpectNear(line * probe, expected * probe);
    }
}

} // namespace
