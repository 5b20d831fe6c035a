#include "tests/app/shell/ShellTestSupport.h"

#include "tests/docview/core/TestRecordings.h"

#include <cstdlib>
#include <sys/stat.h>

namespace shelltest {

namespace {

std::filesystem::path PrivateFolder(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    chmod(path.c_str(), 0700);
    return path;
}

} // namespace

EnvironmentScope::EnvironmentScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        previous_ = old;
        hadPrevious_ = true;
    }
    setenv(name, value.c_str(), 1);
}

EnvironmentScope::~EnvironmentScope() {
    if (hadPrevious_) {
        setenv(name_.c_str(), previous_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

ProgramEnvironment::ProgramEnvironment(const std::string& name)
    : folder_(docviewtest::ScratchFolder("shell-" + name)),
      userRegistry_("CALYRA_USER_REGISTRY_DIR", PrivateFolder(folder_ / "user").string()),
      machineRegistry_("CALYRA_MACHINE_REGISTRY_DIR", PrivateFolder(folder_ / "machine").string()),
      data_("XDG_DATA_HOME", PrivateFolder(folder_ / "data").string()),
      runtime_("XDG_RUNTIME_DIR", PrivateFolder(folder_ / "runtime").string()) {}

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

} // namespace shelltest
