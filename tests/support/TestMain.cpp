// Entry point of every unit-test program: runs headless, and tells the tests
// where to leave pictures and documents for a person to look at and where
// the source tree is. Values already set in the environment win.
#include <cstdlib>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ibase.h>

namespace {

// A test program that used the embedded database engine shuts it down
// before it exits, as the program itself does: otherwise the engine's
// threads still run while the process ends, and the sanitizers' leak check
// at exit stops the world under them. The engine is looked up rather than
// linked, so programs without it stay without it.
void ShutDownDatabaseEngine() {
    using Shutdown = decltype(&fb_shutdown);
    if (auto shutdown = reinterpret_cast<Shutdown>(dlsym(RTLD_DEFAULT, "fb_shutdown"))) {
        shutdown(10000, fb_shutrsn_app_stopped);
    }
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("CALYRA_TEST_OUTPUT", CALYRA_TEST_OUTPUT_DIR, 0);
    setenv("CALYRA_SOURCE_DIR", CALYRA_SOURCE_ROOT, 0);
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ShutDownDatabaseEngine();
    return result;
}
