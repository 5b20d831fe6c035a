#pragma once

// The skull, teeth and mandible models of the skull animation and of the
// orthographic jaw view, built from parametric shapes and written in the
// plain-text model format. The build runs this code once (the generator
// tool) and embeds the texts in the library as its model resources; the
// tests run it again to check the shapes and that the embedded bytes are
// what it makes.
//
// Millimetres, x lateral, y up, z forward. One frame serves every model:
// the condyles' lateral poles lie near (+-48, -5, 4), the lower incisal
// edge near (0, -41, 70), the magnet in front of the lower incisors.

#include <array>
#include <string>
#include <vector>

namespace skullmodels {

struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// One object: a colour for the whole object and triangles over its
// vertices, counter-clockwise seen from outside.
struct Mesh {
    std::string name;
    Point colour;
    Point edgeColour;
    Point surface; // diffuse, specular, specular exponent
    std::vector<Point> vertices;
    std::vector<std::array<int, 3>> triangles; // 0-based

    int Add(const Point& p);
    void Triangle(int a, int b, int c);
    // Adds another mesh's vertices and triangles.
    void Append(const Mesh& other);
};

enum class Detail { Simple, Detailed };

// Skull 0, upper teeth 1, lower teeth 2, mandible 3, magnet 4.
std::vector<Mesh> SkullObjects(Detail detail);
// Lower teeth 0, mandible 1: the detailed ones.
std::vector<Mesh> JawObjects();

// The text of a model in the plain-text model format: coordinates rounded
// to hundredths of a millimetre.
std::string ModelText(const std::vector<Mesh>& objects);

// The resource numbers of the models and their texts.
constexpr int kSimpleSkullResource = 18;
constexpr int kDetailedSkullResource = 19;
constexpr int kJawResource = 20;
// The text of resource 18, 19 or 20; empty for any other number.
std::string ResourceText(int id);

} // namespace skullmodels
