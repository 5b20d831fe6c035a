#pragma once

// TComboBox: a list of texts with a selection and, for the drop-down kind
// (CBS_DROPDOWN), an edit field. Picking an item notifies the parent with
// CBN_SELCHANGE; typing into the edit field with CBN_EDITCHANGE and clears
// the list selection, as a Windows combo box does. Its transfer data is a
// TComboBoxData: the items and the selection.

#include "platform/owl/ComboBoxData.h"
#include "platform/owl/Controls.h"
#include "shared/Export.h"

#include <string>
#include <vector>

namespace OWL {

class CLY_EXPORT TComboBox : public TControl {
public:
    TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style = CBS_DROPDOWN,
              TModule* module = nullptr);
    TComboBox(TWindow* parent, int resourceId, TModule* module = nullptr);

    const char* GetClassName() override { return "COMBOBOX"; }

    int AddString(const char* text);
    void ClearList();
    int GetCount() const { return static_cast<int>(Items.size()); }
    std::string GetString(int index) const;
    // The selected item, -1 when none (also after the user typed).
    int GetSelIndex() const { return SelIndex; }
    // Selects item `index` (-1: none); its text goes into the edit field.
    void SetSelIndex(int index);
    // The edit field's text (the selected item's for a list without one).
    std::string GetText() const;
    void SetText(const char* text);
    // Selects characters `start` to `end` of the edit field (CB_SETEDITSEL).
    void SetEditSel(int start, int end);

    // The buffer holds a TComboBoxData.
    UINT Transfer(void* buffer, TTransferDirection direction) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    bool UsesBackBuffer() const override { return false; }

private:
    void FillWidget();

    std::vector<std::string> Items;
    int SelIndex = -1;
    std::string EditText;
};

} // namespace OWL
