#pragma once

// The Shimbashi measurements of ZQV mode: the scale of the patient's
// radiograph or model, the Shimbashi number and the tooth width (mm).
// The caller fills the three fields, shows the form once and, after OK,
// reads the entry back from them.

#include "app/settings/SettingsForm.h"

namespace calyra {

class TToothWidthForm : public TSettingsForm {
public:
    TToothWidthForm(float scale, float shimbashiNumber, float toothWidth);

    std::unique_ptr<QDialog> CreateDialog() override;
    // OK: the three texts become the values; false (the form stays open)
    // when one of them is not a number above 0.
    bool OKButtonClick();

    float Scale;
    float ShimbashiNumber;
    float ToothWidth;
    // The edits' texts, "%g" of the values when the form opens.
    std::string ScaleText;
    std::string ShimbashiText;
    std::string ToothWidthText;
};

} // namespace calyra
