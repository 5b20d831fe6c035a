#include "platform/owl/ComboBoxData.h"

namespace OWL {

TComboBoxData::TComboBoxData() = default;
TComboBoxData::~TComboBoxData() = default;

void TComboBoxData::AddString(const char* text, bool isSelected) {
    Strings.emplace_back(text ? text : "");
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

} // namespace OWL
