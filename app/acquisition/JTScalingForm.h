#pragma once

// TJTScalingForm: the six scale factors of the jaw tracker's channels
// (vertical, A/P, lateral, frontal, horizontal, sagittal), each in an edit
// that takes only digits, points and backspace. OK reads the six edits
// into Scales; an edit that holds no number (empty, or more than one
// point) keeps its scale as it was.

#include "app/shell/ShellForm.h"

#include <array>

class QLineEdit;

class TJTScalingForm : public TShellForm {
public:
    TJTScalingForm(HWND owner, const std::array<double, 6>& scales);

    // The keys an edit takes: backspace, a point or a decimal digit; any
    // other key beeps and is dropped. True when `key` passes.
    static bool EditKeyPress(char key);
    void OKButtonClick();

    std::array<double, 6> Scales;
    std::array<QLineEdit*, 6> Edits{};
    QPushButton* OKButton;
    QPushButton* CancelButton;
};
