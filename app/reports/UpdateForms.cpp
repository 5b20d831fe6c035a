// The update set-up dialog and the restart dialog.

#include "app/reports/UpdateForms.h"

#include "app/reports/UsageReport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A radio group at (x, y) of w x h with `items`; its buttons are numbered
// by position, which is the setting's value.
QGroupBox* RadioGroup(QWidget* parent, const char* caption, std::initializer_list<const char*> items, int x, int y,
                      int w, int h, QButtonGroup*& buttons) {
    // The group box is the parent of the layout, the buttons and the button group, so Qt deletes
    // them with it.
    auto* group = new QGroupBox(QString::fromLatin1(caption), parent);
    group->setGeometry(x, y, w, h);
    auto* layout = new QVBoxLayout(group);
    buttons = new QButtonGroup(group);
    int id = 0;
    for (const char* item : items) {
        auto* button = new QRadioButton(QString::fromLatin1(item), group);
        layout->addWidget(button);
        // Without an id of its own a button would get a negative one from Qt, which OKButtonClick
        // would take for no choice. "Weekly", the second of the frequencies, gets 1.
        buttons->addButton(button, id++);
    }
    // The stretch takes the spare height, so the buttons stay together at the top.
    layout->addStretch();
    return group;
}

QCheckBox* CheckBox(QWidget* parent, const char* text, int x, int y, int w, int h, bool checked) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setGeometry(x, y, w, h);
    box->setChecked(checked);
    return box;
}

void Select(QButtonGroup* buttons, int id) {
    // button() returns null for a number no item has, so a stored 7 ticks nothing and
    // OKButtonClick later keeps it.
    if (QAbstractButton* button = buttons->button(id)) {
        button->setChecked(true);
    }
}

} // namespace

TUpdateRestartDialog::TUpdateRestartDialog(HWND parent) : TShellForm(parent, 394, 296, "Program Updates Ready", false) {
    QLabel* first = AddLabel(24, 20, 346, 60, true);
    first->setText(ToQt("Program updates have been downloaded and are ready to be applied. Calyra needs to close in "
                        "order to complete the update process."));
    QLabel* second = AddLabel(24, 92, 346, 48, true);
    second->setText(ToQt("If you choose Update on Exit, you can continue working and the updates will be applied "
                         "after you close Calyra."));
    QLabel* third = AddLabel(24, 152, 346, 32, true);
    third->setText(ToQt("If you choose Cancel Update, the updates will be discarded."));
    // Qt shows "&&" as one ampersand.
    NowButton = AddButton("Close && Update Now", 12, 236, 120, 27, 6, true);
    // The results are what UpdateFinished switches on: 6 installs at once, mrCancel discards the
    // package, and 7 goes the default way of installing at exit.
    LaterButton = AddButton("Update on Exit", 137, 236, 120, 27, 7, false);
    Cancel = AddButton("Cancel Update", 262, 236, 120, 27, mrCancel, false);
}

TUpdateSetupForm::TUpdateSetupForm(HWND parent, int frequency, int connection, bool passiveFTP, bool logging,
                                   bool webDocs, bool usageReport, bool checkNowEnabled)
    : TShellForm(parent, 452, 293, "Internet Update Setup", false), Frequency(frequency), Connection(connection),
      PassiveFTP(passiveFTP), Logging(logging), Documentation(webDocs), UsageReport(usageReport) {
    // The result fields start with the values passed in, and those change only in OKButtonClick,
    // so a cancelled form still holds the old ones.
    QWidget* client = GetDialog();
    FrequencyGroup = RadioGroup(client, "Check for updates", {"Daily", "Weekly", "Monthly", "Never"}, 30, 40, 163, 109,
                                FrequencyItems);
    ConnectionGroup = RadioGroup(client, "When connecting", {"Connect silently", "Ask before connecting"}, 232, 40,
                                 185, 109, ConnectionItems);
    Select(FrequencyItems, frequency);
    Select(ConnectionItems, connection);
    PassiveFTPBox = CheckBox(client, "Use passive FTP", 232, 154, 119, 17, passiveFTP);
    Log = CheckBox(client, "Log file", 232, 176, 121, 17, logging);
    Webdocs = CheckBox(client, "Check for WebDocs", 30, 155, 163, 17, webDocs);
    // The consent to the usage report, with what it sends beside it;
    // nothing is sent until it is ticked.
    UsageReportBox = CheckBox(client, "", 30, 220, 17, 17, usageReport);
    QLabel* usage = AddLabel(50, 218, 392, 26, true);
    usage->setText(ToQt(calyra::kUsageReportConsentText));
    // mrNone leaves the closing to NowButtonClick, which calls EndModal itself; the OK button
    // carries mrOk, and its handler only copies the controls.
    NowButton = AddButton("Check Now", 30, 188, 75, 25, mrNone, false, [this] { NowButtonClick(); });
    // The button is off while an update runs, when CheckForProgramUpdate would return without
    // doing anything.
    NowButton->setEnabled(checkNowEnabled);
    OKButton = AddButton("OK", 81, 244, 75, 25, mrOk, true, [this] { OKButtonClick(); });
    CancelButton = AddButton("Cancel", 295, 244, 75, 25, mrCancel, false);
}

void TUpdateSetupForm::OKButtonClick() {
    // A value no item stands for stays as it was.
    if (FrequencyItems->checkedId() >= 0) {
        Frequency = FrequencyItems->checkedId();
    }
    if (ConnectionItems->checkedId() >= 0) {
        Connection = ConnectionItems->checkedId();
    }
    PassiveFTP = PassiveFTPBox->isChecked();
    Logging = Log->isChecked();
    Documentation = Webdocs->isChecked();
    UsageReport = UsageReportBox->isChecked();
}

void TUpdateSetupForm::NowButtonClick() {
    // Everything is set before the form ends, as ShowUpdateSetup reads the fields right after
    // ShowModal returns. mrOk makes it save the values, and CheckNow then starts the check.
    CheckNow = true;
    OKButtonClick();
    EndModal(mrOk);
}
