#pragma once

// The export of chosen groups of settings to a registry script for another
// computer: the form that asks for the file and the groups, and the text.

#include "app/settings/SettingsForm.h"

#include <string>

namespace calyra {

// "Export Settings": a file name and four groups.
class TExportSettingsForm : public TSettingsForm {
public:
    // All four groups ticked.
    TExportSettingsForm();

    // The edit shows ExportFileName.
    void FormShow();
    // Asks for a file name with a save dialog; a chosen one goes to PathEdit.
    void BrowseButtonClick();
    // False (the form stays open) while PathEdit is empty; otherwise takes
    // the file name, with ".reg" added when it holds no ".reg", and the
    // ticked groups.
    bool OKButtonClick();

    std::unique_ptr<QDialog> CreateDialog() override;

    static const char* const Explanation;

    // Controls.
    std::string PathEdit;
    bool ColorsCheckBox = true;
    bool CommentsCheckBox = true;
    bool FontsCheckBox = true;
    bool PresetsCheckBox = true;

    // Results.
    bool ExportColors = false;
    bool ExportComments = false;
    bool ExportFonts = false;
    bool ExportPresets = false;
    std::string ExportFileName;
};

// The registry script of the chosen groups of the settings key of
// `iniFileName` below the program key, lines ended by CR LF.
std::string SettingsExportText(const std::string& iniFileName, bool colors, bool comments,
                               bool fonts, bool presets);

} // namespace calyra
