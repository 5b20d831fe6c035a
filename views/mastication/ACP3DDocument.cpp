#include "views/mastication/ACP3DDocument.h"

#include "model3d/ModelObject.h"
#include "views/mastication/FiniteValues.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <cmath>
#include <vector>

namespace {

// Every vertex and the path polygon are white; the scene colours the path.
const Vec kWhite(1.0, 1.0, 1.0);

using chewvalues::Finite;

// A model point of the pattern: lateral, the negated vertical and the
// negated anteroposterior position in millimetres.
Vec ModelPoint(double lateral, double vertical, double antPost) {
    return Vec(Finite(lateral), -Finite(vertical), -Finite(antPost));
}

} // namespace

TACP_3D_Document::TACP_3D_Document(OWL::TDocument* parent)
    : TModelDocument(parent), Analysis(dynamic_cast<TMasticationDocument*>(parent)) {
    BuildPath();
}

TACP_3D_Document::~TACP_3D_Document() = default;

void TACP_3D_Document::BuildPath() {
    // A pattern that a reject elsewhere has deleted, or none computed yet,
    // leaves the model empty: the scene then shows its frame alone.
    if (!Analysis || !Analysis->HasACP()) {
        return;
    }
    const TCycleStats& vertical = *Analysis->ACPVertical();
    const TCycleStats& antPost = *Analysis->ACPAntPost();
    const TCycleStats& lateral = *Analysis->ACPLateral();
    const TNumericArray* tcpLateral = Analysis->TCPLateral();
    const TNumericArray* tcpVertical = Analysis->TCPVertical();
    const TNumericArray* tcpAntPost = Analysis->TCPAntPost();
    const int points = vertical.NumberOfPoints();
    if (points < 1 || antPost.NumberOfPoints() < points || lateral.NumberOfPoints() < points) {
        return;
    }
    auto meanOf = [](const TNumericArray* series) { return series ? Finite(series->Mean()) : 0.0; };
    const Vec tcp = ModelPoint(meanOf(tcpLateral), meanOf(tcpVertical), meanOf(tcpAntPost));

    auto* vertices = new VertexList(points + 2);
    auto place = [&](int i, const Vec& at) { (*vertices)[i] = Vertex(at, kWhite, 1.0, 0.0, 1.0); };
    place(0, tcp);
    for (int i = 0; i < points; ++i) {
        place(i + 1, ModelPoint(lateral.Mean(i), vertical.Mean(i), antPost.Mean(i)));
    }
    place(points + 1, tcp);

    MinCorner = Vec(Finite(lateral.Minimum()), meanOf(tcpVertical), Finite(antPost.Minimum()));
    MaxCorner =
        Vec(Finite(lateral.Maximum()), Finite(vertical.Maximum()), Finite(antPost.Maximum()));

    // The polygon copies the corner pointers.
    std::vector<Vertex*> corners(static_cast<std::size_t>(points + 2));
    for (int i = 0; i < points + 2; ++i) {
        corners[static_cast<std::size_t>(i)] = &(*vertices)[i];
    }
    Vec face = kWhite;
    Vec edge = kWhite;
    auto* polygons = new PolygonList;
    polygons->reserve(1);
    polygons->push_back(
        std::make_shared<TPolygon>(points + 2, corners.data(), face, edge, 1.0, 0.0, 0.0, true, 3));
    AddObject(new TModelObject(vertices, polygons, Vec(1.0, 0.0, 0.0), kWhite));
}
