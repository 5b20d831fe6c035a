#pragma once

// The "Image Library" dialog of a reference-image library: the pictures'
// descriptions in a list of several selectable items, the switch "Include
// Image Description" and, for the stage libraries, a "Characteristics"
// button that opens the stage's help topic.
//
// The caller's TImageTransferRecord carries the list in and the choice
// out: OK (or a double click on an item) stores the selection into the
// record's list data, the focused item's index and text, and the switch.
// Cancel leaves the record as it was.
//
// (The image library has a dialog of the same name for a picture's title
// and description; this one is the program's own.)

#include "platform/owl/CheckBox.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/ListBox.h"
#include "platform/win/Resources.h"

#include <cstdint>
#include <string>

namespace calyra {

struct TImageTransferRecord {
    std::uint16_t IncludeDescription = 0; // 0 or 1
    OWL::TListBoxData* ListData = nullptr;
    int SelectedIndex = -1;
    std::string SelectedText;
};

class TImageDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 25200;
    static constexpr int kListId = 25201;
    static constexpr int kIncludeDescriptionId = 25202;
    static constexpr int kCharacteristicsId = 25203;
    static constexpr int kHelpId = 9;
    // The help topic of the dialog's Help button.
    static constexpr DWORD_PTR kHelpTopic = 103;

    // `helpContext` 0: no characteristics topic (the button stays disabled).
    TImageDialog(OWL::TWindow* parent, const char* caption, TImageTransferRecord* record,
                 int helpContext, OWL::TResId resId = kDialogId, OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TImageDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void CmOk() override;
    void CmHelp();
    void CmCharacteristics();

    OWL::TCheckBox* IncludeDescription;
    OWL::TListBox* List;
    OWL::TButton* Characteristics;

    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    TImageTransferRecord* Record;
    int HelpContext;
    std::string Caption;
};

} // namespace calyra
