// The announcement of the program's end: each listener hears it exactly
// once, whether it listened before or only afterwards, and a listener that
// is gone hears nothing. The end is the process's own state, so the case
// runs in a process of its own.

#include "platform/owl/ProgramEnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

[[noreturn]] void AnnounceWithListeners() {
    int before = 0;
    int gone = 0;
    int after = 0;
    const bool endingFirst = OWL::IsProgramEnding();
    const OWL::TProgramEndListener early([&] { ++before; });
    std::optional<OWL::TProgramEndListener> leaving;
    leaving.emplace([&] { ++gone; });
    leaving.reset();
    OWL::AnnounceProgramEnd();
    OWL::AnnounceProgramEnd();
    const OWL::TProgramEndListener late([&] { ++after; });
    std::fprintf(stderr, "before %d, gone %d, after %d\n", before, gone, after);
    std::_Exit(
        !endingFirst && OWL::IsProgramEnding() && before == 1 && gone == 0 && after == 1 ? 0 : 1);
}

TEST(ProgramEndTest, EachListenerHearsTheEndOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AnnounceWithListeners(), testing::ExitedWithCode(0), "");
}

} // namespace
