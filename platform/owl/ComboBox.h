#pragma once

// TComboBox: a combo box control over a QComboBox: a list of texts with a
// selection and, for the drop-down kind (CBS_DROPDOWN), an edit field.
// Picking an item notifies the parent with CBN_SELCHANGE; typing into the
// edit field with CBN_EDITCHANGE and clears the list selection, as a Windows
// combo box does. The list and selection are kept by the control itself, so
// they can be filled before the window exists.
//
// Its part of a dialog's transfer buffer is a TComboBoxData object: on
// tdSetData the list is filled from the data's items and the data's
// selection is shown; on tdGetData the data receives the items and, as its
// selection, the item chosen or the text typed.

#include "platform/owl/ComboBoxData.h"
#include "platform/owl/Controls.h"
#include "platform/win/WinMessages.h"
#include "shared/Export.h"

#include <string>
#include <vector>

namespace OWL {

// The combo box styles live with the other window styles; these names let
// callers spell them within the window layer's namespace too.
using ::CBS_AUTOHSCROLL;
using ::CBS_DROPDOWN;
using ::CBS_DROPDOWNLIST;
using ::CBS_SIMPLE;
using ::CBS_SORT;
using ::CBS_TYPEMASK;

class CLY_EXPORT TComboBox : public TControl {
public:
    // `textLimit` counts the terminating zero (0: no limit).
    TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style = CBS_DROPDOWN,
              UINT textLimit = 0, TModule* module = nullptr);
    // A combo box of the parent dialog's template.
    TComboBox(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

    const char* GetClassName() override { return "COMBOBOX"; }

    int GetCount() const { return static_cast<int>(Items.size()); }
    // Item `index`, empty when there is none.
    std::string GetString(int index) const;
    int AddString(const char* text);
    void ClearList();
    // The selected item, -1 when none (also after the user typed).
    int GetSelIndex() const { return SelIndex; }
    // Selects item `index`; its text goes into the edit field. An index
    // outside the list (-1 too) clears the selection and the edit field and
    // returns -1; otherwise returns `index`.
    int SetSelIndex(int index);
    // The text in the edit part (the selected item's for a drop-down list).
    std::string GetText() const;
    // Selects the item equal to `text`; when none is, the (limited) text
    // goes into the edit field and no item is selected.
    void SetText(const char* text);
    // Selects characters `start` to `end` of the edit field (CB_SETEDITSEL).
    void SetEditSel(int start, int end);
    UINT GetTextLimit() const { return TextLimit; }

    // The buffer holds a TComboBoxData.
    UINT Transfer(void* buffer, TTransferDirection direction) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    bool UsesBackBuffer() const override { return false; }

private:
    void FillWidget();

    UINT TextLimit;
    std::vector<std::string> Items;
    int SelIndex = -1;
    std::string EditText;
};

} // namespace OWL
