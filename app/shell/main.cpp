// The program's entry: prepares the user-interface library once, then runs
// one application object after another (the restart loop).
//
// The Windows program also created its long-lived forms here, hid the form
// library's own window from the task bar, set the floating-point control
// word and started COM; none of these has a counterpart on this platform.

#include "app/shell/CALYRAApp.h"
#include "app/shell/RestartLoop.h"

#include "platform/owl/Frame.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// A request to end the session (SIGTERM, SIGINT, SIGHUP) arrives through
// this pipe and closes the main window the normal way, so the settings
// are written as at any close.
int EndRequestPipe[2] = {-1, -1};

void OnEndRequest(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(EndRequestPipe[1], &byte, 1);
}

void CloseMainWindow() {
    char byte = 0;
    [[maybe_unused]] const ssize_t got = read(EndRequestPipe[0], &byte, 1);
    OWL::TApplication* app = OWL::TApplication::Current();
    OWL::TFrameWindow* frame = app ? app->GetMainWindow() : nullptr;
    if (frame && frame->IsWindow()) {
        frame->SendMessage(WM_CLOSE);
    } else {
        QCoreApplication::exit(0);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName("Calyra");

    std::unique_ptr<QSocketNotifier> endRequests;
    if (pipe(EndRequestPipe) == 0) {
        endRequests = std::make_unique<QSocketNotifier>(EndRequestPipe[0], QSocketNotifier::Read);
        QObject::connect(endRequests.get(), &QSocketNotifier::activated, &CloseMainWindow);
        std::signal(SIGTERM, OnEndRequest);
        std::signal(SIGINT, OnEndRequest);
        std::signal(SIGHUP, OnEndRequest);
    }

    calyra::TProgramArguments arguments;
    arguments.Argv.assign(argv, argv + argc);
    arguments.CmdShow = SW_SHOWNORMAL;

    return calyra::RunRestartLoop([&arguments] {
        auto app = std::make_unique<CALYRAApp>(arguments);
        return app->Run();
    });
}
