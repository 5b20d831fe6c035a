// Modules loaded on first use: a module's path is found beside the layer
// that loads it; a missing module, or one without the entry asked for, is
// refused with an error that names the module, its path and the reason.

#include "platform/win/OnDemandModule.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const void* ThisLayer() {
    return reinterpret_cast<const void*>(&win::LoadModuleEntry);
}

TEST(OnDemandModuleTest, PathBesideIsInTheFolderOfTheLayer) {
    const std::filesystem::path path = win::PathBeside(ThisLayer(), "libclyplatform_win.so");
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_EQ(path.filename(), "libclyplatform_win.so");
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST(OnDemandModuleTest, RefusesAMissingModuleSayingWhichAndWhy) {
    const std::string path = win::PathBeside(ThisLayer(), "libno_such_module.so");
    const win::ModuleEntry module = win::LoadModuleEntry(path, "Entry", "The test module");
    EXPECT_EQ(module.Entry, nullptr);
    EXPECT_NE(module.Error.find("The test module (" + path + ") could not be loaded: "),
              std::string::npos)
        << module.Error;
    EXPECT_NE(module.Error.find("No such file"), std::string::npos) << module.Error;
}

TEST(OnDemandModuleTest, RefusesAModuleWithoutTheEntry) {
    const std::string path = win::PathBeside(ThisLayer(), "libclyplatform_win.so");
    const win::ModuleEntry module = win::LoadModuleEntry(path, "NoSuchEntry", "The test module");
    EXPECT_EQ(module.Entry, nullptr);
    EXPECT_EQ(module.Error, "The test module (" + path + ") has no entry NoSuchEntry");
}

} // namespace
