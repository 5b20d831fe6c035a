/*
 * Applies one already filtered key to a line edit, with a beep for a refused one.
 */
#include "app/patients/FilteredKeyEntry.h"

#include "app/patients/PatientFieldRules.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QLineEdit>

#include <string>

namespace calyra {

namespace {
constexpr UINT kShortBeep = 0xFFFFFFFF;
} // namespace

bool EnterFilteredKey(QLineEdit* box, char accepted) {
    if (accepted == 0) {
        MessageBeep(kShortBeep);
        return false;
    }
    if (accepted == kBackspace) {
        box->backspace();
    } else {
        // The key is one Cp1252 byte; Qt needs it as Unicode, so 0xE9 goes in as "é".
        box->insert(QString::fromStdString(win::Cp1252ToUtf8(std::string(1, accepted))));
    }
    return true;
}

} // namespace calyra
