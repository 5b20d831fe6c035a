#pragma once

// The plain data of a 3D model: vertices, vertex lists, polygons and model
// objects. The text model reader, the documents that build models in code,
// the software renderers and the OpenGL scenes read and write the members
// directly, so they are public.

#include "model3d/Vec.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <memory>
#include <vector>

class CLY_EXPORT Vertex {
public:
    Vec4 Position;     // model coordinates; builders set the weight to 1
    Vec4 ViewPosition; // after the renderer's view transform; z is the depth
    POINT Screen{0, 0}; // window point written by the renderer
    Vec Colour;        // red, green, blue in 0..1
    Vec Normal;        // unit length when set
    // The software renderers take the first as the factor of ambient and
    // diffuse light.
    double Reflectance[3] = {1.0, 1.0, 1.0};

    Vertex() = default;
    // A vertex at `position` (weight 1) with a colour and reflectance values.
    Vertex(const Vec& position, const Vec& colour, double r0, double r1, double r2)
        : Position(position, 1.0), Colour(colour), Reflectance{r0, r1, r2} {}
};

// A fixed array of default vertices; their addresses stay put for the
// life of the list.
class CLY_EXPORT VertexList {
public:
    int Count = 0;
    Vertex* Vertices = nullptr;

    // `count` default vertices (none for a count below 1).
    explicit VertexList(int count);
    ~VertexList();
    VertexList(const VertexList&) = delete;
    VertexList& operator=(const VertexList&) = delete;

    Vertex& operator[](int i) { return Vertices[i]; }
    const Vertex& operator[](int i) const { return Vertices[i]; }
};

// A polygon over vertices of one vertex list. It owns the array of vertex
// pointers, not the vertices.
class CLY_EXPORT TPolygon {
public:
    int NumVertices = 0;
    Vertex** Vertices = nullptr;
    Vec Normal;
    double PlaneConstant = 0.0; // −(normal · first vertex)
    Vec Centre;                 // mean of the vertex positions
    double DepthKey = 0.0;      // squared eye distance of the centre (painter's sort)
    double Diffuse = 0.0;       // also the ambient factor
    double Specular = 0.0;
    double Exponent = 0.0;
    Vec FaceColour;
    Vec EdgeColour;
    bool Closed = true; // the outline runs back to the first vertex
    int EdgeWidth = 1;  // outline pen width in pixels

    TPolygon(int n, Vertex** vertices, Vec& faceColour, Vec& edgeColour, double diffuse,
             double specular, double exponent, bool closed, int width);
    ~TPolygon();
    TPolygon(const TPolygon&) = delete;
    TPolygon& operator=(const TPolygon&) = delete;

    int VertexCount() const { return NumVertices; }
    Vertex* GetVertex(int i) const { return Vertices[i]; }

    // Normal and plane constant from the first three vertices (kept with
    // fewer), the centre, and the normal copied to every vertex.
    void ComputeNormal();
};

using PolygonPtr = std::shared_ptr<TPolygon>;
using PolygonList = std::vector<PolygonPtr>;
using TPolygonList = PolygonList;

// One object of a model: its vertices and the polygons over them.
class CLY_EXPORT TModelObject {
public:
    Vec Surface; // diffuse coefficient, specular coefficient, specular exponent
    Vec Colour;
    VertexList* Vertices = nullptr; // owned
    PolygonList* Polygons = nullptr; // owned

    // Takes ownership of both lists.
    TModelObject(VertexList* vertices, PolygonList* polygons, const Vec& surface,
                 const Vec& colour);
    ~TModelObject();
    TModelObject(const TModelObject&) = delete;
    TModelObject& operator=(const TModelObject&) = delete;

    VertexList* GetVertexList() const { return Vertices; }
    PolygonList* GetPolygonList() const { return Polygons; }

    // Per-axis minimum and maximum of the vertex positions; both (0, 0, 0)
    // for an object without vertices.
    void CalculateExtent(Vec& minimum, Vec& maximum) const;
    // The vertex inside the box low..high (bounds included) with the
    // largest coordinate on `axis` (0 x, 1 y, 2 z, 3 w, others x), or the
    // smallest when `smallest`. The first vertex is the starting choice,
    // inside the box or not, and is what comes back when no other vertex
    // beats it; a default vertex for an object without vertices.
    Vertex FindVertex(Vec low, Vec high, int axis, bool smallest) const;
};
