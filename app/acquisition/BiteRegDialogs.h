#pragma once

// The filter-width dialogs of bite registration: "Bite Registration Filter
// Values" (1810: the jaw filter's and the EMG filter's widths in samples)
// and "Jaw Tracker Filter" (1809: the recording's jaw filter width). Both
// take and give their widths as the edits' texts.

#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"

namespace calyra {

// The texts of dialog 1810: "%3d" and "%2d", with their terminating zeros.
struct TFilterStruct {
    char EGNWidth[4] = {};
    char EMGWidth[3] = {};
};

class TFilterDialog : public OWL::TDialog {
public:
    static constexpr int DialogId = 1810;
    TFilterDialog(OWL::TWindow* parent, TFilterStruct& data, OWL::TModule* module = nullptr);

    OWL::TEdit* EGNWidth;
    OWL::TEdit* EMGWidth;
};

// The text of dialog 1809: "%3d" with its terminating zero.
struct TEGNFilterStruct {
    char Width[4] = {};
};

class TEGNFilterDialog : public OWL::TDialog {
public:
    static constexpr int DialogId = 1809;
    TEGNFilterDialog(OWL::TWindow* parent, TEGNFilterStruct& data, OWL::TModule* module = nullptr);

    OWL::TEdit* Width;
};

} // namespace calyra
