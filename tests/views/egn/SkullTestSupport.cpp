/*
 * Turns lists of boxes into model text and swaps that text into the module's resources for as long
 * as a scope object lives. BoxModelText makes the text and Install stores its bytes under type 10.
 * A ModelScope first keeps copies of the bytes it displaces, then puts them back in its destructor
 * through the same Install. Nested scopes share that one resource table, so they have to end in
 * the reverse order of their creation.
 */
#include "tests/views/egn/SkullTestSupport.h"

#include "platform/win/Resources.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/SkullDocument.h"

#include <sstream>

namespace skulltest {
namespace {

constexpr Vec kBone{0.85, 0.8, 0.65};
constexpr Vec kEnamel{1.0, 1.0, 0.95};
constexpr Vec kMandibleBone{0.9, 0.6, 0.3};
constexpr Vec kMetal{0.3, 0.3, 0.35};

win::ResourceModule& Resources() {
    return clyegnvw::Module().GetResources();
}

// Copies the bytes, because the pointer leads to module data that Install is about to replace. No
// data gives nullopt, which Install later turns back into a removal.
std::optional<std::vector<BYTE>> Current(int id) {
    const std::vector<BYTE>* data = Resources().FindData(10, static_cast<UINT>(id));
    return data ? std::optional<std::vector<BYTE>>(*data) : std::nullopt;
}

// A template because model texts arrive as strings and saved resources as byte vectors. An empty
// string is still added, with size 0; only nullopt removes.
template <class Bytes>
void Install(int id, const std::optional<Bytes>& bytes) {
    if (bytes) {
        Resources().AddData(10, static_cast<UINT>(id), bytes->data(), bytes->size());
    } else {
        Resources().RemoveData(10, static_cast<UINT>(id));
    }
}

} // namespace

std::string BoxModelText(const std::vector<Box>& boxes) {
    std::ostringstream out;
    out << boxes.size() << "\n";
    // Corner k has x from bit 0, y from bit 1 and z from bit 2.
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const Box& box : boxes) {
        out << box.colour.x << " " << box.colour.y << " " << box.colour.z << "\n";
        out << box.colour.x << " " << box.colour.y << " " << box.colour.z << "\n";
        out << "0.8 0.2 10\n8\n";
        for (int k = 0; k < 8; ++k) {
            out << ((k & 1) ? box.high.x : box.low.x) << " " << ((k & 2) ? box.high.y : box.low.y)
                << " " << ((k & 4) ? box.high.z : box.low.z) << "\n";
        }
        // 6 faces of 2 triangles with 3 corner numbers each make 36.
        out << 36 << "\n";
        // The triangles share the diagonal from the face's first corner: {0, 4, 6, 2} becomes "1 5
        // -7 1 7 -3".
        for (const auto& face : faces) {
            // Two triangles per face; numbers from 1, the last negative.
            out << face[0] + 1 << " " << face[1] + 1 << " " << -(face[2] + 1) << " ";
            out << face[0] + 1 << " " << face[2] + 1 << " " << -(face[3] + 1) << "\n";
        }
    }
    return out.str();
}

std::vector<Box> DetailedFixture() {
    return {
        {{-60, 0, -60}, {60, 100, 60}, kBone},       // skull
        {{-25, -8, 50}, {25, 0, 72}, kEnamel},       // upper teeth
        {{-25, -16, 50}, {25, -8, 72}, kEnamel},     // lower teeth
        {{-50, -60, 0}, {50, 10, 70}, kMandibleBone}, // mandible
        {{-5, -45, 75}, {5, -35, 85}, kMetal},       // magnet
    };
}

std::vector<Box> SimpleFixture() {
    std::vector<Box> boxes = DetailedFixture();
    // The indexes rely on the order in DetailedFixture: 3 is the mandible, 4 the magnet. Half the
    // width falls from 50 to 40, and the magnet's centre from y -40 to -45.
    boxes[3].low.x = -40;
    boxes[3].high.x = 40;
    boxes[4].low.y -= 5;
    boxes[4].high.y -= 5;
    return boxes;
}

ModelScope::ModelScope(const std::optional<std::string>& simple,
                       const std::optional<std::string>& detailed)
    : previousSimple_(Current(T3D_Skull_Document::kSimpleModelResource)),
      previousDetailed_(Current(T3D_Skull_Document::kDetailedModelResource)) {
    Install(T3D_Skull_Document::kSimpleModelResource, simple);
    Install(T3D_Skull_Document::kDetailedModelResource, detailed);
}

ModelScope::ModelScope()
    : ModelScope(BoxModelText(SimpleFixture()), BoxModelText(DetailedFixture())) {}

ModelScope::~ModelScope() {
    Install(T3D_Skull_Document::kSimpleModelResource, previousSimple_);
    Install(T3D_Skull_Document::kDetailedModelResource, previousDetailed_);
}

} // namespace skulltest
