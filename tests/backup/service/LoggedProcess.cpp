/*
 * Spawns a program, collects its standard error through a pipe and turns it into lines a test can
 * wait for. Bytes go from the pipe to pending_, and each complete line moves on to log_ as it is
 * examined. pid_ is above 0 only between a successful spawn and the end of Wait(), and Started()
 * and Stop() rely on that.
 */
#include "tests/backup/service/LoggedProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace backuptest {
namespace {

// The pointers of a NULL-ended list for exec.
std::vector<char*> PointersOf(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

LoggedProcess::LoggedProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::optional<std::vector<std::string>>& environment) {
    int pipeFds[2];
    // Both ends close on exec, so the child keeps only the copy that dup2 puts on its standard
    // error.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    std::vector<std::string> argv = args;
    argv.insert(argv.begin(), program);
    std::vector<std::string> env = environment.value_or(std::vector<std::string>{});
    std::vector<char*> argp = PointersOf(argv);
    std::vector<char*> envp = PointersOf(env);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argp.data(),
                    environment ? envp.data() : environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // If this end stayed open here, read() would not report the end of the output after the child
    // has gone.
    close(pipeFds[1]);
    output_ = pipeFds[0];
}

LoggedProcess::~LoggedProcess() {
    Stop();
    if (output_ >= 0)
        close(output_);
}

// A matching line is used up: the next call goes on with the line after it. Output still in the
// pipe can be read after Stop().
std::string LoggedProcess::WaitForAny(const std::vector<std::string>& texts) {
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            log_ += line + "\n";
            for (const std::string& text : texts)
                if (line.find(text) != std::string::npos)
                    return text;
            continue;
        }
        pollfd fd{output_, POLLIN, 0};
        // The 60 s start anew at each wait for data, so a program that keeps logging can hold the
        // call longer.
        if (poll(&fd, 1, 60000) <= 0)
            return "";
        char buffer[4096];
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n <= 0)
            return "";
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

int LoggedProcess::Stop(int signal) {
    if (pid_ <= 0)
        return -1;
    kill(pid_, signal);
    return Wait();
}

int LoggedProcess::Wait() {
    if (pid_ <= 0)
        return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    // Once reaped, the number may pass to another process; -1 keeps a later Stop() or the
    // destructor from signalling it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace backuptest
