#pragma once

// The dialogs of the EMG sweep view's noise commands: "EMG Frequency
// Cutoff" (the low-frequency cutoff and the channel pairs it applies to)
// and " EMG Noise Test Results" (how much each muscle's level would drop
// without the mains noise). Both are filled through packed transfer
// buffers.

#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <cstdint>

namespace OWL {
class TStatic;
}

#pragma pack(push, 1)
// Dialog 150: the cutoff text (4 characters and the zero), then the four
// pair boxes 152 "Channels 1 + 4", 153 "Channels 2 + 3", 154 "Channels
// 5 + 8", 155 "Channels 6 + 7".
struct TEMGCutoffTransfer {
    char Cutoff[5] = {};
    std::uint16_t Pairs[4] = {};
};

// Dialog 113: eight channel labels (static texts 114-121), then eight
// amounts (122-129), 10 characters each.
struct TEMGNoiseTransfer {
    char Labels[8][10] = {};
    char Amounts[8][10] = {};
};
#pragma pack(pop)

class CLY_EXPORT TEMGCutoffDialog : public OWL::TDialog {
public:
    static constexpr int kResourceId = 150;
    static constexpr int CutoffId = 151;
    static constexpr int FirstPairId = 152;

    TEMGCutoffDialog(OWL::TWindow* parent, TEMGCutoffTransfer* data, OWL::TResId id,
                     OWL::TModule* module);
};

class CLY_EXPORT TEMGNoiseDialog : public OWL::TDialog {
public:
    static constexpr int kResourceId = 113;
    static constexpr int FirstLabelId = 114;
    static constexpr int FirstAmountId = 122;

    TEMGNoiseDialog(OWL::TWindow* parent, TEMGNoiseTransfer* data, OWL::TResId id,
                    OWL::TModule* module);

protected:
    // Shows the buffer's texts; texts left empty (absent channels) keep
    // those of the dialog's template.
    void SetupWindow() override;

private:
    TEMGNoiseTransfer* Data;
    OWL::TStatic* Texts[16] = {};
};

namespace win {
class ResourceModule;
}

namespace clyemgvw {
// Adds the two dialogs' templates to the library's resources.
void AddNoiseDialogs(win::ResourceModule& resources);
} // namespace clyemgvw
