/*
 * Edits twelve limits in two groups of low and high values. The constructor builds both groups and
 * stores each edit in its member, FormShow copies Limits into the edits, and OKButtonClick copies
 * them back once all of them pass. The screen runs low then high while Limits runs high then low,
 * and EditOf is the one place that translates between the two orders.
 */
#include "app/acquisition/VexaCalibrationForm.h"

#include "app/acquisition/FormNumbers.h"

#include "app/shell/ShowWatcher.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 472;
constexpr int kHeight = 196;
// Two groups, the gap of 16 and the margins of 12 make up the form's width: 12 + 216 + 16 + 216 +
// 12 = 472.
constexpr int kGroupWidth = 216;
constexpr int kGroupHeight = 136;

// Shortest text that reads back as the same number ("3", "1.3", "-0.9").
QString FloatText(double value) {
    char text[40];
    // Fifteen significant digits are what a double keeps of a decimal text, so 0.1 shows as "0.1"
    // without a tail of rounding digits.
    std::snprintf(text, sizeof text, "%.15g", value);
    return QString::fromLatin1(text);
}


// A group box with the rows "Vertical", "A/P", "Lateral" and the columns
// "Low" and "High"; `edits` receives the low and high edit of each row.
QGroupBox* AddLimitGroup(QWidget* parent, const char* title, int x,
                         std::array<QLineEdit**, 6> edits) {
    // The labels and edits become children of the group and the group a child of `parent`, so Qt
    // deletes them with the form.
    auto* group = new QGroupBox(QString::fromLatin1(title), parent);
    group->setGeometry(x, 8, kGroupWidth, kGroupHeight);
    auto addLabel = [group](const char* text, int lx, int ly, int w) {
        auto* label = new QLabel(QString::fromLatin1(text), group);
        label->setGeometry(lx, ly, w, 18);
    };
    addLabel("Low", 86, 20, 50);
    addLabel("High", 150, 20, 50);
    const char* rows[3] = {"Vertical", "A/P", "Lateral"};
    for (int row = 0; row < 3; ++row) {
        const int y = 42 + row * 30;
        addLabel(rows[row], 10, y + 3, 70);
        // Column 0 is low and column 1 high, so the A/P high edit goes to entry 1 * 2 + 1 = 3 of
        // `edits`.
        for (int column = 0; column < 2; ++column) {
            auto* edit = new QLineEdit(group);
            edit->setGeometry(84 + column * 64, y, 58, 22);
            *edits[static_cast<std::size_t>(row * 2 + column)] = edit;
        }
    }
    return group;
}

} // namespace

TVexaCalibrationForm::TVexaCalibrationForm(HWND parent,
                                           const std::array<double, kLimitCount>& limits)
    : TShellForm(parent, kWidth, kHeight, "Vexa Calibration Limits", false), Limits(limits) {
    GetDialog()->setObjectName("VexaCalibrationForm");
    // The edits are passed low before high, as AddLimitGroup lays them out, not in the order of
    // Limits.
    AddLimitGroup(GetDialog(), "CO", 12,
                  {&CO_V_Low_Edit, &CO_V_Hi_Edit, &CO_AP_Low_Edit, &CO_AP_Hi_Edit, &CO_L_Low_Edit,
                   &CO_L_Hi_Edit});
    AddLimitGroup(
        GetDialog(), "Rest", 12 + kGroupWidth + 16,
        {&R_V_Low_Edit, &R_V_Hi_Edit, &R_AP_Low_Edit, &R_AP_Hi_Edit, &R_L_Low_Edit, &R_L_Hi_Edit});
    // mrNone leaves the closing to the callback, so a refused value keeps the form open.
    OKButton = AddButton("OK", kWidth / 2 - 92, 156, 80, 27, mrNone, true, [this] {
        if (OKButtonClick()) {
            EndModal(mrOk);
        }
    });
    CancelButton = AddButton("Cancel", kWidth / 2 + 12, 156, 80, 27, mrCancel, false);
    GetDialog()->installEventFilter(new ShowWatcher(GetDialog(), [this] { FormShow(); }));
}

// `index` must lie between 0 and kLimitCount - 1. Even indexes are high limits and odd ones low: 2
// is the CO group's A/P high, 3 its low.
QLineEdit* TVexaCalibrationForm::EditOf(int index) const {
    QLineEdit* const edits[kLimitCount] = {
        CO_V_Hi_Edit, CO_V_Low_Edit, CO_AP_Hi_Edit, CO_AP_Low_Edit, CO_L_Hi_Edit, CO_L_Low_Edit,
        R_V_Hi_Edit,  R_V_Low_Edit,  R_AP_Hi_Edit,  R_AP_Low_Edit,  R_L_Hi_Edit,  R_L_Low_Edit};
    return edits[index];
}

void TVexaCalibrationForm::FormShow() {
    for (int i = 0; i < kLimitCount; ++i) {
        EditOf(i)->setText(FloatText(Limits[static_cast<std::size_t>(i)]));
    }
}

bool TVexaCalibrationForm::OKButtonClick() {
    // The edits are read into a copy, so a failure at any of them leaves Limits whole.
    std::array<double, kLimitCount> edited{};
    bool valid = true;
    for (int i = 0; i < kLimitCount && valid; ++i) {
        valid = ReadFiniteNumber(EditOf(i)->text(), edited[static_cast<std::size_t>(i)]);
    }
    // Each high limit at least its low one, in pairs (high, low).
    for (std::size_t pair = 0; pair < kLimitCount && valid; pair += 2) {
        // With high -2 and low -1 the pair fails; with both at 3 it passes.
        valid = edited[pair] >= edited[pair + 1];
    }
    if (!valid) {
        MessageBox(nullptr, "Check values", "Error", MB_OK);
        return false;
    }
    // Reached only after each number and each pair has passed.
    Limits = edited;
    return true;
}
