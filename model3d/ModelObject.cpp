/*
 * Builds and measures the geometry that the renderers draw. A VertexList allocates its vertices
 * once, polygons hold pointers into that array, and a TModelObject owns both. The TPolygon
 * constructor computes normal and centre at once, so vertex positions must be set before a polygon
 * is made, and ComputeNormal called again after they move.
 */
#include "model3d/ModelObject.h"

// ---- VertexList -----------------------------------------------------------------------------

VertexList::VertexList(int count) {
    if (count > 0) {
        Vertices = new Vertex[static_cast<std::size_t>(count)];
        Count = count;
    }
}

VertexList::~VertexList() { delete[] Vertices; }

// ---- TPolygon -------------------------------------------------------------------------------

TPolygon::TPolygon(int n, Vertex** vertices, Vec& faceColour, Vec& edgeColour, double diffuse,
                   double specular, double exponent, bool closed, int width)
    : Diffuse(diffuse), Specular(specular), Exponent(exponent), FaceColour(faceColour),
      EdgeColour(edgeColour), Closed(closed), EdgeWidth(width) {
    if (n > 0 && vertices) {
        NumVertices = n;
        Vertices = new Vertex*[static_cast<std::size_t>(n)];
        for (int i = 0; i < n; ++i) {
            // Only the pointers are copied, so the caller may reuse its array, but the vertices
            // must outlive the polygon.
            Vertices[i] = vertices[i];
        }
    }
    ComputeNormal();
}

TPolygon::~TPolygon() { delete[] Vertices; }

void TPolygon::ComputeNormal() {
    if (NumVertices > 2) {
        const Vec& p0 = Vertices[0]->Position;
        const Vec& p1 = Vertices[1]->Position;
        const Vec& p2 = Vertices[2]->Position;
        const Vec a = p2 - p1;
        const Vec b = p0 - p1;
        // The corners (0,0,2), (1,0,2), (1,1,2) give a = (0,1,0), b = (-1,0,0) and the normal
        // (0,0,1), with a plane constant of -2. Listing them the other way round flips the normal.
        Normal = a.Cross(b).Normalize();
        PlaneConstant = -Normal.Dot(p0);
    }
    Centre = Vec();
    for (int i = 0; i < NumVertices; ++i) {
        Centre += Vertices[i]->Position.XYZ();
        // A vertex shared by several polygons ends up with the normal of the one computed last;
        // normals are not averaged.
        Vertices[i]->Normal = Normal;
    }
    if (NumVertices > 0) {
        Centre *= 1.0 / NumVertices;
    }
}

// ---- TModelObject ---------------------------------------------------------------------------

TModelObject::TModelObject(VertexList* vertices, PolygonList* polygons, const Vec& surface,
                           const Vec& colour)
    : Surface(surface), Colour(colour), Vertices(vertices), Polygons(polygons) {}

TModelObject::~TModelObject() {
    // The polygons point into the vertex list: release them first.
    delete Polygons;
    delete Vertices;
}

void TModelObject::CalculateExtent(Vec& minimum, Vec& maximum) const {
    if (!Vertices || Vertices->Count < 1) {
        minimum = maximum = Vec();
        return;
    }
    // Starting from a real vertex rather than from zero keeps the maximum right when all
    // coordinates are negative.
    minimum = maximum = Vertices->Vertices[0].Position.XYZ();
    for (int i = 1; i < Vertices->Count; ++i) {
        const Vec& p = Vertices->Vertices[i].Position;
        for (int axis = 0; axis < 3; ++axis) {
            if (p[axis] > maximum[axis]) {
                maximum[axis] = p[axis];
            }
            if (p[axis] < minimum[axis]) {
                minimum[axis] = p[axis];
            }
        }
    }
}

Vertex TModelObject::FindVertex(Vec low, Vec high, int axis, bool smallest) const {
    if (!Vertices || Vertices->Count < 1) {
        return Vertex();
    }
    if (axis < 0 || axis > 3) {
        axis = 0;
    }
    const Vertex* best = &Vertices->Vertices[0];
    for (int i = 1; i < Vertices->Count; ++i) {
        const Vertex& v = Vertices->Vertices[i];
        const Vec& p = v.Position;
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
            inside = inside && low[a] <= p[a] && p[a] <= high[a];
        }
        if (!inside) {
            continue;
        }
        // Read from the four-component Position, because axis may be 3, the weight.
        const double candidate = v.Position[axis];
        const double current = best->Position[axis];
        // The comparison is strict, so among equal candidates the earliest vertex stays.
        if (smallest ? candidate < current : candidate > current) {
            best = &v;
        }
    }
    return *best;
}
