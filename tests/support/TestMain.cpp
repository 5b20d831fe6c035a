// Entry point of every unit-test program: runs headless, and tells the tests
// where to leave pictures and documents for a person to look at and where
// the source tree is. Values already set in the environment win.
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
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

// The embedded engines of one test program, and the processes it starts,
// coordinate through a lock folder of their own rather than the machine's:
// tests end programs mid-work on purpose (and a test run may be stopped),
// and an engine killed while it holds the lock table's mutex would leave
// every later test on the machine waiting for it. No two test programs
// share a database file, so they need no common lock folder.
std::string UsePrivateLockFolder() {
    if (std::getenv("FIREBIRD_LOCK") != nullptr) {
        return {};
    }
    char folder[] = "/tmp/calyra-test-lock-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return {};
    }
    setenv("FIREBIRD_LOCK", folder, 1);
    return folder;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("CALYRA_TEST_OUTPUT", CALYRA_TEST_OUTPUT_DIR, 0);
    setenv("CALYRA_SOURCE_DIR", CALYRA_SOURCE_ROOT, 0);
    const std::string lockFolder = UsePrivateLockFolder();
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ShutDownDatabaseEngine();
    if (!lockFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(lockFolder, ignored);
    }
    return result;
}
