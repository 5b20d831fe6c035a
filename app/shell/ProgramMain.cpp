#include "app/shell/ProgramMain.h"

#include "app/shell/CALYRAApp.h"
#include "app/shell/CommandLineParse.h"
#include "app/shell/EndSession.h"
#include "app/shell/ProgramStrings.h"
#include "app/shell/RestartLoop.h"
#include "platform/ibpp/Environment.h"
#include "platform/win/TempFile.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace calyra {

namespace {

// How long the engine's shutdown may take before the program leaves anyway.
constexpr unsigned int kEngineShutdownMs = 5000;

// Calls `onRunning` once the application's own message loop runs.
void CallWhenRunning(CALYRAApp& app, const std::function<void(CALYRAApp&)>& onRunning) {
    QTimer::singleShot(10, [&app, onRunning] {
        if (app.IsMessageLoopRunning()) {
            onRunning(app);
        } else {
            CallWhenRunning(app, onRunning);
        }
    });
}

} // namespace

int ProgramMain(int argc, char** argv, const std::function<void(CALYRAApp&)>& onRunning) {
    InstallEndSessionSignals();
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName("Calyra");
    WatchEndSessionSignals();

    TProgramArguments arguments;
    arguments.Argv.assign(argv, argv + argc);
    std::error_code noFolder;
    AnchorRelativePath(arguments.Argv, std::filesystem::current_path(noFolder).string());
    arguments.CmdShow = SW_SHOWNORMAL;

    // The program's string table outlives every run: a run that ends with
    // a class-library exception is explained from it.
    const OWL::TModule strings("Calyra", [](win::ResourceModule& resources) { AddProgramStrings(resources); });
    const int exitCode = RunRestartLoop(
        [&arguments, &onRunning] {
            auto app = std::make_unique<CALYRAApp>(arguments);
            if (onRunning) {
                CallWhenRunning(*app, onRunning);
            }
            return app->Run();
        },
        &strings);

    // No engine thread may run while the process unloads the engine.
    const bool engineDown = RunBounded([] { IBPP::ShutdownEngine(kEngineShutdownMs); },
                                       std::chrono::milliseconds(kEngineShutdownMs + 1000));
    if (!engineDown) {
        std::fputs("Calyra: the database engine did not shut down in time; leaving without it.\n", stderr);
        std::fflush(stderr);
        // _Exit runs no exit handlers: the private temporary folder of the
        // process's own goes here.
        win::RemoveOwnTempFolder();
        std::_Exit(exitCode);
    }
    return exitCode;
}

} // namespace calyra
