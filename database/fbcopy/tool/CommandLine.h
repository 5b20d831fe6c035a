#pragma once

// The command line of calyra-fbcopy, the copy engine as an operator's tool:
//
//     calyra-fbcopy {D|C|A|S|X}[UEKNFVH1234] source destination
//
// The first argument holds the operation letter and the option letters, in
// any case and order; source and destination are connection texts
// ("[user:password@][host:]database[?charset]"). Operations C and X read a
// definition list from standard input, whose column lists and conditions
// are run as SQL as they stand: the tool is for the operator at a terminal,
// and the program never hands it input from anyone else (it only ever runs
// operation S, through the engine's own interface).

#include "database/fbcopy/FBCopy.h"

#include <string>
#include <vector>

namespace fbcopy {

// The request of the arguments after the program name. A command line that
// is not of the form above gives a request whose error says why, so that
// `FBCopy::Run` writes the usage text and returns RunInvalid.
Args ArgsFromCommandLine(const std::vector<std::string>& arguments);

} // namespace fbcopy
