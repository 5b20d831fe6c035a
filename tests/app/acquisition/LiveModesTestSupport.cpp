/*
 * Builds an application with a patient and a factory for simulated boards, and lets tests look at
 * its menus and control the board's time. The board comes into being when the application calls
 * the factory, so Board() depends on that having happened. Menu questions go from the main frame's
 * menu handle through a recursive search. Time moves either by a timer while events run or by a
 * direct jump to a phase.
 */
#include "tests/app/acquisition/LiveModesTestSupport.h"

#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "tests/docview/core/TestRecordings.h"

#include <QCoreApplication>

#include <cstdlib>

namespace acqtest {

int ReadingBoard::ReadChannel(int channel, int gain) {
    ++Reads;
    const auto found = Readings.find(channel);
    return found != Readings.end() ? found->second : SimulatedBoard::ReadChannel(channel, gain);
}

LiveModeApp::LiveModeApp(const std::string& name, const SimulatedBoard::Setup& setup)
    : Environment_(name) {
    docviewtest::EnsureQtApp();
    App_ = std::make_unique<CALYRAApp>(shelltest::Arguments());
    App_->InitInstance();
    // The setup is captured by value because the factory outlives this constructor's arguments.
    App_->CreateAcquisitionInterface = [setup](const std::array<float, 360>& table) {
        return std::make_unique<ReadingBoard>(&table, setup);
    };
    App_->CurrentPatient.FirstName = "Ada";
    App_->CurrentPatient.LastName = "Lovelace";
    App_->CurrentPatient.Sex = "F";
    App_->OnPatientSelected(true);
}

LiveModeApp::~LiveModeApp() {
    // The timer stops while the application still exists. Process then runs what is left in the
    // event queue before the recorder and the environment are destroyed.
    App_->StopRealTimeTimer();
    App_.reset();
    Process();
}

std::string LiveModeApp::Caption() const {
    return App_->GetMainWindow()->GetCaption();
}

namespace {

// The state of command `id` in `menu` or its popups; -1 when it is not there.
int CommandState(HMENU menu, UINT id) {
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        // An entry that opens a popup is searched, not compared with the id itself.
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            if (const int state = CommandState(sub, id); state >= 0) {
                return state;
            }
        } else if (::GetMenuItemID(menu, i) == id) {
            return static_cast<int>(OWL::TMenu(menu).GetMenuState(id, MF_BYCOMMAND));
        }
    }
    return -1;
}

HMENU FrameMenu(CALYRAApp& app) {
    auto* frame = dynamic_cast<OWL::TFrameWindow*>(app.GetMainWindow());
    return frame && frame->GetMenuDescr() ? frame->GetMenuDescr()->GetHandle() : nullptr;
}

} // namespace

bool LiveModeApp::MenuHas(UINT id) const {
    return CommandState(FrameMenu(*App_), id) >= 0;
}

bool LiveModeApp::MenuGrayed(UINT id) const {
    const int state = CommandState(FrameMenu(*App_), id);
    // The sign is tested first because -1 cast to UINT has every bit set and would read as grayed.
    return state >= 0 && (static_cast<UINT>(state) & MF_GRAYED) != 0;
}

void LiveModeApp::Process() {
    docviewtest::ProcessEvents();
}

BoardClockDriver::BoardClockDriver(SimulatedBoard& board, int stepMilliseconds) {
    Timer_.setInterval(stepMilliseconds);
    // The board is held by reference, so it must outlive this driver.
    QObject::connect(&Timer_, &QTimer::timeout, [&board, stepMilliseconds] {
        board.AdvanceMilliseconds(static_cast<std::uint64_t>(stepMilliseconds));
    });
    Timer_.start();
}

BoardClockDriver::~BoardClockDriver() {
    Timer_.stop();
}

void AdvanceToPhase(SimulatedBoard& board, int periodMilliseconds, int offsetMilliseconds) {
    const std::uint64_t period = static_cast<std::uint64_t>(periodMilliseconds) * 1000;
    const std::uint64_t offset = static_cast<std::uint64_t>(offsetMilliseconds) * 1000;
    const std::uint64_t now = board.DirectReadMicroseconds();
    const std::uint64_t within = now % period;
    // For a period of 4000 ms and an offset of 2500 ms, a clock at 1000 ms moves 1500 ms and one
    // at 3000 ms moves 4000 - 3000 + 2500 = 3500 ms. Exactly on the offset it does not move.
    board.AdvanceMicroseconds(within <= offset ? offset - within : period - within + offset);
}

std::filesystem::path OutputFolder() {
    const char* root = std::getenv("CALYRA_TEST_OUTPUT");
    std::filesystem::path folder =
        std::filesystem::path(root && *root ? root : ".") / "acquisition";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace acqtest
