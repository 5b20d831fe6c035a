#pragma once

// A window that keeps the commands (WM_COMMAND) sent or posted to it
// instead of acting on them, for tests of what a form or command asks for.

#include "platform/owl/Window.h"

#include <vector>

namespace shelltest {

class CommandRecorder : public OWL::TWindow {
public:
    using OWL::TWindow::TWindow;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND) {
            Commands.push_back(static_cast<int>(wParam));
            return 0;
        }
        return OWL::TWindow::WindowProc(msg, wParam, lParam);
    }
    std::vector<int> Commands;
};

} // namespace shelltest
