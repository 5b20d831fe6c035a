#pragma once

// "Edit preset section labels": the names of up to 11 sections of the
// recordings of every preset that stops by itself (its wrap option off),
// edited on working copies and taken over on OK.
//
// The form works on plain records of the presets it is given: the opening
// command copies each preset's name, wrap option and labels in, and takes
// the labels and the modified flag back out after OK.

#include "app/settings/SettingsForm.h"

#include <string>
#include <utility>
#include <vector>

namespace calyra {

struct TSectionPreset {
    std::string Name;
    bool Wrap = true;
    std::vector<std::string> Labels; // label n - 1 of section n
    bool Modified = false;
};

class TSectionForm : public TSettingsForm {
public:
    static constexpr int kSections = 11;

    explicit TSectionForm(std::vector<TSectionPreset>& presets);

    void FormShow();
    void PresetListBoxClick(int index);
    void OKButtonClick();
    void FormClose();

    // The grid's 11 values into working copy `index`, and back.
    void StoreGrid(int index);
    void ShowLabels(int index);

    std::unique_ptr<QDialog> CreateDialog() override;

    // The grid's value of the row with key `key`; the row is added when
    // missing (as the value list editor does).
    std::string& GridValue(const std::string& key);

    std::vector<TSectionPreset>& Presets;
    // Controls.
    std::vector<std::string> PresetListBox;
    int PresetSelected = -1;
    // Rows of key and value; the first, with an empty key, is the grid's
    // own row from its design.
    std::vector<std::pair<std::string, std::string>> Grid{{"", ""}};
    // Working copies, one per listed preset.
    std::vector<std::vector<std::string>> Copies;
    int Current = -1;
};

} // namespace calyra
