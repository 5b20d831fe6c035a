#pragma once

// TComboBoxData: the transfer data of a combo box, as OWL has it: the list
// of item texts and the selection (an index into the list, or -1, and the
// selected text).

#include "shared/Export.h"

#include <string>
#include <vector>

namespace OWL {

class CLY_EXPORT TComboBoxData {
public:
    TComboBoxData();
    ~TComboBoxData();

    // Appends an item; when `isSelected`, it becomes the selection.
    void AddString(const char* text, bool isSelected = false);
    // Removes the items and the selection.
    void Clear();
    // A selection that is no item of the list (a combo box's typed text).
    void SetSelection(const std::string& text) {
        SelIndex = -1;
        Selection = text;
    }
    // Makes item `index` the selection (-1 or out of range: none).
    void Select(int index);
    // Makes a text the selection: the first item equal to it, or the text
    // alone (index -1) when no item is.
    void SelectString(const char* text);

    const std::vector<std::string>& GetStrings() const { return Strings; }
    int GetSelIndex() const { return SelIndex; }
    const std::string& GetSelection() const { return Selection; }

private:
    std::vector<std::string> Strings;
    int SelIndex = -1;
    std::string Selection;
};

} // namespace OWL
