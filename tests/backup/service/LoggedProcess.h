#pragma once

// A program started with its standard error on a pipe, whose log a test
// reads line by line while it runs.

#include <csignal>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace backuptest {

class LoggedProcess {
public:
    // Starts `program` with `args` (argv[0] is `program`) and `environment`
    // ("NAME=value" lines; the test's own environment without one).
    LoggedProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::optional<std::vector<std::string>>& environment = std::nullopt);
    // Ends the program with SIGTERM if it still runs.
    ~LoggedProcess();
    LoggedProcess(const LoggedProcess&) = delete;
    LoggedProcess& operator=(const LoggedProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // Reads the log until a line holds one of `texts`: that text, or ""
    // after 60 s of silence or at the end of the output. Every line read
    // is kept in Log().
    std::string WaitForAny(const std::vector<std::string>& texts);
    // Whether a line holding `text` came (as WaitForAny).
    bool WaitFor(const std::string& text) { return !WaitForAny({text}).empty(); }

    // Sends `signal` (SIGTERM unless given) and waits; the exit code, -1
    // when it did not exit normally or was not running.
    int Stop(int signal = SIGTERM);
    // Waits for the program to end; its exit code as Stop's.
    int Wait();

    const std::string& Log() const { return log_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
    std::string log_;
};

} // namespace backuptest
