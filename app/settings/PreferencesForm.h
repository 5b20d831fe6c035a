#pragma once

// "Preferences": the program switches of the Setup menu's preferences
// command, the JVA metronome sound and the noise removal frequency.

#include "app/settings/SettingsForm.h"
#include "platform/win/WinTypes.h"

#include <string>

namespace calyra {

class TPreferencesForm : public TSettingsForm {
public:
    explicit TPreferencesForm(std::string helpFile);

    // The controls take the fields.
    void FormShow();
    // The fields take the controls and true is returned. A frequency that
    // is no whole number of 0 or more is refused with a message: nothing
    // is taken and the form stays open.
    bool OKButtonClick();
    // The form's help topic.
    void HelpButtonClick() const;

    std::unique_ptr<QDialog> CreateDialog() override;

    static const char* const MetronomeItems[3];
    static const char* const kBadFrequencyText;
    static constexpr DWORD_PTR kHelpContext = 126;

    // Fields.
    std::string HelpFile;
    bool AutoZoomField = true;
    bool AutoRecordField = true;
    bool AutoPauseField = false;
    bool MirrorQueryField = true;
    bool LargeIconsField = true;
    bool WebSiteField = true;
    int MetronomeSound = 2; // 0 quiet, 1 PC speaker, 2 sound card
    int NoiseFrequency = 60;
    bool ShowNameField = true;

    // Controls.
    bool AutoZoom = true;
    bool AutoRecord = true;
    bool AutoPause = false;
    bool LargeIcons = true;
    bool SeminarDates = true;
    bool AutoMirrorQuery = true;
    bool ShowName = true;
    int Metro = 2;
    std::string NoiseFrequencyText;
};

} // namespace calyra
