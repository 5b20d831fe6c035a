/*
 * Supplies the shell tests with an isolated environment, program arguments and a shared resource
 * module, and stands in for the timers and event loop that would otherwise move the application
 * on. A ProgramEnvironment has to exist before the CALYRAApp that is to use it and must outlive
 * it, since the redirected registry and folders last only as long as that object.
 */
#include "tests/app/shell/ShellTestSupport.h"

#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramResources.h"
#include "app/shell/ReferenceImages.h"
#include "app/shell/ProgramStrings.h"
#include "tests/docview/core/TestRecordings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>

namespace shelltest {

// The other members are built from folder_, so it must stay declared first in the class.
ProgramEnvironment::ProgramEnvironment(const std::string& name)
    : folder_(docviewtest::ScratchFolder("shell-" + name)), registry_(folder_),
      data_("XDG_DATA_HOME", calytest::MakePrivateFolder(folder_ / "data").string()),
      runtime_("XDG_RUNTIME_DIR", calytest::MakePrivateFolder(folder_ / "runtime").string()) {}

calyra::TProgramArguments Arguments(const std::vector<std::string>& args, int cmdShow) {
    calyra::TProgramArguments arguments;
    arguments.Argv.push_back("Calyra");
    arguments.Argv.insert(arguments.Argv.end(), args.begin(), args.end());
    arguments.CmdShow = cmdShow;
    return arguments;
}

std::filesystem::path OutputFolder() {
    const char* root = std::getenv("CALYRA_TEST_OUTPUT");
    std::filesystem::path folder = std::filesystem::path(root ? root : ".") / "shell";
    std::filesystem::create_directories(folder);
    return folder;
}

OWL::TModule& ProgramModule() {
    static OWL::TModule module("CALYRA-TEST", [](win::ResourceModule& resources) {
        calyra::AddProgramStrings(resources);
        calyra::AddProgramResources(resources);
    });
    return module;
}

void FinishComparableViews(CALYRAApp& app) {
    QElapsedTimer waited;
    waited.start();
    // Ends at once when there is no loader. Reaching the 60 s limit is not reported, so callers
    // check the views themselves.
    while (app.ComparableViewsLoader && !app.ComparableViewsLoader->Finished() && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    docviewtest::ProcessEvents(); // the posted tile command
}

void CloseSplash(CALYRAApp& app) {
    MSG timer{};
    timer.message = WM_TIMER;
    timer.wParam = app.SplashTimer;
    app.ProcessAppMsg(timer);
}

int CommandState(CALYRAApp& app, UINT id) {
    OWL::TCommandEnabler enabler(id);
    // An unrouted command gives -1, which keeps "nobody handles it" apart from "handled but
    // disabled".
    if (!app.RouteCommandEnable(enabler)) {
        return -1;
    }
    return enabler.GetEnabled() ? 1 : 0;
}

} // namespace shelltest
