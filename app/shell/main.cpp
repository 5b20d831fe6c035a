// The program's entry: prepares the user-interface library once, then runs
// one application object after another (the restart loop).
//
// The Windows program also created its long-lived forms here, hid the form
// library's own window from the task bar, set the floating-point control
// word and started COM; none of these has a counterpart on this platform.
// Their place is taken by the end of the session (SIGTERM, SIGINT, SIGHUP)
// and the database engine's shutdown (ProgramMain.h).

#include "app/shell/ProgramMain.h"

int main(int argc, char** argv) { return calyra::ProgramMain(argc, argv); }
