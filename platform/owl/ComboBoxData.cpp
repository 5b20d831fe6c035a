/*
 * Stores a combo box's item texts and its selection, held as an index and a text that change
 * together; index -1 goes with free text or no selection.
 */
#include "platform/owl/ComboBoxData.h"

namespace OWL {

TComboBoxData::TComboBoxData() = default;
TComboBoxData::~TComboBoxData() = default;

void TComboBoxData::AddString(const char* text, bool isSelected) {
    Strings.emplace_back(text ? text : "");
    // A later selected item replaces an earlier one, so the last wins.
    if (isSelected) {
        SelIndex = static_cast<int>(Strings.size()) - 1;
        Selection = Strings.back();
    }
}

void TComboBoxData::Clear() {
    Strings.clear();
    SelIndex = -1;
    Selection.clear();
}

void TComboBoxData::Select(int index) {
    if (index >= 0 && index < static_cast<int>(Strings.size())) {
        SelIndex = index;
        Selection = Strings[static_cast<std::size_t>(index)];
    } else {
        SelIndex = -1;
        Selection.clear();
    }
}

void TComboBoxData::SelectString(const char* text) {
    const std::string wanted = text ? text : "";
    for (std::size_t i = 0; i < Strings.size(); ++i) {
        if (Strings[i] == wanted) {
            Select(static_cast<int>(i));
            return;
        }
    }
    // Unmatched text is kept, letting a combo box show it in its edit field.
    SelIndex = -1;
    Selection = wanted;
}

} // namespace OWL
