#pragma once

// A test in the user's place in every modal form of the program while an
// object lives.

#include "app/shell/ShellForm.h"

#include <functional>
#include <utility>

namespace shelltest {

class FormDriver {
public:
    explicit FormDriver(std::function<void(TShellForm&)> answer)
        : previous_(SetShellFormDriver(std::move(answer))) {}
    ~FormDriver() { SetShellFormDriver(previous_); }
    FormDriver(const FormDriver&) = delete;
    FormDriver& operator=(const FormDriver&) = delete;

private:
    TShellFormDriver previous_;
};

} // namespace shelltest
