#pragma once

// TJTTutorialForm: "Jaw Tracker Setup Tutorial", the small modeless window
// that walks the user through the jaw-tracker set-up. It counts steps from
// 1 and shows the first text at creation; each Continue moves on one step
// and drives the set-up mode by posting commands to the main window:
//   step 2: the positioner animation (1334);
//   step 3: the live sensor position (1330), the button becomes "Close";
//   step 4: the live position stops (1332) and the mode is left (109).
// With "Skip to end next time" ticked a click goes on to step 3 at least
// and the skip flag is set; unticked it clears the flag. A form shown with
// the skip flag set acts at once as if Continue were clicked, so it opens
// on step 3 with the live position running and no positioner animation.
// Escape and the window's close button leave the form open: its steps are
// the way out of the set-up.

#include "app/shell/ShellForm.h"

class QCheckBox;

class TJTTutorialForm : public TShellForm {
public:
    // `mainWindow` owns the form and receives its commands.
    TJTTutorialForm(HWND mainWindow, bool skipTutorial);

    // The left edge at least 10 pixels from the screen's; the tick box
    // from the skip flag; with the flag, Continue.
    void FormShow();
    void Button1Click();

    int GetStep() const { return Step; }

    // Whether the tutorial is skipped next time.
    bool SkipTutorial;

    QLabel* TutorialText;
    QLabel* Prompt;
    QPushButton* Button1;
    QCheckBox* Skip;

private:
    void PostCommand(UINT command) const;

    HWND MainWindow;
    int Step = 1;
};
