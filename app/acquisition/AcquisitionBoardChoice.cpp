// Which acquisition board record mode looks for.

#include "app/shell/CALYRAApp.h"
#include "platform/hw/AcquisitionBoard.h"

void CALYRAApp::ChooseAcquisitionBoard() {
    const hw::BoardChoice choice = hw::ChooseBoard(AcquisitionBoard);
    if (choice == hw::BoardChoice::None) {
        return;
    }
    // The lambda holds its own copy of the choice, since it may run after this method returns;
    // with None the earlier factory stays.
    CreateAcquisitionInterface = [choice](const std::array<float, 360>& metronomeTable) {
        return hw::CreateAcquisitionBoard(choice, metronomeTable);
    };
}
