#pragma once

// "Text Preferences": the graph, summary and narrative fonts of the views,
// each shown with a sample line.

#include "app/settings/SettingsForm.h"

#include <QFont>

#include <string>

namespace calyra {

// A font as the form edits it: face, size (negative: a height in pixels,
// positive: points) and style.
struct TFontChoice {
    std::string Name;
    int Size = -14;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TFontChoice&) const = default;
};

QFont ToQFont(const TFontChoice& font);
TFontChoice FromQFont(const QFont& font);

class TFontSetupForm : public TSettingsForm {
public:
    // The three fonts are the caller's; the form changes them when the user
    // chooses another in the font dialog.
    TFontSetupForm(TFontChoice& graph, TFontChoice& narrative, TFontChoice& summary);

    static const char* const SampleText;

    // The font dialog, starting from `font`; a confirmed choice replaces it.
    static void ChooseFont(TFontChoice& font);
    void GraphFontButtonClick() { ChooseFont(GraphFont); }
    void NarrativeFontButtonClick() { ChooseFont(NarrativeFont); }
    void SummaryFontButtonClick() { ChooseFont(SummaryFont); }

    std::unique_ptr<QDialog> CreateDialog() override;

    TFontChoice& GraphFont;
    TFontChoice& NarrativeFont;
    TFontChoice& SummaryFont;
};

} // namespace calyra
