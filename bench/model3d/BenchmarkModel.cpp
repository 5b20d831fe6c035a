/*
 * Builds a sphere as a grid of vertices, pole to pole and once round, then joins neighbouring grid
 * points into triangles. The writer builds a fresh model, saves it as text and frees it.
 */
#include "bench/model3d/BenchmarkModel.h"

#include "model3d/ModelText.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>

namespace cly3dbench {

TModelObject* MakeBenchmarkModel() {
    // The last column repeats the first at azimuth 2π, so slice + 1 needs no wrap-around at the
    // seam.
    constexpr int columns = kSlices + 1;
    auto* vertices = new VertexList((kBands + 1) * columns);
    auto* polygons = new PolygonList;
    polygons->reserve(kPolygons);
    const Vec surface(0.8, 0.3, 10.0);
    auto* model = new TModelObject(vertices, polygons, surface, Vec(0.8, 0.7, 0.6));
    for (int band = 0; band <= kBands; ++band) {
        const double polar = std::numbers::pi * band / kBands;
        for (int slice = 0; slice <= kSlices; ++slice) {
            const double azimuth = 2.0 * std::numbers::pi * slice / kSlices;
            const Vec p(kRadius * std::sin(polar) * std::cos(azimuth), kRadius * std::cos(polar),
                        kRadius * std::sin(polar) * std::sin(azimuth));
            // Height scaled to 0..1: y = 10 gives 1 (orange), y = -10 gives 0 (blue).
            const double h = 0.5 + p.y / (2.0 * kRadius);
            vertices->Vertices[band * columns + slice] = Vertex(p, Vec(h, 0.4, 1.0 - h), 1, 1, 1);
        }
    }
    Vec edge(1, 1, 1);
    for (int band = 0; band < kBands; ++band) {
        for (int slice = 0; slice < kSlices; ++slice) {
            Vertex* a = &vertices->Vertices[band * columns + slice];
            Vertex* b = &vertices->Vertices[band * columns + slice + 1];
            Vertex* c = &vertices->Vertices[(band + 1) * columns + slice + 1];
            Vertex* d = &vertices->Vertices[(band + 1) * columns + slice];
            // Both triangles share the diagonal a-c and wind the same way. At the poles one of
            // each pair collapses to a line but still counts towards kPolygons.
            Vertex* first[] = {a, c, b};
            Vertex* second[] = {a, d, c};
            Vec colour = a->Colour;
            polygons->push_back(std::make_shared<TPolygon>(3, first, colour, edge, surface.x,
                                                           surface.y, surface.z, true, 1));
            polygons->push_back(std::make_shared<TPolygon>(3, second, colour, edge, surface.x,
                                                           surface.y, surface.z, true, 1));
        }
    }
    return model;
}

bool WriteBenchmarkModel(const std::string& path) {
    std::unique_ptr<TModelObject> model(MakeBenchmarkModel());
    std::ofstream out(path, std::ios::binary);
    cly3d::WriteModelText(out, {model.get()});
    // Closing flushes the buffer, so a late write error, like a failed open, shows in good().
    out.close();
    return out.good();
}

} // namespace cly3dbench
