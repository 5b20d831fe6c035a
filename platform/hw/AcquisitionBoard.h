#pragma once

// Which acquisition board the program uses, and making it.
//
// Only the simulated board exists today. It is chosen by the setting
// "AcquisitionBoard" = "Simulated" (section HARDWARE of the program's
// settings) or by the environment variable CALYRA_ACQUISITION_BOARD=simulated,
// which wins over the setting when it is set. Anything else means no board:
// record mode then runs as a demonstration and records nothing. A real
// board's driver joins here as another choice.

#include <array>
#include <memory>
#include <string>

#include "platform/hw/HardwareInterface.h"
#include "shared/Export.h"

namespace hw {

enum class BoardChoice {
    None,
    Simulated,
};

// The environment variable that overrides the setting.
inline constexpr const char* kBoardEnvironmentVariable = "CALYRA_ACQUISITION_BOARD";

// The board chosen by the environment or, without it, by `setting`
// (the value of "AcquisitionBoard"); names are compared without case.
CLY_EXPORT BoardChoice ChooseBoard(const std::string& setting);

// A new board of kind `choice` (null for BoardChoice::None), driving the
// jaw along `metronomeTable` (which must outlive the board) while a
// metronome runs.
CLY_EXPORT std::unique_ptr<HardwareInterface>
CreateAcquisitionBoard(BoardChoice choice, const std::array<float, 360>& metronomeTable);

} // namespace hw
