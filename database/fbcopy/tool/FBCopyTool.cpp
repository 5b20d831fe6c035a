// calyra-fbcopy: the copy engine from the command line, for the operator
// (see CommandLine.h). Its exit status is the engine's result: 0 done,
// 1 invalid request (the usage text was written), 2 a connection failed,
// 3 a database error, 4 any other error.
//
// Operations C and X run the column lists and conditions of the definition
// list on standard input as SQL as they stand: they are for the operator
// only. The program never starts this tool and never feeds the engine a
// list; it only ever runs operation S.

#include "database/fbcopy/FBCopy.h"
#include "database/fbcopy/tool/CommandLine.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    fbcopy::Args args = fbcopy::ArgsFromCommandLine(arguments);
    fbcopy::FBCopy engine;
    return engine.Run(args);
}
