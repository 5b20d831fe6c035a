#pragma once

// The update set-up dialog ("Internet Update Setup", command 129) and the
// dialog that offers a downloaded program update ("Program Updates Ready").

#include "app/shell/ShellForm.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

// TUpdateRestartDialog: "Close && Update Now" ends with 6, "Update on Exit"
// with 7, "Cancel Update" (and Escape) with 2.
class TUpdateRestartDialog : public TShellForm {
public:
    explicit TUpdateRestartDialog(HWND parent);

    QPushButton* NowButton = nullptr;
    QPushButton* LaterButton = nullptr;
    QPushButton* Cancel = nullptr;
};

class TUpdateSetupForm : public TShellForm {
public:
    // The five current values, the usage report's consent and whether
    // "Check Now" may be used.
    TUpdateSetupForm(HWND parent, int frequency, int connection, bool passiveFTP, bool logging, bool webDocs,
                     bool usageReport, bool checkNowEnabled);

    // Copies the controls into the result fields.
    void OKButtonClick();
    // Sets CheckNow, copies the controls and ends the form with 1.
    void NowButtonClick();

    // Results.
    int Frequency = 1;
    int Connection = 0;
    bool PassiveFTP = true;
    bool Logging = false;
    bool Documentation = true;
    bool UsageReport = false;
    bool CheckNow = false;

    QGroupBox* FrequencyGroup = nullptr;
    QGroupBox* ConnectionGroup = nullptr;
    QButtonGroup* FrequencyItems = nullptr;
    QButtonGroup* ConnectionItems = nullptr;
    QCheckBox* PassiveFTPBox = nullptr;
    QCheckBox* Log = nullptr;
    QCheckBox* Webdocs = nullptr;
    // The consent to the monthly usage report, off until the user ticks it.
    QCheckBox* UsageReportBox = nullptr;
    QPushButton* NowButton = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
