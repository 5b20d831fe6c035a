#pragma once

// "Select a Trace": the list of the recordings found in an old trace
// folder, of which the user picks one or several (the first is picked to
// begin with). A double click takes the selection as OK does. The list
// keeps the order of the caller's items, so the selected indices address
// them directly.

#include "platform/owl/Dialog.h"
#include "platform/owl/ListBox.h"

class TImportFileDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 25150;
    static constexpr int kListId = 25151;

    TImportFileDialog(OWL::TWindow* parent, OWL::TResId resId, OWL::TListBoxData& data,
                      OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TImportFileDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void CmListDoubleClick();

    OWL::TListBox* List;

    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    OWL::TListBoxData* Data;
};
