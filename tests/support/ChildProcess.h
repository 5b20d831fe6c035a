#pragma once

// A child process with pipes to its standard input and output: a test's
// helper program or a server the test starts.

#include <string>
#include <sys/types.h>
#include <vector>

namespace calytest {

class ChildProcess {
public:
    // Starts `program` with `args`. `environment` entries ("NAME=value")
    // replace or add variables of this process's environment; a bare
    // "NAME" removes one.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of output without its line end; empty after 20 seconds
    // of silence or at the end of the output.
    std::string ReadLine();
    void CloseInput();
    // The exit code, or -1 when it did not exit normally.
    int Wait();
    // Whether the process has not ended yet (an ended one is reaped).
    bool Running();
    // Asks the process to end and waits for it.
    void Terminate();
    // The process id, -1 once it was reaped.
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
};

} // namespace calytest
