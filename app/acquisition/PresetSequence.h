#pragma once

// The preset sequence of a running recording mode: F9 steps to the preset
// after the current one in the offered order, F8 to the one before it.
// The current preset is a copy, so it is found by its order (1 for the
// first offered preset).

#include <cstddef>

namespace calyra {

// Where a step from the preset of order `order` lands among `offered`
// presets: the index of the preset to arm, kLeaveMode when the step runs
// past either end of the sequence (the mode is left), or kStay when the
// order names no offered preset (nothing happens).
constexpr int kLeaveMode = -1;
constexpr int kStay = -2;
int PresetStepTarget(int order, std::size_t offered, bool next);

} // namespace calyra
