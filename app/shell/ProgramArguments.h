#pragma once

// What the program's entry hands to every application object it makes:
// the process's arguments (the program path first) and how the main
// window is first to be shown.

#include "platform/win/WinMessages.h"

#include <string>
#include <vector>

namespace calyra {

struct TProgramArguments {
    std::vector<std::string> Argv;
    int CmdShow = SW_SHOWNORMAL;

    // The whole command line as one text: the arguments separated by one
    // blank (a path with blanks that the shell split is found whole in it).
    std::string CommandLine() const {
        std::string line;
        for (const std::string& arg : Argv) {
            if (!line.empty()) {
                line += ' ';
            }
            line += arg;
        }
        return line;
    }
};

} // namespace calyra
