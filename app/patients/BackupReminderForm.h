#pragma once

// TBackupReminderForm: "Backup Reminder". Shown on closing when the last
// backup of the database is older than the reminder interval: it shows the
// days since that backup in large red type, lets the user choose how often
// to be reminded (Daily, Weekly, Monthly) and asks whether to back the
// database up now. It ends with Yes (IDYES) or No (IDNO); the form has no
// close icon, and a close by any other way counts as No.

#include "app/shell/ShellForm.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

class TBackupReminderForm : public TShellForm {
public:
    explicit TBackupReminderForm(HWND parent);
    ~TBackupReminderForm() override;

    // FormShow, the modal run, FormClose: IDYES or IDNO.
    int ShowModal();

    // Selects item Interval of IntervalGroup and shows Days in NumberOfDays.
    void FormShow();
    // Stores the selected item's index into Interval (unchanged when none
    // is selected).
    void FormClose();

    // The reminder interval shown and chosen: 0 daily, 1 weekly, 2 monthly.
    int Interval = 1;
    // Days since the last backup.
    int Days = 0;

    QLabel* DaysLabel = nullptr;
    QLabel* NumberOfDays = nullptr;
    QLabel* QuestionLabel = nullptr;
    QGroupBox* IntervalGroup = nullptr;
    QButtonGroup* IntervalButtons = nullptr; // ids 0, 1, 2: "Daily", "Weekly", "Monthly"
    QPushButton* YesButton = nullptr;
    QPushButton* NoButton = nullptr;
};
