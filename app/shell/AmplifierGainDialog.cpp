/*
 * Lets the user set the gains of eight channels through four boxes, one for each pair of channels.
 * The command handler copies one gain of each pair into the form and runs it. After OK it writes
 * each value to both channels of its pair. The pair names, the two edit arrays and Gains are
 * matched by index alone, so a change of order must be made in all of them and in the handler's
 * channel indices.
 */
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

namespace {

// The channel pairs of the four boxes, top to bottom.
constexpr const char* kPairNames[] = {"1 & 4", "2 & 3", "5 & 8", "6 & 7"};

} // namespace

// At 15 digits 5000.0 shows as "5000" and 0.1 as "0.1"; 17 digits would turn the latter into
// 0.10000000000000001.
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
    // Holds the addresses of the members, so that the loop stores each new edit in the member
    // itself. Rows are 36 pixels apart, at y = 24, 60, 96 and 132.
    QLineEdit** edits[] = {&Edit14, &Edit23, &Edit58, &Edit67};
    for (int row = 0; row < 4; ++row) {
        const int y = 24 + row * 36;
        QLabel* label = AddLabel(32, y + 4, 100, 16, false);
        label->setText(ToQt(std::string("Channels ") + kPairNames[row]));
        *edits[row] = new QLineEdit(GetDialog());
        (*edits[row])->setGeometry(144, y, 90, 22);
    }
    // OK carries mrNone and ends the form itself, only once OKButtonClick has accepted all four
    // boxes.
    OKButton = AddButton("OK", 48, 188, 75, 25, mrNone, true, [this] {
        if (OKButtonClick()) {
            EndModal(mrOk);
        }
    });
    CancelButton = AddButton("Cancel", 148, 188, 75, 25, mrCancel, false);
    // The boxes are filled on showing because the caller sets Gains after construction; filled
    // here, they would show the initial zeros.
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
    // Values are collected aside, so a bad third box leaves Gains untouched although the first two
    // were read.
    std::array<double, 4> read{};
    // Each box in turn; the first that is not a number above 0 is named in
    // one message, and keeps the keyboard.
    for (std::size_t i = 0; i < 4; ++i) {
        // Written as a negated "greater than", so zero, a negative value and a NaN all fail.
        if (!ReadFiniteNumber(edits[i]->text(), read[i]) || !(read[i] > 0.0)) {
            const std::string text = "The gain of channels " + std::string(kPairNames[i]) +
                                     " must be a number greater than 0 ('" + FromQt(edits[i]->text().trimmed()) +
                                     "' is not).";
            MessageBeep(MB_ICONHAND);
            MessageBox(Parent, text.c_str(), "Amplifier Gains", MB_OK | MB_ICONHAND);
            edits[i]->setFocus();
            edits[i]->selectAll();
            return false;
        }
    }
    Gains = read;
    return true;
}

} // namespace calyra

void CALYRAApp::CmAmplifierGains() {
    calyra::TAmplifierGainDialog form(FormOwner());
    // Only the first channel of each pair is shown. If channel 1 holds 5000 and channel 4 holds
    // 2000, the box shows 5000, and OK sets both to 5000.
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
