#pragma once

// The modal list dialogs: TChoiceDialog picks one item of the caller's
// list (a double click on an item takes it at once), TOrderDialog moves
// the items up and down. Both exchange the caller's TListBoxData through
// the transfer buffer: OK writes back the strings in their current order
// and the selection, Cancel leaves the data untouched. Both centre
// themselves over their parent.

#include "app/shell/SearchableListBox.h"
#include "platform/owl/Dialog.h"

class TChoiceDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 26000;
    static constexpr int kListId = 26001;

    TChoiceDialog(OWL::TWindow* parent, OWL::TResId resId, const char* caption,
                  OWL::TListBoxData& data, bool sorted, OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TChoiceDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    bool HasSelection() const;
    void CmListDoubleClick();

    TSearchableListBox* List;

    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    bool Sorted;
    OWL::TListBoxData* Data;
};

class TOrderDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 1780;
    static constexpr int kUpId = 1781;
    static constexpr int kDownId = 1782;
    static constexpr int kListId = 1783;

    TOrderDialog(OWL::TWindow* parent, OWL::TResId resId, const char* caption,
                 OWL::TListBoxData& data, OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TOrderDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void CmMoveUp();
    void CmMoveDown();

    TSearchableListBox* List;

    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    // Moves the selected item from `from` to `to`, where it stays selected.
    void MoveItem(int from, int to);

    OWL::TListBoxData* Data;
};
