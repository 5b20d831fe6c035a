/*
 * Turns a board name into a BoardChoice and the choice into a new board object; an unrecognised
 * name ends as no board.
 */
#include "platform/hw/AcquisitionBoard.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/hw/SimulatedBoard.h"

namespace hw {

namespace {

std::string Lowered(std::string text) {
    // std::tolower needs an unsigned char value; passing other negative values is undefined
    // behaviour.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

BoardChoice ChoiceNamed(const std::string& name) {
    return Lowered(name) == "simulated" ? BoardChoice::Simulated : BoardChoice::None;
}

} // namespace

BoardChoice ChooseBoard(const std::string& setting) {
    const char* environment = std::getenv(kBoardEnvironmentVariable);
    // An empty variable counts as unset. A non-empty one decides alone: an unknown name there
    // gives None even when `setting` says "Simulated".
    if (environment != nullptr && *environment != '\0') {
        return ChoiceNamed(environment);
    }
    return ChoiceNamed(setting);
}

std::unique_ptr<HardwareInterface>
CreateAcquisitionBoard(BoardChoice choice, const std::array<float, 360>& metronomeTable) {
    switch (choice) {
    case BoardChoice::Simulated: {
        // The program's board: every recording differs, as a patient's do.
        SimulatedBoard::Setup setup;
        setup.SeedFromClock = true;
        return std::make_unique<SimulatedBoard>(&metronomeTable, setup);
    }
    case BoardChoice::None:
        break;
    }
    return nullptr;
}

} // namespace hw
