// Polygons, vertex lists and the queries of a model object.
#include "model3d/ModelObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

void ExpectVec(const Vec& actual, const Vec& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// An object over the given positions, without polygons.
std::unique_ptr<TModelObject> ObjectOf(std::initializer_list<Vec> positions) {
    auto* list = new VertexList(static_cast<int>(positions.size()));
    int i = 0;
    for (const Vec& p : positions) {
        list->Vertices[i++] = Vertex(p, Vec(1, 1, 1), 1, 1, 1);
    }
    return std::make_unique<TModelObject>(list, new PolygonList, Vec(1, 0, 0), Vec(1, 1, 1));
}

TEST(VertexTest, Defaults) {
    const Vertex v;
    ExpectVec(v.Position, {0, 0, 0});
    ExpectVec(v.Colour, {0, 0, 0});
    EXPECT_EQ(v.Screen.x, 0);
    EXPECT_EQ(v.Reflectance[0], 1.0);
    EXPECT_EQ(v.Reflectance[2], 1.0);
    const Vertex w(Vec(1, 2, 3), Vec(0.5, 0.25, 1), 1.0, 0.0, 0.5);
    EXPECT_EQ(w.Position.w, 1.0);
    ExpectVec(w.Colour, {0.5, 0.25, 1});
    EXPECT_EQ(w.Reflectance[1], 0.0);
    VertexList none(-3);
    EXPECT_EQ(none.Count, 0);
}

TEST(PolygonTest, NormalPlaneCentreAndVertexNormals) {
    VertexList list(3);
    list[0] = Vertex(Vec(1, 0, 2), Vec(), 1, 1, 1);
    list[1] = Vertex(Vec(3, 0, 2), Vec(), 1, 1, 1);
    list[2] = Vertex(Vec(1, 4, 2), Vec(), 1, 1, 1);
    Vertex* corners[] = {&list[0], &list[1], &list[2]};
    Vec face(1, 0, 0);
    Vec edge(0, 0, 1);
    TPolygon p(3, corners, face, edge, 0.7, 0.3, 5, false, 2);
    // (p1 − p0) × (p2 − p0) = (2, 0, 0) × (0, 4, 0) = (0, 0, 8) → (0, 0, 1).
    ExpectVec(p.Normal, {0, 0, 1});
    EXPECT_DOUBLE_EQ(p.PlaneConstant, -2.0);
    ExpectVec(p.Centre, {5.0 / 3, 4.0 / 3, 2});
    for (int i = 0; i < 3; ++i) {
        ExpectVec(list[i].Normal, {0, 0, 1});
        EXPECT_EQ(p.GetVertex(i), &list[i]); // pointers, not copies
    }
    EXPECT_EQ(p.Diffuse, 0.7);
    EXPECT_EQ(p.Exponent, 5);
    EXPECT_FALSE(p.Closed);
    EXPECT_EQ(p.EdgeWidth, 2);
    ExpectVec(p.EdgeColour, {0, 0, 1});
    // Moving a vertex and recomputing follows it.
    list[2].Position = Vec4(1, -4, 2, 1);
    p.ComputeNormal();
    ExpectVec(p.Normal, {0, 0, -1});
}

TEST(PolygonTest, DegeneratePolygonsKeepAZeroNormal) {
    VertexList list(3);
    list[0] = Vertex(Vec(0, 0, 0), Vec(), 1, 1, 1);
    list[1] = Vertex(Vec(1, 1, 1), Vec(), 1, 1, 1);
    list[2] = Vertex(Vec(2, 2, 2), Vec(), 1, 1, 1); // collinear
    list[0].Normal = list[1].Normal = Vec(9, 9, 9);
    Vertex* corners[] = {&list[0], &list[1], &list[2]};
    Vec colour;
    TPolygon line(2, corners, colour, colour, 1, 0, 0, true, 1);
    ExpectVec(line.Normal, {0, 0, 0});
    ExpectVec(line.Centre, {0.5, 0.5, 0.5});
    ExpectVec(list[0].Normal, {0, 0, 0}); // the zero normal is still copied
    TPolygon collinear(3, corners, colour, colour, 1, 0, 0, true, 1);
    ExpectVec(collinear.Normal, {0, 0, 0});
    TPolygon empty(0, nullptr, colour, colour, 1, 0, 0, true, 1);
    ExpectVec(empty.Centre, {0, 0, 0});
}

TEST(ModelObjectTest, Extent) {
    Vec lo;
    Vec hi;
    ObjectOf({{2, -3, 4}})->CalculateExtent(lo, hi);
    ExpectVec(lo, {2, -3, 4});
    ExpectVec(hi, {2, -3, 4});
    ObjectOf({{2, -3, 4}, {-1, 5, 0}, {7, 0, -2}})->CalculateExtent(lo, hi);
    ExpectVec(lo, {-1, -3, -2});
    ExpectVec(hi, {7, 5, 4});
    ObjectOf({})->CalculateExtent(lo, hi);
    ExpectVec(lo, {0, 0, 0});
}

TEST(ModelObjectTest, FindVertex) {
    const auto object = ObjectOf({{5, 0, 0}, {1, 1, 1}, {3, 2, 1}, {3, 4, 1}, {-2, 0, 0}});
    struct Case {
        Vec low;
        Vec high;
        int axis;
        bool smallest;
        Vec expected;
    };
    const Case cases[] = {
        // A box with nothing inside gives the first vertex.
        {{10, 10, 10}, {11, 11, 11}, 0, false, {5, 0, 0}},
        // The first vertex lies outside, but those inside must still beat it on x.
        {{0, 0, 0}, {4, 5, 2}, 0, false, {5, 0, 0}},
        {{0, 0, 0}, {4, 5, 2}, 0, true, {1, 1, 1}},
        {{0, 0, 0}, {4, 5, 2}, 1, false, {3, 4, 1}},
        // Bounds are included.
        {{-2, 0, 0}, {0, 0, 0}, 0, true, {-2, 0, 0}},
        // Ties keep the earlier vertex: (3, 2, 1) and (3, 4, 1) tie on x.
        {{2, 0, 0}, {4, 5, 2}, 0, true, {3, 2, 1}},
        // Axis 7 means x.
        {{-5, -5, -5}, {5, 5, 5}, 7, true, {-2, 0, 0}},
    };
    for (const Case& c : cases) {
        ExpectVec(object->FindVertex(c.low, c.high, c.axis, c.smallest).Position, c.expected);
    }
    // Axis 3 compares the weights: all 1, so the first vertex stays.
    ExpectVec(object->FindVertex({-9, -9, -9}, {9, 9, 9}, 3, false).Position, {5, 0, 0});
    ExpectVec(ObjectOf({})->FindVertex({}, {}, 0, false).Position, {0, 0, 0});
}

} // namespace
