#pragma once

// TComboBox: a combo box control over a QComboBox. Its part of a dialog's
// transfer buffer is a TComboBoxData object: on tdSetData the list is
// filled from the data's items and the data's selection is shown; on
// tdGetData the data receives the items and, as its selection, the item
// chosen or the text typed.

#include "platform/owl/ComboBoxData.h"
#include "platform/owl/Controls.h"
#include "shared/Export.h"

#include <string>

namespace OWL {

// Combo box styles.
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_TYPEMASK = 0x0003;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;

class CLY_EXPORT TComboBox : public TControl {
public:
    // A drop-down combo box (an edit with a list) of the parent dialog's
    // template. `textLimit` counts the terminating zero (0: no limit).
    TComboBox(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

    const char* GetClassName() override { return "COMBOBOX"; }

    int GetCount() const;
    // Item `index`, empty when there is none.
    std::string GetString(int index) const;
    int AddString(const char* text);
    void ClearList();
    int GetSelIndex() const;
    int SetSelIndex(int index);
    // The text in the edit part (the selected item's for a drop-down list).
    std::string GetText() const;
    void SetText(const char* text);
    UINT GetTextLimit() const { return TextLimit; }

    UINT Transfer(void* buffer, TTransferDirection direction) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    bool UsesBackBuffer() const override { return false; }

private:
    UINT TextLimit;
};

} // namespace OWL
