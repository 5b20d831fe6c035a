#pragma once

// TLabelBar: the strip of edit boxes over the top of a sweep view with
// which the user edits the section headers of a paused recording, one
// edit per section, each lying over its section. The bar edits a transfer
// record owned by the sweep view; the sweep view writes the record back
// into the recording when the bar closes (unless it was cancelled).

#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "shared/Export.h"

// The bar's transfer buffer: text i belongs to section i.
struct TLabelTransferRec {
    static constexpr int MaxSections = 11;
    static constexpr int TextLength = 100;
    char Text[MaxSections][TextLength] = {};
};

// Message the bar posts to its parent when the user ends it with Enter.
constexpr UINT WM_LABELBARDONE = 0x8025;

class CLY_EXPORT TLabelBar : public OWL::TDialog {
public:
    static constexpr int FirstEditId = 981;

    // The parent (the sweep view), the number of sections (1 to 11), the
    // transfer record (not owned), the x where the first section starts,
    // the right edge of each section, the dialog resource and the module.
    TLabelBar(OWL::TWindow* parent, int sections, TLabelTransferRec* record, int left,
              int* rights, OWL::TResId resId, OWL::TModule* module);
    ~TLabelBar() override;

    static const OWL::TResponseTable<TLabelBar> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Cancel marks the bar cancelled; OK posts WM_LABELBARDONE to the
    // parent; both then close the bar as a dialog. A change in any edit
    // copies the edits into the transfer record.
    LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;

    bool Cancelled() const { return IsCancelled; }
    int Sections() const { return NumSections; }
    OWL::TEdit* GetEdit(int section) const;

protected:
    // The dialog's set-up, then the layout over the sections, then the
    // focus on the first edit.
    void SetupWindow() override;

private:
    OWL::TEdit* Edits[TLabelTransferRec::MaxSections] = {};
    int NumSections;
    TLabelTransferRec* Record;
    int Rights[TLabelTransferRec::MaxSections] = {};
    int LeftEdge;
    bool IsCancelled = false;
};
