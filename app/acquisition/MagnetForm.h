#pragma once

// TMagnetForm: "Verify Magnet Strength". Shows the jaw tracker's
// calibration value and asks for the magnet strength printed on the
// magnet's box. OK accepts a whole number from 3 to 699 only: an empty
// field beeps, anything else shows "Out of range" (or why the text is no
// number) in red and beeps. Value holds the accepted number, or the value
// the form was given when it ended otherwise.

#include "app/shell/ShellForm.h"

class QLineEdit;

class TMagnetForm : public TShellForm {
public:
    static constexpr int kMinimumStrength = 3;
    static constexpr int kMaximumStrength = 699;

    TMagnetForm(HWND parent, int calibration);

    void FormShow();
    void OKButtonClick();

    int Value = 0;

    QLabel* JTCalNumber;
    QLineEdit* MagnetEdit;
    QLabel* Error;
    QPushButton* OKButton;
};
