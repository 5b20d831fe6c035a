// The restart loop: what each way a run can end shows and returns.

#include "app/shell/RestartLoop.h"

#include "app/shell/EndSession.h"
#include "platform/owl/Exception.h"
#include "platform/owl/Module.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// How one run ends: with a quit code, or with an exception.
struct Outcome {
    // The kind decides how the other fields are read: code is the return value for Returns and the
    // error code for ThrowsOwl, and message matters only to the two kinds that carry a text.
    enum Kind { Returns, ThrowsStd, ThrowsEndSession, ThrowsOther, ThrowsOwl } kind = Returns;
    int code = 0;
    std::string message;
};

Outcome Returns(int code) { return {Outcome::Returns, code, {}}; }
Outcome Throws(const std::string& message) { return {Outcome::ThrowsStd, 0, message}; }
Outcome EndsSession() { return {Outcome::ThrowsEndSession, 0, {}}; }
Outcome ThrowsSomething() { return {Outcome::ThrowsOther, 0, {}}; }
// A class-library exception with error code `code`, whose own text is not
// what the box shows: the program's string for the code is.
Outcome ThrowsOwl(int code) { return {Outcome::ThrowsOwl, code, "text made where it was thrown"}; }

// The program's string table as the loop gets it.
constexpr UINT kWindowCreationFailed = 32001;
// Holds a string for 32001 and none for 32002, so the cases can show both a found text and the
// fallback "Exception #32002". Being static, the module outlives every loop that gets its address.
const OWL::TModule& ProgramStrings() {
    static const OWL::TModule module("Calyra", [](win::ResourceModule& resources) {
        resources.AddString(kWindowCreationFailed, "The window could not be created.");
    });
    return module;
}

struct Box {
    std::string text;
    std::string caption;
};

// One script for the loop. Each failed run takes one entry from answers and one from boxes, while
// restarts, normal ends and the end of the session take none.
struct Case {
    const char* name;
    std::vector<Outcome> runs; // the outcome of each run in turn
    std::vector<int> answers;  // the user's answers to the boxes
    std::vector<Box> boxes;    // the boxes shown
    int exitCode;
};

// A run that returns 0 ends the loop, and 100 starts the next run without asking. Other codes and
// exceptions bring up a box: No ends with -1, Yes runs again, and then the later run decides the
// result, so 3 followed by 0 gives 0. The end of the session is no failure and ends with 0 and no
// box.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"normal end", {Returns(0)}, {}, {}, 0},
        {"restart then normal end", {Returns(100), Returns(0)}, {}, {}, 0},
        {"failure, declined", {Returns(3)}, {IDNO}, {{"Program returned 3\nRun Again?", "Abnormal Termination"}}, -1},
        {"failure, run again", {Returns(3), Returns(0)}, {IDYES},
         {{"Program returned 3\nRun Again?", "Abnormal Termination"}}, 0},
        {"exception with a message", {Throws("Out of memory")}, {IDNO},
         {{"Out of memory\nRun Again?", "Abnormal Termination"}}, -1},
        {"exception without a message", {Throws("")}, {IDNO},
         {{"Unknown Exception\nRun Again?", "Abnormal Termination"}}, -1},
        {"foreign exception", {ThrowsSomething()}, {IDNO}, {{"Unknown Exception\nRun Again?", "Unknown exception"}}, -1},
        {"session ends", {EndsSession()}, {}, {}, 0},
        {"class-library exception, declined", {ThrowsOwl(kWindowCreationFailed)}, {IDNO},
         {{"The window could not be created.\nRun Again?", "Abnormal Termination, unhandled exception"}}, -1},
        {"class-library exception without a text, run again", {ThrowsOwl(32002), Returns(0)}, {IDYES},
         {{"Exception #32002\nRun Again?", "Abnormal Termination, unhandled exception"}}, 0},
        {"restart, failure, run again, restart, end", {Returns(100), Returns(-5), Returns(100), Returns(0)}, {IDYES},
         {{"Program returned -5\nRun Again?", "Abnormal Termination"}}, 0},
    };
    return cases;
}

// Test names and failure messages show a case by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RestartLoopTest : public testing::TestWithParam<Case> {};

