#pragma once

// TAmplifierGainDialog: "Amplifier Gains", the gains of the eight EMG
// amplifier channels, set in pairs: 1 & 4, 2 & 3, 5 & 8 and 6 & 7. The
// caller fills `Gains` (one value a pair, in that order), runs the form and,
// after OK, reads `Gains` back.
//
// OK reads the four edits in order. A text that is not a number is
// reported in a box and keeps the form open; a value that is not above 0
// beeps and keeps it open. `Gains` changes only when all four are good.

#include "app/shell/ShellForm.h"

#include <array>

class QLineEdit;

namespace calyra {

class TAmplifierGainDialog : public TShellForm {
public:
    explicit TAmplifierGainDialog(HWND parent);

    // The edits show the gains.
    void FormShow();
    // True when the form closes with OK.
    bool OKButtonClick();

    std::array<double, 4> Gains{};

    QLineEdit* Edit14;
    QLineEdit* Edit23;
    QLineEdit* Edit58;
    QLineEdit* Edit67;
    QPushButton* OKButton;
    QPushButton* CancelButton;

private:
    HWND Parent;
};

// The text a gain shows: up to 15 significant digits, no trailing zeros.
std::string GainText(double gain);

} // namespace calyra
