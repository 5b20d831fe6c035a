/*
 * Converts models between text and TModelObject. Reading goes object by object: ReadObject
 * collects positions and indices in plain vectors, SplitPolygons checks the indices, and only then
 * are the vertex list and polygons built and passed to the callback. Errors travel in the stream
 * state, so a caller has to test the stream after ReadModelText. WriteModelText produces the same
 * sequence of parts, without comment lines.
 */
#include "model3d/ModelText.h"

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <memory>
#include <ostream>

namespace cly3d {
namespace {

// A comment line is read into a buffer of this size: a longer line fails
// the stream.
constexpr int kCommentBufferSize = 80;

// Skips white space and at most one comment line, then white space again.
void CommentPoint(std::istream& in) {
    in >> std::ws;
    if (in.peek() == '/') {
        char line[kCommentBufferSize];
        in.getline(line, kCommentBufferSize);
        in >> std::ws;
    }
}

bool ReadColour(std::istream& in, Vec& colour) {
    CommentPoint(in);
    in >> colour.x >> colour.y >> colour.z;
    // More numbers must follow a colour, so hitting the end of the text here is a failure even
    // when all three values were read.
    return in.good();
}

// A count between 0 and `limit`; anything else fails the stream.
bool ReadCount(std::istream& in, int limit, int& count) {
    CommentPoint(in);
    in >> count;
    if (in.fail()) {
        return false;
    }
    if (count < 0 || count > limit) {
        // The number itself was read without error, so the stream has to be failed by hand for the
        // caller to notice.
        in.setstate(std::ios::failbit);
        return false;
    }
    return true;
}

// The polygons of an index list as 0-based vertex numbers, each at most
// kMaxPolygonVertices long. False when an index is 0, lies beyond the
// vertices, or the list does not end a polygon.
bool SplitPolygons(const std::vector<int>& indices, int vertexCount,
                   std::vector<std::vector<int>>& polygons) {
    std::vector<int> current;
    for (const int index : indices) {
        // Widened before the sign is changed, because negating the smallest int would overflow.
        // With four vertices, the list 1 2 -3 3 4 -1 becomes the polygons {0, 1, 2} and {2, 3, 0}.
        const long long number = index < 0 ? -static_cast<long long>(index) : index;
        if (number < 1 || number > vertexCount) {
            return false;
        }
        // Indices past the limit have already been range-checked and are only left out; a negative
        // one among them still ends the polygon below.
        if (current.size() < static_cast<std::size_t>(kMaxPolygonVertices)) {
            current.push_back(static_cast<int>(number - 1));
        }
        if (index < 0) {
            polygons.push_back(std::move(current));
            // A moved-from vector has no guaranteed content, so it is emptied explicitly before
            // the next polygon.
            current.clear();
        }
    }
    // Anything left over means that the last index was not negative.
    return current.empty();
}

// Reads one object; null (and the stream failed) when it is not complete.
std::unique_ptr<TModelObject> ReadObject(std::istream& in) {
    Vec colour;
    Vec edge;
    Vec surface;
    if (!ReadColour(in, colour) || !ReadColour(in, edge) || !ReadColour(in, surface)) {
        return nullptr;
    }
    int vertexCount = 0;
    if (!ReadCount(in, kMaxModelVertices, vertexCount)) {
        return nullptr;
    }
    // The positions are collected as they are read, so a count that the
    // text does not back costs no memory.
    std::vector<Vec> positions;
    CommentPoint(in);
    for (int i = 0; i < vertexCount && in; ++i) {
        Vec p;
        in >> p.x >> p.y >> p.z;
        if (in.fail()) {
            return nullptr;
        }
        positions.push_back(p);
    }
    int indexCount = 0;
    if (!ReadCount(in, kMaxModelIndices, indexCount)) {
        return nullptr;
    }
    std::vector<int> indices;
    CommentPoint(in);
    for (int i = 0; i < indexCount; ++i) {
        int index = 0;
        in >> index;
        if (in.fail()) {
            return nullptr;
        }
        indices.push_back(index);
    }
    std::vector<std::vector<int>> polygons;
    // Done before anything is built, so the vertex numbers used below are known to lie inside the
    // list.
    if (!SplitPolygons(indices, vertexCount, polygons)) {
        in.setstate(std::ios::failbit);
        return nullptr;
    }

    auto* vertices = new VertexList(vertexCount);
    auto* list = new PolygonList;
    // From here the object owns both lists and frees them if a later step throws; the raw pointers
    // only serve to fill them.
    auto object = std::make_unique<TModelObject>(vertices, list, surface, colour);
    for (int i = 0; i < vertexCount; ++i) {
        Vertex& v = vertices->Vertices[i];
        // Positions must be in place before the polygons are made, because the TPolygon
        // constructor computes its normal and centre from them.
        v.Position = Vec4(positions[static_cast<std::size_t>(i)], 1.0);
        v.Colour = colour;
    }
    list->reserve(1024);
    std::vector<Vertex*> corners;
    for (const auto& polygon : polygons) {
        corners.clear();
        for (const int number : polygon) {
            corners.push_back(&vertices->Vertices[number]);
        }
        // The surface triple is spread over diffuse, specular and exponent. TPolygon copies the
        // pointer array, which lets corners be reused for the next polygon.
        list->push_back(std::make_shared<TPolygon>(static_cast<int>(corners.size()), corners.data(),
                                                   colour, edge, surface.x, surface.y, surface.z,
                                                   true, 1));
    }
    return object;
}

void WriteNumber(std::ostream& out, double value) {
    char text[40];
    // Seventeen significant digits are enough to read back exactly the same double. The longest
    // result, such as -1.7976931348623157e+308, has 24 characters and fits the buffer.
    std::snprintf(text, sizeof text, "%.17g", value);
    out << text;
}

void WriteTriple(std::ostream& out, const Vec& v) {
    WriteNumber(out, v.x);
    out << ' ';
    WriteNumber(out, v.y);
    out << ' ';
    WriteNumber(out, v.z);
    out << '\n';
}

} // namespace

void ReadModelText(std::istream& in, const std::function<void(TModelObject*)>& add) {
    int objectCount = 0;
    CommentPoint(in);
    in >> objectCount;
    // If the count could not be read at all, it is 0 and the loop is skipped, while the stream
    // keeps its fail state.
    if (objectCount < 0) {
        in.setstate(std::ios::failbit);
    }
    for (int read = 0; read < objectCount && in.good(); ++read) {
        std::unique_ptr<TModelObject> object = ReadObject(in);
        if (!object) {
            // ReadObject can stop at the end of the text with only the end-of-file bit set; this
            // turns it into a failure too.
            in.setstate(std::ios::failbit);
            return;
        }
        // Objects handed over earlier stay with the receiver if a later one turns out malformed.
        add(object.release());
    }
}

void WriteModelText(std::ostream& out, const std::vector<const TModelObject*>& objects) {
    out << objects.size() << '\n';
    for (const TModelObject* object : objects) {
        const PolygonList* polygons = object->Polygons;
        const int vertexCount = object->Vertices ? object->Vertices->Count : 0;
        const Vertex* first = vertexCount > 0 ? object->Vertices->Vertices : nullptr;
        // The format has room for one edge colour per object, so the first polygon's stands for
        // all of them.
        const Vec edge =
            polygons && !polygons->empty() ? polygons->front()->EdgeColour : object->Colour;
        WriteTriple(out, object->Colour);
        WriteTriple(out, edge);
        WriteTriple(out, object->Surface);
        out << vertexCount << '\n';
        for (int i = 0; i < vertexCount; ++i) {
            WriteTriple(out, object->Vertices->Vertices[i].Position);
        }
        // The total precedes the indices in the text, which is why the polygons are walked twice.
        std::size_t indexCount = 0;
        if (polygons) {
            for (const PolygonPtr& p : *polygons) {
                indexCount += static_cast<std::size_t>(p->NumVertices);
            }
        }
        out << indexCount << '\n';
        if (polygons) {
            for (const PolygonPtr& p : *polygons) {
                for (int k = 0; k < p->NumVertices; ++k) {
                    // The distance from the first vertex gives the number, so each polygon must
                    // point into this object's own vertex list. A triangle over its first three
                    // vertices is written as "1 2 -3".
                    const long number = static_cast<long>(p->Vertices[k] - first) + 1;
                    out << (k + 1 == p->NumVertices ? -number : number)
                        << (k + 1 == p->NumVertices ? '\n' : ' ');
                }
            }
        }
    }
}

} // namespace cly3d
