/*
 * Takes three numbers from the user, checks them, and hands them back through the form's public
 * fields. The constructor builds the rows and turns the given scale into a percentage. FormShow
 * fills the edits when the window appears, and OKButtonClick reads them back and decides whether
 * the form may close. Ratio changes meaning on the way: it is a percentage until OK reads a usable
 * one, and a scale after that.
 */
#include "app/acquisition/ToothWidthForm.h"

#include "app/acquisition/FormNumbers.h"

#include "app/shell/ShowWatcher.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace calyra {

namespace {

// All four bounds are exclusive: a tooth width of exactly 2.0 is refused.
constexpr float kMinimumToothWidth = 2.0f;
constexpr float kShortestShimbashi = 5.0f;
constexpr float kLongestShimbashi = 30.0f;
constexpr float kSmallestScale = 1.0f;

QString Formatted(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.1f", static_cast<double>(value));
    return QString::fromLatin1(text);
}

// The whole text as a number (blanks around it allowed); false when it is
// none.
bool ReadNumber(const QString& text, float& value) {
    // Parsed as a double and then narrowed; on failure `value` keeps what it held.
    double number = 0.0;
    if (!ReadFiniteNumber(text, number)) {
        return false;
    }
    value = static_cast<float>(number);
    return true;
}

} // namespace

TToothWidthForm::TToothWidthForm(float toothWidth, float shimbashi, float scale)
    : TShellForm(nullptr, 332, 203, "Enter Shimbashi Measurements", false), ToothWidth(toothWidth),
      Shimbashi(shimbashi), Ratio(100.0f / (scale == 0.0f ? kUsualScale : scale)) {
    QFont font("Tahoma");
    font.setPixelSize(13);
    GetDialog()->setFont(font);
    const char* labels[] = {"Shimbashi Measurement (mm)", "Tooth Width (mm)",
                            "Height to Width Percentage"};
    // Same order as the labels, so each row's edit lands in the matching member.
    QLineEdit** edits[] = {&ShimbashiEdit, &WidthEdit, &RatioEdit};
    for (int row = 0; row < 3; ++row) {
        const int y = 24 + row * 40;
        QLabel* label = AddLabel(20, y + 4, 206, 18, false);
        label->setText(labels[row]);
        *edits[row] = new QLineEdit(GetDialog());
        (*edits[row])->setGeometry(232, y, 80, 26);
    }
    // mrNone keeps the button from closing the form by itself; the callback closes it once the
    // values pass.
    OKButton = AddButton("OK", 72, 156, 75, 27, mrNone, true, [this] {
        if (OKButtonClick()) {
            EndModal(mrOk);
        }
    });
    CancelButton = AddButton("Cancel", 184, 156, 75, 27, mrCancel, false);
    GetDialog()->installEventFilter(new ShowWatcher(GetDialog(), [this] { FormShow(); }));
}

// Expects Ratio to be still the percentage, as the constructor left it: a scale of 1.25 shows as
// 80.0. A measurement of 0 leaves its edit empty.
void TToothWidthForm::FormShow() {
    ShimbashiEdit->setText(Shimbashi > 0.0f ? Formatted(Shimbashi) : QString());
    WidthEdit->setText(ToothWidth > 0.0f ? Formatted(ToothWidth) : QString());
    RatioEdit->setText(Formatted(Ratio));
}

bool TToothWidthForm::OKButtonClick() {
    bool valid = ReadNumber(WidthEdit->text(), ToothWidth);
    // `valid` stands last so that this edit is read even when the first one failed.
    valid = ReadNumber(ShimbashiEdit->text(), Shimbashi) && valid;
    float percentage = 0.0f;
    // Requiring a percentage above 0 also keeps the division from meeting zero; 80 gives 1.25.
    if (ReadNumber(RatioEdit->text(), percentage) && percentage > 0.0f) {
        Ratio = 100.0f / percentage;
    } else {
        valid = false;
    }
    // A scale above 1 is the same as a percentage below 100.
    if (valid && ToothWidth > kMinimumToothWidth && Shimbashi > kShortestShimbashi &&
        Shimbashi < kLongestShimbashi && Ratio > kSmallestScale) {
        return true;
    }
    MessageBeep(MB_ICONASTERISK);
    return false;
}

} // namespace calyra
