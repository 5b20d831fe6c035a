#pragma once

// TToothWidthForm: "Enter Shimbashi Measurements" of ZQV mode. It takes
// the Shimbashi measurement and the tooth width (mm) and the height-to-
// width percentage of the patient's teeth. The caller gives the tooth
// width, the Shimbashi measurement and the scale (100 / percentage; 0 for
// the usual 77.5 %), shows the form once and, after OK, reads ToothWidth,
// Shimbashi and Ratio, which then holds the scale.
//
// OK closes the form only when the three texts are numbers, the tooth
// width is above 2 mm, the Shimbashi measurement lies between 5 and 30 mm
// (both excluded) and the percentage is below 100; otherwise it beeps and
// stays open. A text that is a number keeps its new value even then; one
// that is not keeps the old.

#include "app/shell/ShellForm.h"

class QLineEdit;

namespace calyra {

class TToothWidthForm : public TShellForm {
public:
    // The scale a form given 0 shows: a height-to-width percentage of 77.5.
    static constexpr float kUsualScale = 1.2903225f;

    TToothWidthForm(float toothWidth, float shimbashi, float scale);

    // The edits show the values: the measurements "%3.1f" when above 0,
    // the percentage "%3.1f" always.
    void FormShow();
    // True when the form closes with OK.
    bool OKButtonClick();

    float ToothWidth;
    float Shimbashi;
    // The percentage shown; once OK converted the percentage, the scale
    // (100 / percentage).
    float Ratio;

    QLineEdit* ShimbashiEdit;
    QLineEdit* WidthEdit;
    QLineEdit* RatioEdit;
    QPushButton* OKButton;
    QPushButton* CancelButton;
};

} // namespace calyra
