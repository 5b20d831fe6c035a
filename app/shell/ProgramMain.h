#pragma once

// The body of the program's entry (main.cpp): catches the end-of-session
// signals, makes the QApplication, runs the restart loop and shuts the
// database engine down before the process ends.

#include <functional>

class CALYRAApp;

namespace calyra {

// Returns the process exit code. `onRunning`, when given, is called once
// with each application object as soon as its message loop runs (a test
// program uses it to bring the program into the state it stops from).
int ProgramMain(int argc, char** argv, const std::function<void(CALYRAApp&)>& onRunning = {});

} // namespace calyra
