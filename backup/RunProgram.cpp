/*
 * Starts a child process with this process's environment and blocks until it ends, and reads the
 * path of the running program from /proc.
 */
#include "backup/RunProgram.h"

#include <filesystem>
#include <spawn.h>
#include <system_error>
#include <sys/wait.h>

extern char** environ;

namespace calyrabackup {

int RunProgram(std::vector<std::string> args) {
    if (args.empty())
        return -1;
    // These pointers aim into the strings of `args`, which must stay unchanged until the spawn
    // returns.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string OwnExecutable() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

} // namespace calyrabackup
