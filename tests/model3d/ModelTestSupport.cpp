/*
 * Builds one cube in two forms, as model text and as a TModelObject, and provides a drawing
 * surface whose pixels can be read back. Both cubes come from the same corner and face tables, so
 * their vertex order and facing agree. The tables number corners from 1: the text writes the
 * numbers as they are, the object subtracts 1. Canvas keeps its bitmap selected in a memory DC,
 * and SavePng copies it pixel by pixel into a file under OutputFolder.
 */
#include "tests/model3d/ModelTestSupport.h"
#include "tests/support/QtApp.h"

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>

namespace model3dtest {
namespace {

const Vec kCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Corner numbers (from 1) of the faces, counter-clockwise seen from outside.
const int kFaces[6][4] = {{1, 5, 8, 4}, {2, 3, 7, 6}, {1, 2, 6, 5},
                          {4, 8, 7, 3}, {1, 4, 3, 2}, {5, 6, 7, 8}};
// In the order of kFaces; MakeCube uses one index for both.
const Vec kFaceColours[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};

} // namespace

std::string CubeText(const char* rgb, const char* edge) {
    std::string text = "1\n// cube\n";
    text += std::string(rgb) + "\n" + edge + "\n0.9 0.5 8\n8\n";
    for (const Vec& c : kCorners) {
        // The casts give "-1" where a double would print as "-1.000000".
        text += std::to_string(static_cast<int>(c.x)) + " " + std::to_string(static_cast<int>(c.y)) +
                " " + std::to_string(static_cast<int>(c.z)) + "\n";
    }
    // The count covers indices, not faces: 6 faces of 4 corners.
    text += "24\n";
    for (const auto& face : kFaces) {
        // The minus sign on the last index closes the polygon, so the first face reads "1 5 8 -4".
        text += std::to_string(face[0]) + " " + std::to_string(face[1]) + " " +
                std::to_string(face[2]) + " " + std::to_string(-face[3]) + "\n";
    }
    return text;
}

TModelObject* MakeCube(bool faceColours, double size) {
    const Vec colour(0.8, 0.6, 0.4);
    Vec edge(1, 1, 1);
    // A vertex stores one colour, so corners shared by three faces cannot show three. With face
    // colours each face gets 4 vertices of its own.
    auto* vertices = new VertexList(faceColours ? 24 : 8);
    auto* polygons = new PolygonList;
    auto* cube = new TModelObject(vertices, polygons, Vec(0.9, 0.5, 8), colour);
    for (int f = 0; f < 6; ++f) {
        Vec face = faceColours ? kFaceColours[f] : colour;
        Vertex* corners[4];
        for (int k = 0; k < 4; ++k) {
            const int corner = kFaces[f][k] - 1;
            // For face 2 and corner 1 the index is 4·2 + 1 = 9 with face colours, else corner 1 of
            // the shared eight.
            const int index = faceColours ? 4 * f + k : corner;
            vertices->Vertices[index] = Vertex(kCorners[corner] * size, face, 1.0, 1.0, 1.0);
            // Points into the list's array, which must therefore have its full size before this
            // loop.
            corners[k] = &vertices->Vertices[index];
        }
        polygons->push_back(std::make_shared<TPolygon>(4, corners, face, edge, 0.9, 0.5, 8.0, true, 1));
    }
    return cube;
}

void EnsureQtApp() {
    calytest::EnsureQApplication("model3d_tests");
}

std::string OutputFolder() {
    const char* env = std::getenv("CALYRA_TEST_OUTPUT");
    std::filesystem::path folder = env ? env : std::filesystem::temp_directory_path();
    folder /= "3d";
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

Canvas::Canvas(int width, int height, OWL::TColor fill)
    : width_(width), height_(height),
      bitmap_(std::make_unique<OWL::TBitmap>(screen_, width, height)),
      dc_(std::make_unique<OWL::TMemoryDC>(screen_)) {
    dc_->SelectObject(*bitmap_);
    dc_->FillRect(OWL::TRect(0, 0, width, height), OWL::TBrush(fill));
}

// Deselects the bitmap while both it and the DC still exist; the members are destroyed only after
// this body.
Canvas::~Canvas() { dc_->RestoreObjects(); }

std::uint32_t Canvas::Pixel(int x, int y) const {
    const OWL::TColor c = dc_->GetPixel(x, y);
    return Rgb(c.Red(), c.Green(), c.Blue());
}

std::string Canvas::SavePng(const std::string& name) const {
    QImage image(width_, height_, QImage::Format_RGB32);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Pixel leaves the top byte zero, so it is filled here with full alpha.
            image.setPixel(x, y, 0xFF000000u | Pixel(x, y));
        }
    }
    const std::string path = OutputFolder() + name;
    image.save(QString::fromStdString(path), "PNG");
    return path;
}

} // namespace model3dtest
