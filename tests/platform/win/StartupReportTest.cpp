// The start-up report: with CALYRA_STARTUP_REPORT set before the first
// call, each moment is written once, as "<moment> <seconds>" on the
// monotonic clock, between the clock readings around its call.
//
// The variable is read once per process, so all of it is one test.

#include "platform/win/StartupReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

double Monotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

TEST(StartupReportTest, EachMomentIsWrittenOnceWithItsMonotonicTime) {
    const std::filesystem::path report =
        std::filesystem::temp_directory_path() / ("calyra-startup-report-" + std::to_string(::getpid()));
    std::filesystem::remove(report);
    ASSERT_EQ(setenv("CALYRA_STARTUP_REPORT", report.c_str(), 1), 0);
    ASSERT_TRUE(win::StartupReportOn());

    const double before = Monotonic();
    win::ReportStartupMoment(win::TStartupMoment::MainWindowShown);
    const double between = Monotonic();
    win::ReportStartupMoment(win::TStartupMoment::FirstViewPainted);
    const double after = Monotonic();
    // Later calls (every paint, every show) add nothing.
    for (int i = 0; i < 3; ++i) {
        win::ReportStartupMoment(win::TStartupMoment::MainWindowShown);
        win::ReportStartupMoment(win::TStartupMoment::FirstViewPainted);
    }

    std::ifstream in(report);
    std::map<std::string, double> moments;
    std::string name;
    double seconds = 0;
    int lines = 0;
    while (in >> name >> seconds) {
        moments[name] = seconds;
        ++lines;
    }
    EXPECT_EQ(lines, 2);
    ASSERT_EQ(moments.count("main-window"), 1u);
    ASSERT_EQ(moments.count("first-view"), 1u);
    EXPECT_GE(moments["main-window"], before);
    EXPECT_LE(moments["main-window"], between);
    EXPECT_GE(moments["first-view"], between);
    EXPECT_LE(moments["first-view"], after);
    std::filesystem::remove(report);
}
