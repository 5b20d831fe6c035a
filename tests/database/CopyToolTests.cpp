// calyra-fbcopy run as a child process: its exit status is the engine's
// result, a bad command line gets the usage text, and operation X reads its
// definition list from standard input.

#include "tests/database/CopyEngineFixture.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// The status stays -1 when the child could not be started or did not exit normally, so it can't be
// mistaken for one of the statuses 0 to 3 that the tests expect.
struct ToolRun {
    int status = -1;
    std::string output; // standard output and standard error together
};

// Inside single quotes the shell leaves spaces, double quotes and $ alone. The text must hold no
// single quote of its own, since that would end the quoting early.
std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

class CopyToolTest : public fbcopytest::CopyEngineTest {
protected:
    // Runs the tool with `arguments` (each quoted for the shell) and
    // `input` as its standard input.
    ToolRun Tool(const std::vector<std::string>& arguments, const std::string& input = "") {
        // popen gives a pipe in one direction only, and that one carries the output, so the input
        // goes through a file. The stream is a temporary: it is flushed and closed at the end of
        // the statement, before the shell opens the file.
        const std::filesystem::path inputFile = folder_.Path() / "input.txt";
        std::ofstream(inputFile, std::ios::binary) << input;
        std::string command = Quoted(CALYRA_FBCOPY_TOOL);
        for (const std::string& argument : arguments) {
            command += " " + Quoted(argument);
        }
        command += " < " + Quoted(inputFile.string()) + " 2>&1";
        ToolRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot start " << command;
            return run;
        }
        char buffer[4096];
        size_t read = 0;
        // Reading goes on to the end of the output before pclose waits for the child; a tool with
        // more output than the pipe holds would otherwise not be able to finish writing.
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.output.append(buffer, read);
        }
        const int status = pclose(pipe);
        // pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
        // and WEXITSTATUS turns it back into 2.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
};

TEST_F(CopyToolTest, ABadCommandLineGetsTheUsageTextAndStatusOne) {
    // The three cases fail at different stages: no arguments, an operation followed by an unknown
    // letter, and a valid option letter without any operation.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{}, "Error: Expected three arguments: operation and options, source, destination.\n"},
        {{"SQ", "u:p@a", "u:p@b"}, "Error: Unknown option: Q\n"},
        {{"K", "u:p@a", "u:p@b"}, "Error: You must specify operation: D, A, C, S or X.\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_THAT(run.output, StartsWith("--------------------------------\n"));
        EXPECT_THAT(run.output,
                    HasSubstr("Usage: fbcopy {D|C|A|S|X}[UEKNFVH1234] {source} {destination}\n\n"));
        EXPECT_THAT(run.output, HasSubstr("Options are not case-sensitive.\n\n"));
        EXPECT_THAT(run.output, HasSubstr(c.error));
    }
}

TEST_F(CopyToolTest, ADatabaseThatCannotBeOpenedGivesStatusTwo) {
    // The source names a file that was not created in the test's folder, while the destination is
    // the fixture's own database, so the failure comes from opening the source.
    const ToolRun run = Tool(
        {"X", "SYSDBA:masterkey@" + (folder_.Path() / "none.fdb").string(), DestinationText()});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_THAT(run.output, HasSubstr("ERROR!\n"));
}

TEST_F(CopyToolTest, CompareReadsItsListFromStandardInput) {
    Both({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(9))",
          "INSERT INTO T VALUES (1, 'a')"});
    // Row 1 is now in both databases and row 2 in the source only, which gives the expected line:
    // 1 same, 0 different, 1 missing, 0 extra. The operation letter is given in lower case here.
    Source({"INSERT INTO T VALUES (2, 'b')"});
    const ToolRun run = Tool({"x", SourceText(), DestinationText()}, "#T:T:\"V\":::\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(
        run.output,
        HasSubstr("T                                       1        0        1        0\n"));
}

TEST_F(CopyToolTest, ADatabaseErrorGivesStatusThree) {
    Both({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"});
    // Both databases open and hold table T, so the run gets past the stage that gives status 2 and
    // fails on the column name instead.
    const ToolRun run = Tool({"X", SourceText(), DestinationText()}, "#T:T:\"NO_SUCH\":::\n");
    EXPECT_EQ(run.status, 3) << run.output;
}

} // namespace
