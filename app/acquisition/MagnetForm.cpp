/*
 * Asks for the magnet strength and ends with mrOk only once the text is a whole number in range.
 * The caller sets Value between construction and ShowModal; FormShow copies it into the edit, and
 * OKButtonClick writes it back after its checks, so any other way out leaves it unchanged.
 */
#include "app/acquisition/MagnetForm.h"

#include "app/shell/ShowWatcher.h"

#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// The whole text as a decimal integer; the reason when it is none.
bool ParseInteger(const std::string& text, int& value, std::string& problem) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    // strtol skips leading blanks and stops at the first foreign character, so \" 12\" is refused
    // by the search for blanks and \"12x\" by the test of *end.
    const bool whole =
        end != begin && *end == '\0' && text.find_first_of(" \t") == std::string::npos;
    // Where long has 64 bits, ERANGE does not catch values too large for int, so the limits are
    // tested as well.
    if (!whole || errno == ERANGE || number < -2147483647L - 1 || number > 2147483647L) {
        problem = "'" + text + "' is not a valid integer value";
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

} // namespace

TMagnetForm::TMagnetForm(HWND parent, int calibration)
    : TShellForm(parent, 299, 191, "Verify Magnet Strength", false) {
    QLabel* calibrated = AddLabel(16, 16, 160, 16, false);
    calibrated->setText("Jaw tracker calibrated to:");
    JTCalNumber = AddLabel(184, 16, 96, 16, false);
    JTCalNumber->setText(QString::number(calibration));
    QLabel* prompt = AddLabel(16, 48, 200, 16, false);
    prompt->setText("Enter the magnet strength #");
    QLabel* sticker = AddLabel(16, 66, 200, 16, false);
    sticker->setText("(See sticker on magnet box)");
    MagnetEdit = new QLineEdit(GetDialog());
    MagnetEdit->setGeometry(216, 56, 64, 24);
    MagnetEdit->setText("0");
    Error = AddLabel(16, 100, 264, 16, false);
    Error->setStyleSheet("color: red");
    OKButton = AddButton("OK", 112, 144, 75, 25, mrNone, true, [this] { OKButtonClick(); });
    // Filled on showing, not here, because Value is still 0 during construction.
    GetDialog()->installEventFilter(new ShowWatcher(GetDialog(), [this] { FormShow(); }));
}

void TMagnetForm::FormShow() {
    MagnetEdit->setText(QString::number(Value));
    MagnetEdit->selectAll();
    MagnetEdit->setFocus();
}

void TMagnetForm::OKButtonClick() {
    const std::string text = FromQt(MagnetEdit->text());
    if (text.empty()) {
        MessageBeep(MB_OK);
        return;
    }
    int number = 0;
    std::string problem;
    if (!ParseInteger(text, number, problem)) {
        // The form stays open, so the entry can be corrected.
        Error->setText(ToQt(problem));
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    if (number < kMinimumStrength || number > kMaximumStrength) {
        Error->setText("Out of range");
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    Value = number;
    EndModal(mrOk);
}
