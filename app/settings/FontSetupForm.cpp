/*
 * Lets the user choose the three text fonts of the views and writes them back to the application's
 * settings. CmFonts copies the settings into three local TFontChoice values, the form edits these
 * through references, and the settings are written only after IDOK. ToQFont and FromQFont
 * translate between the stored form and Qt's at each use of the font dialog or a sample.
 */
#include "app/settings/FontSetupForm.h"

#include "app/shell/CALYRAApp.h"
#include "docview/DisplaySettings.h"
#include "platform/win/MessageBox.h"

#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace calyra {

// The sign of the size picks the unit: -14 becomes 14 pixels, 10 becomes 10 points. Qt takes only
// sizes above 0, so a size of 0 sets nothing and leaves Qt's default.
QFont ToQFont(const TFontChoice& choice) {
    QFont font(ToQt(choice.Name));
    if (choice.Size < 0) {
        font.setPixelSize(-choice.Size);
    } else if (choice.Size > 0) {
        font.setPointSize(choice.Size);
    }
    font.setBold(choice.Bold);
    font.setItalic(choice.Italic);
    font.setUnderline(choice.Underline);
    return font;
}

TFontChoice FromQFont(const QFont& font) {
    TFontChoice choice;
    choice.Name = FromQt(font.family());
    // A QFont knows its size in one unit and reports -1 for the other. A font set to 14 pixels
    // therefore gives -14, and one set to 10 points reports a pixel size of -1 and gives 10.
    choice.Size = font.pixelSize() > 0 ? -font.pixelSize() : font.pointSize();
    choice.Bold = font.bold();
    choice.Italic = font.italic();
    choice.Underline = font.underline();
    return choice;
}

const char* const TFontSetupForm::SampleText = "Vertical Distance: 25.1 mm";

TFontSetupForm::TFontSetupForm(TFontChoice& graph, TFontChoice& narrative, TFontChoice& summary)
    : TSettingsForm("Text Preferences", 377, 313, "MS Sans Serif", 11), GraphFont(graph),
      NarrativeFont(narrative), SummaryFont(summary) {}

void TFontSetupForm::ChooseFont(TFontChoice& font) {
    bool ok = false;
    const QFont chosen =
        QFontDialog::getFont(&ok, ToQFont(font), nullptr, "Font",
                             QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts);
    // After a cancelled font dialog the returned font is not the user's choice, so the old one is
    // kept.
    if (ok) {
        font = FromQFont(chosen);
    }
}

std::unique_ptr<QDialog> TFontSetupForm::CreateDialog() {
    std::unique_ptr<QDialog> dialog = NewDialog();
    QDialog* d = dialog.get();
    auto* layout = new QVBoxLayout(d);
    struct Row {
        const char* caption;
        const char* panelName;
        TFontChoice* font;
    };
    // The summary row is shown before the narrative row, while the constructor takes the narrative
    // font before the summary font. Each row binds its caption to its font by address, so the rows
    // can be reordered freely.
    const Row rows[] = {{"Graph Text", "GraphTextPanel", &GraphFont},
                        {"Summary Text", "SummaryTextPanel", &SummaryFont},
                        {"Narrative Text", "NarrativeTextPanel", &NarrativeFont}};
    for (const Row& row : rows) {
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(row.caption), 0, 0);
        grid->addWidget(new QLabel("Example"), 0, 1);
        auto* button = new QPushButton("Choose Style");
        auto* panel = new QLabel(SampleText);
        panel->setObjectName(row.panelName);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->setMinimumHeight(44);
        panel->setFont(ToQFont(*row.font));
        // The handler needs its own copy of the pointer, because the rows end with this function.
        // The font it points to belongs to the form's caller and must outlive the dialog.
        TFontChoice* font = row.font;
        QObject::connect(button, &QPushButton::clicked, [font, panel] {
            ChooseFont(*font);
            panel->setFont(ToQFont(*font));
        });
        grid->addWidget(button, 1, 0);
        grid->addWidget(panel, 1, 1);
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);
    }
    // There is nothing to validate or copy on OK, since each confirmed font choice has already
    // changed the caller's value.
    QObject::connect(AddOkCancelRow(d, layout, false).ok, &QPushButton::clicked, d, &QDialog::accept);
    return dialog;
}

} // namespace calyra

void CALYRAApp::CmFonts() {
    auto fromSetting = [](const char* name, int size, int weight) {
        calyra::TFontChoice font;
        font.Name = name;
        font.Size = size;
        // Weights are reduced to two states: only exactly 700 counts as bold, and any other weight
        // is shown as regular and goes back as 400 after OK.
        font.Bold = weight == 700;
        return font;
    };
    calyra::TFontChoice graph = fromSetting(FontName(), FontSize(), FontStyle());
    calyra::TFontChoice narrative =
        fromSetting(NarrativeFontName(), NarrativeFontSize(), NarrativeFontStyle());
    calyra::TFontChoice summary =
        fromSetting(SummaryFontName(), SummaryFontSize(), SummaryFontStyle());
    calyra::TFontSetupForm form(graph, narrative, summary);
    // The form changes its fonts at once, even if it is cancelled later. Cancelling has no effect
    // on the settings only because the form works on local copies and this return skips the
    // writing.
    if (form.ShowModal() != IDOK) {
        return;
    }
    // Italic, underline and colour are not kept.
    FontStyle(graph.Bold ? 700 : 400);
    FontSize(-std::abs(graph.Size));
    FontName(graph.Name.c_str());
    NarrativeFontStyle(narrative.Bold ? 700 : 400);
    NarrativeFontSize(-std::abs(narrative.Size));
    NarrativeFontName(narrative.Name.c_str());
    SummaryFontStyle(summary.Bold ? 700 : 400);
    SummaryFontSize(-std::abs(summary.Size));
    SummaryFontName(summary.Name.c_str());
}
