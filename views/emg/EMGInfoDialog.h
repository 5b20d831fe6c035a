#pragma once

// The "Functional EMG Type" dialog: what a functional EMG recording shows
// (clench, swallow or other), which the narrative and the summary view's
// normal ranges depend on and the EMG summary stores.

#include "data/RawDataFile.h"
#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <cstdint>

class TDataDocument;

namespace OWL {
class TRadioButton;
}

// The transfer buffer: one state per button (1 selected), in the order of
// the buttons 501, 502, 503.
struct TEMGInfoStruct {
    std::uint16_t ClenchType = 0;
    std::uint16_t SwallowType = 0;
    std::uint16_t OtherType = 0;
};

class CLY_EXPORT TEMGInfoDialog : public OWL::TDialog {
public:
    static constexpr int ClenchId = 501;
    static constexpr int SwallowId = 502;
    static constexpr int OtherId = 503;
    static constexpr int GroupBoxId = 504;

    TEMGInfoDialog(OWL::TWindow* parent, TEMGInfoStruct* data, OWL::TResId id,
                   OWL::TModule* module);

    // Reads the buttons into the buffer; true only when a type is chosen.
    bool CanClose() override;

    OWL::TRadioButton* Button(int id) const;

protected:
    // Centres the dialog over its parent (at the parent's corner when the
    // dialog is the larger), without resizing or activating it.
    void SetupWindow() override;

private:
    TEMGInfoStruct* Data;
    OWL::TRadioButton* Buttons[3];
};

// The buffer for an EMG function (0 and unknown codes select none), and
// the function a buffer selects (0 when none is).
CLY_EXPORT TEMGInfoStruct EMGInfoFor(EMGFunctionType function);
CLY_EXPORT EMGFunctionType EMGFunctionOf(const TEMGInfoStruct& info);

// Asks for the recording's EMG function and stores it in the recording,
// marking the trace document changed (also when the same function is
// chosen again). False when the user cancelled or there is no recording.
CLY_EXPORT bool SelectEMGFunction(TDataDocument& document);
