#pragma once

// What the skull tests share: small box models in the text model format
// with the skull models' object order (skull, upper teeth, lower teeth,
// mandible, magnet), installed as this library's model resources for the
// life of a scope (the resources the library had are put back after it).

#include "model3d/Vec.h"
#include "platform/win/WinTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace skulltest {

// One box object: corners and colour (0..1).
struct Box {
    Vec low;
    Vec high;
    Vec colour;
};

// The text of a model of closed boxes, every face two triangles wound
// counter-clockwise seen from outside.
std::string BoxModelText(const std::vector<Box>& boxes);

// The fixture skull in millimetres (x lateral, y up, z forward):
// a cranium above the teeth, the teeth rows, a mandible block below them
// and the magnet in front of the lower incisors. The simple fixture is the
// same with a mandible 10 mm narrower and the magnet 5 mm lower.
std::vector<Box> DetailedFixture();
std::vector<Box> SimpleFixture();

// The derived geometry the fixtures must give.
inline constexpr Vec kDetailedHingePivot{0.0, -20.0, 15.0}; // mandible top 10, back 0
inline constexpr Vec kDetailedHingeAxis{50.0, 0.0, 0.0};
inline constexpr Vec kDetailedMagnetCentre{0.0, -40.0, 80.0};
inline constexpr Vec kSimpleHingePivot{0.0, -20.0, 15.0};
inline constexpr Vec kSimpleHingeAxis{40.0, 0.0, 0.0};
inline constexpr Vec kSimpleMagnetCentre{0.0, -45.0, 80.0};
// The fixtures' largest extent (y from -60 to 100).
inline constexpr double kFixtureLargestExtent = 160.0;

// Installs model texts as RCDATA 18 (simple) and 19 (detailed) of the
// library's module while it lives; a null text removes the resource.
class ModelScope {
public:
    ModelScope(const std::optional<std::string>& simple, const std::optional<std::string>& detailed);
    // Both fixtures.
    ModelScope();
    ~ModelScope();
    ModelScope(const ModelScope&) = delete;
    ModelScope& operator=(const ModelScope&) = delete;

private:
    std::optional<std::vector<BYTE>> previousSimple_;
    std::optional<std::vector<BYTE>> previousDetailed_;
};

} // namespace skulltest
