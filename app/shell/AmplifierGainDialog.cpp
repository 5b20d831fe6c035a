#include "app/shell/AmplifierGainDialog.h"

#include "app/acquisition/FormNumbers.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ShowWatcher.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace calyra {

std::string GainText(double gain) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", gain);
    return text;
}

TAmplifierGainDialog::TAmplifierGainDialog(HWND parent)
    : TShellForm(parent, 271, 236, "Amplifier Gains", true), Parent(parent) {
    GetDialog()->setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    GetDialog()->setFont(font);
    // A doubled ampersand shows one.
    const char* labels[] = {"Channels 1 & 4", "Channels 2 & 3", "Channels 5 & 8", "Channels 6 & 7"};
    QLineEdit** edits[] = {&Edit14, &Edit23, &Edit58, &Edit67};
    for (int row = 0; row < 4; ++row) {
        const int y = 24 + row * 36;
        QLabel* label = AddLabel(32, y + 4, 100, 16, false);
        label->setText(ToQt(labels[row]));
        *edits[row] = new QLineEdit(GetDialog());
        (*edits[row])->setGeometry(144, y, 90, 22);
    }
    OKButton = AddButton("OK", 48, 188, 75, 25, mrNone, true, [this] {
        if (OKButtonClick()) {
            EndModal(mrOk);
        }
    });
    CancelButton = AddButton("Cancel", 148, 188, 75, 25, mrCancel, false);
    GetDialog()->installEventFilter(new ShowWatcher(GetDialog(), [this] { FormShow(); }));
}

void TAmplifierGainDialog::FormShow() {
    QLineEdit* edits[] = {Edit14, Edit23, Edit58, Edit67};
    for (std::size_t i = 0; i < 4; ++i) {
        edits[i]->setText(ToQt(GainText(Gains[i])));
    }
}

bool TAmplifierGainDialog::OKButtonClick() {
    QLineEdit* edits[] = {Edit14, Edit23, Edit58, Edit67};
    std::array<double, 4> read{};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!ReadFiniteNumber(edits[i]->text(), read[i])) {
            const std::string text =
                "'" + FromQt(edits[i]->text()) + "' is not a valid floating point value";
            MessageBeep(MB_ICONHAND);
            MessageBox(Parent, text.c_str(), "Calyra", MB_OK | MB_ICONHAND);
            return false;
        }
        if (!(read[i] > 0.0)) {
            MessageBeep(0);
            return false;
        }
    }
    Gains = read;
    return true;
}

} // namespace calyra

void CALYRAApp::CmAmplifierGains() {
    calyra::TAmplifierGainDialog form(FormOwner());
    form.Gains = {EMGGain[0], EMGGain[1], EMGGain[4], EMGGain[5]};
    if (form.ShowModal() != mrOk) {
        return;
    }
    // Channels 1 & 4, 2 & 3, 5 & 8 and 6 & 7 (indices from 0).
    EMGGain[0] = EMGGain[3] = form.Gains[0];
    EMGGain[1] = EMGGain[2] = form.Gains[1];
    EMGGain[4] = EMGGain[7] = form.Gains[2];
    EMGGain[5] = EMGGain[6] = form.Gains[3];
}