TEST_P(RestartLoopTest, ShowsTheBoxesAndReturnsTheExitCode) {
    const Case& c = GetParam();
    win::MessageBoxRecorder recorder;
    // The answers have to be queued before the loop starts, because its boxes are answered while
    // it is running.
    for (int answer : c.answers) {
        recorder.QueueAnswer(answer);
    }
    std::size_t run = 0;
    const int exitCode = calyra::RunRestartLoop([&]() -> int {
        EXPECT_LT(run, c.runs.size()) << "one run too many";
        // A loop that runs too often would index past the script. Returning 0 ends it, so the
        // mistake shows as a failed test and not as a crash or an endless loop.
        if (run >= c.runs.size()) {
            return 0;
        }
        // The counter moves on before the outcome is played, so a run that throws is counted as
        // well.
        const Outcome& outcome = c.runs[run++];
        switch (outcome.kind) {
        case Outcome::ThrowsStd: throw std::runtime_error(outcome.message);
        case Outcome::ThrowsEndSession: throw calyra::TXEndSession();
        // An int is not derived from std::exception, so no handler for that class can catch it.
        // The loop has no text to take from it and shows its own, under a caption of its own.
        case Outcome::ThrowsOther: throw 42;
        case Outcome::ThrowsOwl: throw OWL::TXOwl(outcome.message, static_cast<UINT>(outcome.code));
        case Outcome::Returns: break;
        }
        return outcome.code;
    }, &ProgramStrings());
    EXPECT_EQ(exitCode, c.exitCode);
    // Equal counts mean that the loop did not stop early; the check inside the run covers the
    // other side.
    EXPECT_EQ(run, c.runs.size());
    const auto boxes = recorder.Boxes();
    // Fatal on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, c.boxes[i].text);
        EXPECT_EQ(boxes[i].caption, c.boxes[i].caption);
        EXPECT_EQ(boxes[i].type, MB_ICONHAND | MB_SYSTEMMODAL | MB_YESNO);
    }
}

// gtest accepts only letters, digits and underscores in a parameter's name, so each other
// character becomes an underscore: "failure, declined" turns into "failure__declined". Two cases
// whose names come out the same would clash.
INSTANTIATE_TEST_SUITE_P(Runs, RestartLoopTest, testing::ValuesIn(Cases()), [](const auto& param) {
    std::string name = param.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
});

// The whole box text is held to 255 characters and the cut falls on the message, not on the
// question. The newline and "Run Again?" take 11, which leaves 244 of the 400. The answer Yes is
// returned as 0.
TEST(ShowAbnormalTerminationTest, ShortensALongTextSoTheQuestionStillFits) {
    win::MessageBoxRecorder recorder;
    recorder.QueueAnswer(IDYES);
    const std::string longText(400, 'x');
    EXPECT_EQ(calyra::ShowAbnormalTermination(longText.c_str(), "Abnormal Termination", "Run Again?"), 0);
    const auto boxes = recorder.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.size(), 255u);
    EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - 11), "\nRun Again?");
}

// Without a question there are no Yes and No buttons and nobody can ask for another run, so the
// result is -1. An empty message and a null title are replaced by default texts.
TEST(ShowAbnormalTerminationTest, WithoutTitleOrQuestionItIsAPlainBox) {
    win::MessageBoxRecorder recorder;
    EXPECT_EQ(calyra::ShowAbnormalTermination("", nullptr, nullptr), -1);
    const auto boxes = recorder.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unknown Exception");
    EXPECT_EQ(boxes[0].caption, "Unhandled Exception");
    EXPECT_EQ(boxes[0].type, MB_ICONHAND | MB_SYSTEMMODAL);
}

// While the session ends, a failed run or a restart request runs nothing
// again, whatever a box would have answered. The end of the session is the
// process's own state, so each case runs in a process of its own.
struct EndingCase {
    const char* name;
    std::function<int()> run;
    int exitCode;
};

// Runs in the child process of the death test. The request comes before the loop starts, so the
// loop finds the session already ending when its first run is over. The verdict leaves as the exit
// code, 0 for exactly one run with the expected result, and the printed line helps when it is not.
// _Exit ends the child without running destructors or exit handlers.
[[noreturn]] void RunWhileEnding(const EndingCase& c) {
    calyra::RequestEndSession();
    int runs = 0;
    const int exitCode = calyra::RunRestartLoop([&] {
        ++runs;
        return c.run();
    });
    std::fprintf(stderr, "runs %d, exit code %d\n", runs, exitCode);
    std::_Exit(runs == 1 && exitCode == c.exitCode ? 0 : 1);
}

class RestartWhileEndingTest : public testing::TestWithParam<EndingCase> {};

TEST_P(RestartWhileEndingTest, NothingRunsAgain) {
    // In this style gtest starts the test program anew for the child instead of going on from a
    // plain fork, which matters when the process already has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWhileEnding(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ending, RestartWhileEndingTest,
    testing::Values(EndingCase{"OutOfMemory", []() -> int { throw std::bad_alloc(); }, -1},
                    EndingCase{"Failure", [] { return 3; }, -1},
                    EndingCase{"RestartRequest", [] { return calyra::kRestartCode; }, 0}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
