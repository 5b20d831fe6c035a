/*
 * Lays a row of edits over adjoining sections and keeps a caller-owned record in step with them.
 * The constructor creates the edits and notes their right edges, SetupWindow places them once the
 * windows exist, and EvCommand copies the edits into the record on their notifications and handles
 * OK and Cancel.
 */
#include "docview/LabelBar.h"

#include <algorithm>

namespace {
constexpr int kBarHeight = 20;
constexpr int kLastEditId = TLabelBar::FirstEditId + TLabelTransferRec::MaxSections;
} // namespace

const OWL::TResponseTable<TLabelBar> TLabelBar::ResponseTable{{&OWL::TDialog::ResponseTable}, {}};

TLabelBar::TLabelBar(OWL::TWindow* parent, int sections, TLabelTransferRec* record, int left,
                     int* rights, OWL::TResId resId, OWL::TModule* module)
    : OWL::TDialog(parent, resId, module),
      NumSections(std::clamp(sections, 0, TLabelTransferRec::MaxSections)), Record(record),
      LeftEdge(left) {
    int x = left;
    for (int i = 0; i < NumSections; ++i) {
        // Each edit starts where the previous one ends: left 40 with rights 100 and 180 gives
        // widths 60 and 80. Without rights each width is 0.
        Rights[i] = rights ? rights[i] : x;
        const char* text = Record ? Record->Text[i] : "";
        Edits[i] = new OWL::TEdit(this, FirstEditId + i, text, x, 0, Rights[i] - x, kBarHeight,
                                  TLabelTransferRec::TextLength, false, module);
        Edits[i]->EnableTransfer();
        x = Rights[i];
    }
    SetTransferBuffer(Record);
}

// The edits are child windows: deleting the dialog deletes them.
TLabelBar::~TLabelBar() = default;

OWL::TEdit* TLabelBar::GetEdit(int section) const {
    return section >= 0 && section < NumSections ? Edits[section] : nullptr;
}

void TLabelBar::SetupWindow() {
    OWL::TDialog::SetupWindow();
    // Starting one pixel further left makes the first edit one pixel wider; after the loop x is
    // the last right edge, which becomes the bar's width.
    int x = LeftEdge - 1;
    for (int i = 0; i < NumSections; ++i) {
        Edits[i]->SetWindowPos(nullptr, x, 0, Rights[i] - x, kBarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        x = Rights[i];
    }
    SetWindowPos(nullptr, -2, -1, x, kBarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (NumSections > 0) {
        Edits[0]->SetFocus();
    }
}

LRESULT TLabelBar::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
    if (hWndCtl && id >= static_cast<UINT>(FirstEditId) && id <= static_cast<UINT>(kLastEditId)) {
        // Whatever the edit reports, the record follows what the edits show.
        if (Record) {
            TransferData(OWL::tdGetData);
        }
    }
    if (id == IDCANCEL) {
        IsCancelled = true;
    } else if (id == IDOK) {
        if (OWL::TWindow* parent = GetParentO()) {
            // Posted, not sent, so the base class handles the command below without waiting for
            // the parent's handler.
            parent->PostMessage(WM_LABELBARDONE, 0, 0);
        }
    }
    return OWL::TDialog::EvCommand(id, hWndCtl, notifyCode);
}
