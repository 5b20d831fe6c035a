/*
 * Builds an error box with a message and up to three buttons, and opens the details or the help
 * topic on request. The constructor keeps the details, help file and context number, and the two
 * click handlers read them later.
 */
#include "app/shell/ExtendedErrorForm.h"

#include "platform/help/Help.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

TExtendedErrorForm::TExtendedErrorForm(HWND parent, const std::string& caption,
                                       const std::string& message, const std::string& details,
                                       const std::string& helpFile, int helpContext)
    : TShellForm(parent, 564, 223, caption, false), Details(details), HelpFile(helpFile),
      HelpContext(helpContext) {
    Message = AddLabel(24, 24, 502, 97, true);
    Message->setText(ToQt(message));
    OKButton = AddButton("OK", 24, 176, 75, 25, mrOk, true);
    ExtendedButton = AddButton("More Information", 112, 176, 120, 25, mrNone, false,
                               [this] { ExtendedButtonClick(); });
    HelpButton = AddButton("Help", 465, 176, 75, 25, mrNone, false, [this] { HelpButtonClick(); });
    // The details alone decide whether this button shows, while Help goes by two values: a context
    // of 0 hides it, and a context of 12 with an empty file name shows it disabled.
    ExtendedButton->setVisible(!Details.empty());
    HelpButton->setVisible(HelpContext != 0);
    // Without a help file there is no topic to open.
    HelpButton->setEnabled(!HelpFile.empty());
}

void TExtendedErrorForm::ExtendedButtonClick() {
    ::MessageBox(nullptr, Details.c_str(), "Error Details", MB_OK);
}

void TExtendedErrorForm::HelpButtonClick() {
    RH_ShowHelp(nullptr, HelpFile.c_str(), HH_HELP_CONTEXT, static_cast<DWORD_PTR>(HelpContext));
}
