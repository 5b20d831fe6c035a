#pragma once

// The extended error forms the program shows while an object lives: each is
// read and closed with OK; every other form goes to the form driver that
// was installed before.

#include "app/shell/ShellForm.h"

#include <string>
#include <vector>

namespace shelltest {

class ErrorFormRecorder {
public:
    struct Shown {
        std::string caption;
        std::string message;
        std::string details; // behind "More Information"; empty when it does not show
        std::string helpFile;
        int helpContext = 0; // 0 when "Help" does not show
    };

    ErrorFormRecorder();
    ~ErrorFormRecorder();
    ErrorFormRecorder(const ErrorFormRecorder&) = delete;
    ErrorFormRecorder& operator=(const ErrorFormRecorder&) = delete;

    const std::vector<Shown>& Forms() const { return forms_; }
    void Clear() { forms_.clear(); }

private:
    TShellFormDriver previous_;
    std::vector<Shown> forms_;
};

} // namespace shelltest
