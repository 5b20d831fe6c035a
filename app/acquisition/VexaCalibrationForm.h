#pragma once

// TVexaCalibrationForm: "Vexa Calibration Limits", the modal form that
// edits the twelve limits of the jaw-tracker set-up's magnet region. The
// limits are held in this order: the CO group's vertical high and low,
// A/P high and low, lateral high and low, then the same six of the Rest
// group.
//
// On show each edit holds its limit as shortest floating-point text. OK
// reads all twelve edits; an unreadable number, or a high limit below its
// low one in either group, shows "Check values" and keeps the form open
// with the limits it was given. Equal limits are accepted. Otherwise the
// limits take the edited values and the form closes with OK.

#include "app/shell/ShellForm.h"

#include <array>

class QLineEdit;

class TVexaCalibrationForm : public TShellForm {
public:
    static constexpr int kLimitCount = 12;

    TVexaCalibrationForm(HWND parent, const std::array<double, kLimitCount>& limits);

    void FormShow();
    // True when the limits were taken and the form closes with OK.
    bool OKButtonClick();

    std::array<double, kLimitCount> Limits;

    QLineEdit* CO_V_Low_Edit;
    QLineEdit* CO_V_Hi_Edit;
    QLineEdit* CO_AP_Low_Edit;
    QLineEdit* CO_AP_Hi_Edit;
    QLineEdit* CO_L_Low_Edit;
    QLineEdit* CO_L_Hi_Edit;
    QLineEdit* R_V_Low_Edit;
    QLineEdit* R_V_Hi_Edit;
    QLineEdit* R_AP_Low_Edit;
    QLineEdit* R_AP_Hi_Edit;
    QLineEdit* R_L_Low_Edit;
    QLineEdit* R_L_Hi_Edit;
    QPushButton* OKButton;
    QPushButton* CancelButton;

private:
    // The edit of limit `index`, in the order of Limits.
    QLineEdit* EditOf(int index) const;
};
