#pragma once

// "Edit Quickscan Measurements": the maximum opening and the lateral
// deflection of a quick-scan recording, corrected after the recording.
// The opening is 1 to 60 mm, the deflection 0 to 15 mm to the side chosen
// by the two radio buttons. Both numbers travel as short texts ("%2d").

#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <cstdint>

namespace OWL {
class TEdit;
class TRadioButton;
} // namespace OWL

namespace win {
class ResourceModule;
}

// The dialog's transfer buffer, in the order of its controls.
struct TQSTransferBuffer {
    char Opening[3] = {};    // maximum opening, two digits and the zero
    char Deflection[3] = {}; // lateral deflection, two digits and the zero
    std::uint16_t Right = 0; // BST_CHECKED: the deflection is to the right
    std::uint16_t Left = 0;  // BST_CHECKED: the deflection is to the left
};
static_assert(sizeof(TQSTransferBuffer) == 10, "the dialog transfers 10 bytes");

class CLY_EXPORT TQSDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 6080;
    static constexpr int kOpeningId = 1501;
    static constexpr int kSideGroupId = 1502;
    static constexpr int kRightId = 1511;
    static constexpr int kLeftId = 1512;
    static constexpr int kDeflectionId = 1513;
    static constexpr int kMinOpening = 1;
    static constexpr int kMaxOpening = 60;
    static constexpr int kMaxDeflection = 15;

    // `module` defaults to the joint-vibration library's module, which
    // holds the dialog's template.
    TQSDialog(OWL::TWindow* parent, OWL::TResId resId, TQSTransferBuffer* buffer,
              OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TQSDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Takes the controls into the buffer; closes only with an opening of 1
    // to 60 and a deflection of 0 to 15 (no message: the dialog stays).
    bool CanClose() override;
    // Enter on the OK button closes; elsewhere it moves on to the next
    // control.
    void CmOk() override;

    OWL::TEdit* OpeningEdit() const { return Opening; }
    OWL::TEdit* DeflectionEdit() const { return Deflection; }
    OWL::TRadioButton* RightButton() const { return Right; }
    OWL::TRadioButton* LeftButton() const { return Left; }

    static void AddDialogResource(win::ResourceModule& resources);

private:
    OWL::TEdit* Opening;
    OWL::TEdit* Deflection;
    OWL::TRadioButton* Right;
    OWL::TRadioButton* Left;
    TQSTransferBuffer* Buffer;
};

// The whole number a dialog text holds (blanks around it allowed), -1 when
// it holds none.
CLY_EXPORT int QSNumberFromText(const char* text);

// A buffer for the dialog: the opening and |deflection| as "%2d" texts,
// Right checked for a negative deflection, Left otherwise.
CLY_EXPORT TQSTransferBuffer MakeQSTransferBuffer(int opening, int deflection);

// The signed deflection of an accepted buffer: negative to the right.
CLY_EXPORT int QSDeflection(const TQSTransferBuffer& buffer);
