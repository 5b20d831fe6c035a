#pragma once

// TMirrorDialog: "Lateral (Mirror) Vibration" asks whether a marked
// vibration has a mirror image on the other joint and, if so, which joint
// originates it. OK is refused (silently) until the answer is complete:
// No, or Yes with a side.

#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <cstdint>

namespace OWL {
class TRadioButton;
class TGroupBox;
} // namespace OWL

// The transfer buffer: one check state per radio button (1 checked), in
// the order No, Yes, Left, Right.
struct TMirrorTransferBuffer {
    std::uint16_t No = 1;
    std::uint16_t Yes = 0;
    std::uint16_t Left = 0;
    std::uint16_t Right = 0;
};

class CLY_EXPORT TMirrorDialog : public OWL::TDialog {
public:
    static constexpr int DialogId = 1750;
    static constexpr int NoId = 1751;
    static constexpr int YesId = 1752;
    static constexpr int LeftId = 1753;
    static constexpr int RightId = 1754;
    static constexpr int AnswerGroupId = 1755;
    static constexpr int SideGroupId = 1756;
    static constexpr int HelpId = 9;
    static constexpr int HelpContext = 1750;

    TMirrorDialog(OWL::TWindow* parent, TMirrorTransferBuffer* buffer, OWL::TResId resId = DialogId,
                  OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TMirrorDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Reads the buttons into the buffer; true for No, or Yes with a side.
    bool CanClose() override;
    // Help topic 1750 of the program's help file.
    void CmHelp();

    OWL::TRadioButton* Button(int id) const;

    // Whether a buffer is a complete answer (No, or Yes with a side).
    static bool IsComplete(const TMirrorTransferBuffer& buffer);

protected:
    // Puts the dialog at the parent's left edge, centred vertically on it
    // (at the parent's top when the dialog is the taller).
    void SetupWindow() override;

private:
    TMirrorTransferBuffer* Buffer;
    OWL::TRadioButton* Buttons[4];
};
