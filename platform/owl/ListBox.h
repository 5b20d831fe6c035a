#pragma once

// TListBox: a single-selection list box over a QListWidget, and
// TListBoxData, its transfer data (the item texts and the selection).
//
// Its parent hears LBN_SELCHANGE when the user changes the selection and
// LBN_DBLCLK when the user double-clicks an item (WM_COMMAND with the
// control). With LBS_SORT in its style when it is made, the list keeps its
// items in alphabetical order (without regard to case).
//
// Transfer: the dialog's buffer holds a pointer to the caller's
// TListBoxData. Setting data fills the list with the strings and selects
// the selected one; getting data writes back the list's strings in their
// current order and the selection.

#include "platform/owl/Controls.h"
#include "shared/Export.h"

#include <string>
#include <vector>

constexpr UINT LBS_NOTIFY = 0x0001;
constexpr UINT LBS_SORT = 0x0002;
constexpr UINT LBS_MULTIPLESEL = 0x0008;
constexpr UINT LBS_EXTENDEDSEL = 0x0800;
constexpr int LB_ERR = -1;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;

namespace OWL {

class CLY_EXPORT TListBoxData {
public:
    // Appends an item; when `isSelected`, it becomes the selection.
    void AddString(const char* text, bool isSelected = false);
    // Selects item `index` (-1: none).
    void Select(int index);
    void Clear();

    const std::vector<std::string>& GetStrings() const { return Strings; }
    int GetSelIndex() const { return SelIndex; }
    int GetSelCount() const { return SelIndex >= 0 ? 1 : 0; }
    // The selected text; empty without a selection.
    std::string GetSelString() const;
    // The selection of a list of several selected items, in ascending
    // order (the single selection is its first entry).
    const std::vector<int>& GetSelIndices() const { return SelIndices; }
    // Adds item `index` to the selection of several items.
    void SelectAlso(int index);

private:
    std::vector<std::string> Strings;
    int SelIndex = -1;
    std::vector<int> SelIndices;
};

class CLY_EXPORT TListBox : public TControl {
public:
    TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
    TListBox(TWindow* parent, int resourceId, TModule* module = nullptr);

    static const TResponseTable<TListBox> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    const char* GetClassName() override { return "LISTBOX"; }

    int GetCount() const;
    // The text of item `index`; empty when there is none.
    std::string GetString(int index) const;
    // Copies item `index` into `buffer` (at most size - 1 bytes); returns
    // its length, LB_ERR when there is no such item.
    int GetString(char* buffer, int size, int index) const;
    int GetStringLen(int index) const;
    // Adds at the end, or in its sorted place; returns the new index.
    int AddString(const char* text);
    // Inserts at `index` (-1: the end); returns the index or LB_ERR.
    int InsertString(const char* text, int index);
    // Deletes item `index`; returns the count left or LB_ERR.
    int DeleteString(int index);
    void ClearList();

    int GetSelIndex() const;
    // Selects item `index` (-1 clears the selection); LB_ERR when out of range.
    int SetSelIndex(int index);
    // Selects the first item after `startIndex` (-1: from the start; the
    // search wraps round) that begins with `prefix`, without regard to
    // case; returns its index or LB_ERR.
    int SetSelString(const char* prefix, int startIndex);
    // The item shown first; SetTopIndex scrolls item `index` to the top.
    int GetTopIndex() const;
    int SetTopIndex(int index);

    // A list of several selected items: the selected indices in ascending
    // order; SetSel adds item `index` to the selection or takes it out
    // (LB_ERR when there is no such item).
    std::vector<int> GetSelIndexes() const;
    int SetSel(int index, bool select);
    int GetSelCount() const;

    // Gives or takes the sort style; given, the items are sorted at once
    // (the selected item stays selected).
    void SetSorted(bool sorted);

    UINT Transfer(void* buffer, TTransferDirection direction) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    bool UsesBackBuffer() const override { return false; }
    void SetupWindow() override;

private:
    bool IsSorted() const { return (Attr.Style & LBS_SORT) != 0; }
    bool IsMultiple() const { return (Attr.Style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0; }
    // The selected items of a list of several selected items.
    std::vector<int> MultiSelection;
    void ShowMultiSelection();
    // The list as it stands before the widget is made (and after it goes).
    std::vector<std::string> Items;
    int Selection = -1;
    int Top = 0;
    void SyncFromWidget();
    void ShowItems();
};

} // namespace OWL
