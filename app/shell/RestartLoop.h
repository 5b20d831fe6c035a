#pragma once

// The program's outermost loop: runs one application object after
// another. A run that ends with quit code 100 restarts at once; any other
// non-zero result, or an exception, asks "Run Again?". Once the session
// ends (EndSession.h) nothing runs again: the question is not asked and
// takes the answer No.

#include <exception>
#include <functional>

namespace OWL {
class TModule;
}

namespace calyra {

// The restart request: a run whose message loop ended with this code.
constexpr int kRestartCode = 100;

// The user's session is ending: the loop ends without asking.
class TXEndSession : public std::exception {
public:
    const char* what() const noexcept override { return "The session is ending."; }
};

// Shows the failure box (system modal, hand icon, Yes/No when a question
// is given): the text ("Unknown Exception" when empty), a line feed and
// the question, under the title ("Unhandled Exception" when none).
// Returns 0 for Yes and -1 for any other answer.
int ShowAbnormalTermination(const char* text, const char* title, const char* question);

// Calls `runOnce` (which makes an application object, runs it and deletes
// it, returning the quit code) until a run ends normally or the user
// declines to run again. A class-library exception (OWL::TXOwl) is shown
// with the text of its error code from `strings` (the program's string
// table). Returns the process exit code: 0, or -1 when the user declined.
int RunRestartLoop(const std::function<int()>& runOnce, const OWL::TModule* strings = nullptr);

} // namespace calyra
