// libFuzzer target: arbitrary bytes as plain-text 3D model. Whatever is
// read must be safe to query, and what is written from it must read back
// to the same text.

#include "model3d/ModelText.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Objects = std::vector<std::unique_ptr<TModelObject>>;

Objects Read(const std::string& text) {
    Objects objects;
    std::istringstream in(text);
    cly3d::ReadModelText(in, [&](TModelObject* o) { objects.emplace_back(o); });
    return objects;
}

std::string Write(const Objects& objects) {
    std::vector<const TModelObject*> list;
    for (const auto& o : objects) {
        list.push_back(o.get());
    }
    std::ostringstream out;
    cly3d::WriteModelText(out, list);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Objects objects = Read(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& o : objects) {
        Vec lo;
        Vec hi;
        o->CalculateExtent(lo, hi);
        (void)o->FindVertex(lo, hi, 1, true);
        for (const PolygonPtr& p : *o->Polygons) {
            for (int k = 0; k < p->NumVertices; ++k) {
                const Vertex* v = p->Vertices[k];
                if (v < o->Vertices->Vertices || v >= o->Vertices->Vertices + o->Vertices->Count) {
                    __builtin_trap(); // a polygon corner outside its object's vertices
                }
            }
        }
    }
    const std::string first = Write(objects);
    const Objects again = Read(first);
    if (again.size() != objects.size() || Write(again) != first) {
        __builtin_trap(); // the written text does not read back the same
    }
    return 0;
}
