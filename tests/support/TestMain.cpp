// Entry point of every unit-test program: runs headless, and tells the tests
// where to leave pictures and documents for a person to look at and where
// the source tree is. Values already set in the environment win.
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("CALYRA_TEST_OUTPUT", CALYRA_TEST_OUTPUT_DIR, 0);
    setenv("CALYRA_SOURCE_DIR", CALYRA_SOURCE_ROOT, 0);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
