/*
 * Starts a program with its standard input and output on pipes and follows it until it is reaped.
 * ReadLine gathers output in pending_ and hands it out by lines. Wait, Running and Terminate share
 * pid_, which becomes -1 once the child is reaped, so that a number the system may reuse is not
 * waited for or signalled.
 */
#include "tests/support/ChildProcess.h"

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace calytest {
namespace {

// Without a '=' the whole entry is the name.
std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& change : environment) {
            replaced = replaced || NameOf(change) == NameOf(*e);
        }
        if (!replaced) {
            env.emplace_back(*e);
        }
    }
    // A bare name was left out above and is not added here, which removes the variable.
    for (const std::string& change : environment) {
        if (change.find('=') != std::string::npos) {
            env.push_back(change);
        }
    }
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    // These point into the strings of argv and env, which must not change before the spawn.
    std::vector<char*> argp, envp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    for (std::string& e : env)
        envp.push_back(e.data());
    argp.push_back(nullptr);
    envp.push_back(nullptr);

    int in[2], out[2];
    // The child keeps only the copies made by dup2, which lack the close-on-exec flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int result = posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // While this end stayed open, reading would not see the end of the child's output.
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (result != 0) {
        pid_ = -1;
        throw std::runtime_error(std::string("cannot start the helper: ") + std::strerror(result));
    }
}

ChildProcess::~ChildProcess() {
    // Closing the pipes lets a child that reads to the end of its input finish; the wait has no
    // time limit.
    CloseInput();
    if (output_ >= 0) {
        close(output_);
    }
    Wait();
}

std::string ChildProcess::ReadLine() {
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            // Bytes after the line end stay for the next call.
            pending_.erase(0, end + 1);
            return line;
        }
        pollfd p{output_, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) {
            return {};
        }
        char buffer[256];
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n <= 0) {
            return {};
        }
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

void ChildProcess::CloseInput() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

int ChildProcess::Wait() {
    if (pid_ < 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ChildProcess::Running() {
    if (pid_ < 0) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) {
        return true;
    }
    // The exit code is dropped here, so a later Wait returns -1.
    pid_ = -1;
    return false;
}

} // namespace calytest

namespace calytest {

void ChildProcess::Terminate() {
    // kill with 0 or -1 would signal whole groups of processes.
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    // A server may take its time to close its connections; not forever.
    for (int i = 0; i < 60; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        usleep(50000);
    }
    // Reached after 60 tries 50 ms apart, about 3 seconds.
    kill(pid_, SIGKILL);
    Wait();
}

} // namespace calytest
