#pragma once

// "Choose Graph Colors" (dialog 2100): the 27 graph colours, edited by item
// with red, green and blue scroll bars or numbers and shown in a swatch,
// and the named colour schemes: chosen, created, deleted, restored to the
// defaults, turned grey and saved with "Apply" or OK.

#include "app/settings/ClyColorScheme.h"
#include "app/settings/SettingsForm.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace calyra {

// The caller's record: item texts, the scheme list, the current scheme's
// name (at most 19 characters) and the colours being edited.
struct ColorDialogRecord {
    std::vector<std::string> ItemNames;
    std::vector<std::string> SchemeNames;
    int SchemeSelection = -1;
    std::string SchemeName;
    std::array<OWL::TColor, 29> Colors{};
};

// The swatch of the selected colour: filled with it, framed in black.
class TColorSwatch : public QWidget {
public:
    explicit TColorSwatch(QWidget* parent = nullptr);
    static const char* GetClassName() { return "ColorSwatch"; }
    void SetColor(OWL::TColor color);
    OWL::TColor GetColor() const { return Color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OWL::TColor Color;
};

class TColorDialog : public TSettingsForm {
public:
    static constexpr int kMaxSchemeName = 19;
    enum Part { Red = 0, Green = 1, Blue = 2 };

    // Reads the scheme names from the registry into the record.
    explicit TColorDialog(ColorDialogRecord& record);

    int Execute() { return ShowModal(); }

    void SetupWindow();
    void ShowColor(OWL::TColor color);
    void UpdateColor();
    void ItemSelected(int index);
    void ColorScrolled(Part part, int position);
    void ColorEdited(Part part, const std::string& text);
    void GrayscaleClicked(bool ticked);
    void CmDefault();
    void SchemeSelected(int index);
    void CmNewScheme();
    void CmDeleteScheme();
    void CmApply();
    // OK: false (the dialog stays open) when the user does not want colours
    // that vanish in the background.
    bool CanClose();

    std::unique_ptr<QDialog> CreateDialog() override;

    // Asks for a new scheme name; false when cancelled. Tests replace it.
    std::function<bool(std::string& name)> AskSchemeName;

    ColorDialogRecord& Record;
    int Selected = 0;
    bool Grayscale = false;
    bool GrayscaleTicked = false;
    std::array<bool, 3> Guards{};
    ClyColorScheme WorkingScheme;
    // Controls.
    std::array<std::string, 3> Edits;
    std::array<int, 3> Scrolls{};
    OWL::TColor SwatchColor;
    bool ApplyEnabled = false;
    std::string ComboText;

private:
    OWL::TColor& ItemColor(int i) { return Record.Colors[static_cast<std::size_t>(i)]; }
    // Refreshes the Qt controls from the state above (while the dialog shows).
    std::function<void()> Refresh;
};

} // namespace calyra
