/*
 * Lays out six scale factors as a column of edits and reads them back on OK. Each edit shares one
 * event filter that puts typed characters to EditKeyPress, but text can also arrive without a key
 * press, as from the edit's context menu, so OKButtonClick parses every edit again through
 * ReadScale. The results stay in Scales for the caller to copy.
 */
#include "app/acquisition/JTScalingForm.h"

#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kAxisLabels[6] = {"Vertical", "A/P",        "Lateral",
                                        "Frontal",  "Horizontal", "Sagittal"};

// Lets a key press through to an edit only when the form's rule passes it.
class KeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* press = static_cast<QKeyEvent*>(event);
        if (press->key() == Qt::Key_Backspace) {
            return false;
        }
        const QString text = press->text();
        if (text.isEmpty()) {
            return false; // arrows, Tab, Enter and the like are no characters
        }
        // Returning true from an event filter swallows the key. A character outside Latin-1
        // becomes 0 here, which EditKeyPress refuses.
        return !TJTScalingForm::EditKeyPress(static_cast<char>(text.at(0).toLatin1()));
    }
};

std::string Formatted(double value) {
    char text[64];
    // Three decimals: 0.12345 is shown as 0.123, and OK then reads back 0.123.
    std::snprintf(text, sizeof text, "%1.3lf", value);
    return text;
}

// The edit's text as a number: digits with at most one point.
bool ReadScale(const std::string& text, double& value) {
    // In "1.2.3" the first and last points differ, so it is refused, while ".5" and "5." pass.
    // Text without a point gives npos from both searches, which compare equal.
    if (text.empty() || text == "." || text.find('.') != text.rfind('.') ||
        text.find_first_not_of("0123456789.") != std::string::npos) {
        return false;
    }
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

} // namespace

TJTScalingForm::TJTScalingForm(HWND owner, const std::array<double, 6>& scales)
    : TShellForm(owner, 233, 245, "Ondral Scaling", false), Scales(scales) {
    // One filter serves all the edits because it holds no state; the dialog is its parent and
    // deletes it.
    auto* filter = new KeyFilter(GetDialog());
    for (std::size_t i = 0; i < 6; ++i) {
        // Rows are 32 pixels apart: the last starts at 176 and ends at 200, just above the buttons
        // at 208.
        const int y = 16 + static_cast<int>(i) * 32;
        QLabel* label = AddLabel(16, y + 4, 80, 16, false);
        label->setText(kAxisLabels[i]);
        Edits[i] = new QLineEdit(GetDialog());
        Edits[i]->setGeometry(104, y, 113, 24);
        Edits[i]->setText(ToQt(Formatted(Scales[i])));
        Edits[i]->installEventFilter(filter);
    }
    OKButton = AddButton("OK", 24, 208, 75, 25, mrOk, true, [this] { OKButtonClick(); });
    CancelButton = AddButton("Cancel", 134, 208, 75, 25, mrCancel, false);
}

bool TJTScalingForm::EditKeyPress(char key) {
    if (key == '\b' || key == '.' || (key >= '0' && key <= '9')) {
        return true;
    }
    MessageBeep(MB_OK);
    return false;
}

void TJTScalingForm::OKButtonClick() {
    for (std::size_t i = 0; i < 6; ++i) {
        double value = 0;
        if (ReadScale(FromQt(Edits[i]->text()), value)) {
            Scales[i] = value;
        }
    }
}
