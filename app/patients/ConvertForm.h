#pragma once

// "Convert Data to a Text File": the columns, spacing and smoothing of the
// ASCII export of a trace. The form edits the caller's ConvertOptions in
// place: FormShow puts the options into the controls (a channel the trace
// lacks has its box disabled), OKButtonClick checks the entries, showing
// what is wrong in red in the prompt line and keeping the form open, and
// takes the controls back into the options.

#include "app/patients/AsciiExport.h"
#include "app/patients/DatabaseForms.h"

#include <array>
#include <string>

namespace calyra {

// A check box's state.
struct TFormCheckBox {
    std::string Caption;
    bool Enabled = true;
    bool Checked = false;
};

// An edit's (or a label's) state.
struct TFormEdit {
    std::string Text;
    bool Enabled = true;
};

class TConvertForm : public TDatabaseForm {
public:
    explicit TConvertForm(ConvertOptions& options);

    void FormShow();
    // IDOK when the entries were taken; otherwise the prompt says why.
    int OKButtonClick();

    ConvertOptions& Options;

    // Group "Jaw Tracker (EGN)".
    TFormCheckBox vert{"Vertical"}, ap{"A/P"}, lat{"Lateral"}, slant{"Slant"}, vel{"Velocity"},
        accel{"Acceleration"}, jerk{"Jerk"}, frot{"Frontal Rotation"},
        hrot{"Horizontal Rotation"}, srot{"Sagittal Rotation"};
    TFormEdit sfilter;
    TFormEdit sfilterLabel{"Slant filter width"};
    // Group "Amplifier".
    std::array<TFormCheckBox, 8> Ch{{{"Ch-1"}, {"Ch-2"}, {"Ch-3"}, {"Ch-4"}, {"Ch-5"}, {"Ch-6"},
                                     {"Ch-7"}, {"Ch-8"}}};
    TFormCheckBox bipolar{"Bipolar"};
    TFormEdit scale;
    TFormEdit scaleLabel{"Scale"};
    TFormEdit units;
    TFormEdit unitsLabel{"Units"};
    TFormEdit interval;
    TFormEdit intervalLabel{"Interval between samples (ms)"};
    // The red validation line.
    std::string Prompt;

protected:
    int RunDialog() override;
};

} // namespace calyra
