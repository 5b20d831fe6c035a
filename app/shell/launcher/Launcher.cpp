// build/bin/Calyra: the program's start. It blocks the end-session signals
// (SIGTERM, SIGINT, SIGHUP) and runs the program itself, calyra-program in
// the same folder, with them still blocked: a blocked signal stays blocked
// across the exec. The program loads its libraries (which takes a while)
// with the signals held back, and unblocks them once its own handlers are
// in place (InstallEndSessionSignals), so a signal that arrives while it
// starts ends the session the program's way, with exit code 0, instead of
// ending the process by the signal's default action before main.
//
// It links nothing but the C library, statically: nothing is loaded before
// its first instruction blocks the signals.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char kProgram[] = "calyra-program";

} // namespace

int main(int, char** argv) {
    sigset_t ends;
    sigemptyset(&ends);
    sigaddset(&ends, SIGTERM);
    sigaddset(&ends, SIGINT);
    sigaddset(&ends, SIGHUP);
    sigprocmask(SIG_BLOCK, &ends, nullptr);

    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - sizeof kProgram - 1);
    if (length <= 0) {
        std::perror("Calyra: cannot find its own folder");
        return 127;
    }
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    std::strcpy(slash ? slash + 1 : path, kProgram);
    execv(path, argv);
    std::fprintf(stderr, "Calyra: cannot start %s: %s\n", path, std::strerror(errno));
    return 127;
}
