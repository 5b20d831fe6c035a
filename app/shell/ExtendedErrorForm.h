#pragma once

// TExtendedErrorForm: an error message with OK, and, when given, "More
// Information" (the details in a box of their own, "Error Details") and
// "Help" (the help topic of a context number in the help file; greyed
// without a help file).

#include "app/shell/ShellForm.h"

class TExtendedErrorForm : public TShellForm {
public:
    TExtendedErrorForm(HWND parent, const std::string& caption, const std::string& message,
                       const std::string& details, const std::string& helpFile, int helpContext);

    void ExtendedButtonClick();
    void HelpButtonClick();

    QLabel* Message;
    QPushButton* OKButton;
    QPushButton* ExtendedButton;
    QPushButton* HelpButton;
    std::string Details;
    std::string HelpFile;
    int HelpContext = 0;
};
