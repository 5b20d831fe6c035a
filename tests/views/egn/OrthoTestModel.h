#pragma once

// A small stand-in for the library's teeth-and-mandible model, made of
// boxes in the plain-text model format: lower teeth along the front of the
// jaw (object 0) and a mandible (object 1) whose condyles lie inside the
// boxes where the document looks for them. Installing it as the library's
// model resource keeps whatever was there, to be put back afterwards.

#include "platform/win/Resources.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/OrthoModelDocument.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orthotest {

struct Box {
    double cx, cy, cz; // centre
    double hx, hy, hz; // half sizes
};

// One object of boxes: colour, edge colour, surface, vertices, indices.
inline std::string ObjectText(const std::vector<Box>& boxes) {
    std::ostringstream out;
    out << "0.9 0.9 0.8\n1 1 1\n0.8 0.1 4\n" << boxes.size() * 8 << "\n";
    for (const Box& b : boxes) {
        for (int i = 0; i < 8; ++i) {
            const double x = b.cx + ((i == 1 || i == 2 || i == 5 || i == 6) ? b.hx : -b.hx);
            const double y = b.cy + ((i == 2 || i == 3 || i == 6 || i == 7) ? b.hy : -b.hy);
            const double z = b.cz + (i >= 4 ? b.hz : -b.hz);
            out << x << ' ' << y << ' ' << z << "\n";
        }
    }
    // Faces wound counter-clockwise seen from outside.
    static const int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3},
                                     {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
    out << boxes.size() * 24 << "\n";
    for (std::size_t n = 0; n < boxes.size(); ++n) {
        const int base = static_cast<int>(n) * 8 + 1;
        for (const auto& face : kFaces) {
            out << base + face[0] << ' ' << base + face[1] << ' ' << base + face[2] << ' '
                << -(base + face[3]) << "\n";
        }
    }
    return out.str();
}

// Teeth: eight boxes on an arch round the incisors at (0, -45, 72).
inline std::vector<Box> Teeth() {
    std::vector<Box> teeth;
    for (int i = 0; i < 8; ++i) {
        const double x = -24.5 + i * 7.0;
        const double z = 72.0 - 0.04 * x * x;
        teeth.push_back({x, -45.0, z, 3.0, 4.0, 3.0});
    }
    return teeth;
}

// Mandible: a body under the teeth, two rami and condyle heads whose
// outermost points are at x = +46.5 and x = -46.5 (y -7, z 5).
inline std::vector<Box> Mandible() {
    std::vector<Box> bone;
    bone.push_back({0.0, -58.0, 66.0, 14.0, 8.0, 6.0});
    for (int side : {-1, 1}) {
        bone.push_back({side * 24.0, -58.0, 45.0, 6.0, 8.0, 20.0});
        bone.push_back({side * 40.0, -40.0, 12.0, 5.0, 22.0, 10.0});
        bone.push_back({side * 44.0, -7.0, 5.0, 2.5, 4.0, 4.0});
    }
    return bone;
}

// The condyle points the document should find: the outer vertex of each
// condyle head, relative to the tracking point, 5 mm further out.
inline Vec ExpectedCondylePosX() {
    return Vec(46.5 + 5.0, -11.0 + 50.0, 1.0 - 70.0);
}

inline std::string ModelText(bool withMandible = true) {
    std::string text = withMandible ? "2\n" : "1\n";
    text += ObjectText(Teeth());
    if (withMandible) {
        text += ObjectText(Mandible());
    }
    return text;
}

// Installs `text` as the library's model resource while it lives.
class ModelResource {
public:
    explicit ModelResource(const std::string& text) {
        win::ResourceModule& resources = clyegnvw::Module().GetResources();
        if (const std::vector<BYTE>* old =
                resources.FindData(10, TEGNOrthoModelDocument::kModelResource)) {
            Previous = *old;
        }
        resources.AddData(10, TEGNOrthoModelDocument::kModelResource, text.data(), text.size());
    }
    ~ModelResource() {
        if (Previous) {
            clyegnvw::Module().GetResources().AddData(10, TEGNOrthoModelDocument::kModelResource,
                                                      *Previous);
        }
    }
    ModelResource(const ModelResource&) = delete;
    ModelResource& operator=(const ModelResource&) = delete;

private:
    std::optional<std::vector<BYTE>> Previous;
};

} // namespace orthotest
