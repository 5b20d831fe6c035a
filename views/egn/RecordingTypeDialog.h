#pragma once

// The "EGN Recording Type" dialog: the type of examination a jaw-tracking
// recording holds (its EGN function), which the narrative chooses its
// sentences by, the EGN summary stores and the X-Y view chooses its graphs
// by. The views open it through their "Select Type" command, and before a
// summary or narrative while the type is still unset.

#include "data/RawDataFile.h"
#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <cstdint>

class TDataDocument;

namespace OWL {
class TRadioButton;
}

// The dialog's transfer buffer: one state per button (1 selected), in the
// order of the buttons 501, 506, 502, 503, 504.
struct TEGNInfoStruct {
    std::uint16_t RangeOfMotion = 0;
    std::uint16_t VelocityType = 0;
    std::uint16_t JTTENS = 0;
    std::uint16_t FreewaySpace = 0;
    std::uint16_t OtherType = 0;
};

class CLY_EXPORT TEGNInfoDialog : public OWL::TDialog {
public:
    static constexpr int DialogId = 500;
    static constexpr int GroupBoxId = 505;
    static constexpr int RangeOfMotionId = 501;
    static constexpr int JTTENSId = 502;
    static constexpr int FreewaySpaceId = 503;
    static constexpr int OtherId = 504;
    static constexpr int VelocityId = 506;

    TEGNInfoDialog(OWL::TWindow* parent, TEGNInfoStruct* data, OWL::TResId id, OWL::TModule* module);

    // Reads the buttons into the buffer; true only when a type is chosen.
    bool CanClose() override;

    OWL::TRadioButton* Button(int id) const;

protected:
    // Centres the dialog over its parent (at the parent's corner when the
    // dialog is the larger).
    void SetupWindow() override;

private:
    TEGNInfoStruct* Data;
    OWL::TRadioButton* Buttons[5];
};

// Fills the buffer for a recording type (0 selects none), and reads the
// type back from it (0 when none is selected).
CLY_EXPORT TEGNInfoStruct EGNInfoFor(EGNFunctionType function);
CLY_EXPORT EGNFunctionType EGNFunctionOf(const TEGNInfoStruct& info);

// Asks for the recording's type and stores it in the recording, marking
// the trace document changed. False when the user cancelled (or there is
// no recording).
CLY_EXPORT bool SelectEGNFunction(TDataDocument& document);
