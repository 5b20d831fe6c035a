/*
 * Builds the reminder dialog and carries its two public values through one modal run. The caller
 * sets Interval and Days; ShowModal puts them into the widgets, runs the dialog and reads the
 * chosen radio button back into Interval before it returns.
 */
#include "app/patients/BackupReminderForm.h"

#include "platform/win/MessageBox.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The position is also the button id and the value kept in Interval, so "Weekly" is 1; another
// order would change the meaning of values callers already hold.
constexpr const char* kIntervalItems[] = {"Daily", "Weekly", "Monthly"};

} // namespace

TBackupReminderForm::TBackupReminderForm(HWND parent)
    : TShellForm(parent, 338, 214, "Backup Reminder", false) {
    DaysLabel = AddLabel(16, 20, 200, 16, false);
    DaysLabel->setText(ToQt("Days since the last backup:"));

    NumberOfDays = AddLabel(216, 8, 106, 36, false);
    QFont large(QStringLiteral("Tahoma"));
    large.setPixelSize(25);
    NumberOfDays->setFont(large);
    NumberOfDays->setStyleSheet(QStringLiteral("color: red;"));

    IntervalGroup = new QGroupBox(ToQt("Reminders"), GetDialog());
    IntervalGroup->setGeometry(16, 52, 306, 58);
    auto* row = new QHBoxLayout(IntervalGroup);
    IntervalButtons = new QButtonGroup(IntervalGroup);
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(ToQt(kIntervalItems[i]), IntervalGroup);
        IntervalButtons->addButton(radio, i);
        row->addWidget(radio);
    }

    QuestionLabel = AddLabel(16, 122, 306, 34, true);
    QuestionLabel->setText(ToQt("Would you like to make a backup copy of the database now?"));

    YesButton = AddButton("Yes", 72, 170, 80, 26, IDYES, true);
    NoButton = AddButton("No", 186, 170, 80, 26, IDNO, false);
}

TBackupReminderForm::~TBackupReminderForm() = default;

// Interval is stored after either answer, so a choice made before No still counts. A result other
// than IDYES, such as IDCANCEL, becomes IDNO.
int TBackupReminderForm::ShowModal() {
    FormShow();
    const int result = TShellForm::ShowModal();
    FormClose();
    return result == IDYES ? IDYES : IDNO;
}

void TBackupReminderForm::FormShow() {
    if (QAbstractButton* item = IntervalButtons->button(Interval)) {
        item->setChecked(true);
    } else if (QAbstractButton* checked = IntervalButtons->checkedButton()) {
        // An index outside the items selects none of them.
        IntervalButtons->setExclusive(false);
        // An exclusive group keeps its checked button checked, so exclusivity is lifted around
        // this call.
        checked->setChecked(false);
        IntervalButtons->setExclusive(true);
    }
    NumberOfDays->setText(QString::number(Days));
}

void TBackupReminderForm::FormClose() {
    // With no item selected (an index outside them was shown and left
    // alone) the interval stays what it was.
    if (const int chosen = IntervalButtons->checkedId(); chosen >= 0) {
        // checkedId gives -1 for an empty selection, which the test keeps out of Interval.
        Interval = chosen;
    }
}
