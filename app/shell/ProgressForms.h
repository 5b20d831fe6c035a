#pragma once

// Forms that show the progress of a long operation.
//
// TProgressForm: a prompt, a bar from 0 to 100 and Cancel. It is shown
// modeless; its caller runs its own loop, sets the position after each
// step and stops when Cancelled is set. Escape and the window's close
// button are Cancel too: they set Cancelled and leave the form showing
// until its caller hides it. Nothing clears Cancelled but a new form.
//
// TAnimatedProgressForm: a prompt under a running busy animation, shown
// modeless while a worker runs, then hidden and deleted.

#include "app/shell/ShellForm.h"

class QProgressBar;

class TProgressForm : public TShellForm {
public:
    TProgressForm(HWND parent, const std::string& caption, const std::string& prompt);

    // The bar's position, clamped to 0 to 100.
    void SetPosition(int n);
    int GetPosition() const;
    void CancelClick();

    QLabel* Prompt;
    QProgressBar* ProgressBar;
    QPushButton* Cancel;
    bool Cancelled = false;
};

// The common shell animations a form may ask for.
enum class TCommonAVI {
    aviNone,
    aviFindFolder,
    aviFindFile,
    aviFindComputer,
    aviCopyFiles,
    aviCopyFile,
    aviRecycleFile,
    aviEmptyRecycle,
    aviDeleteFile
};

class TAnimatedProgressForm : public TShellForm {
public:
    TAnimatedProgressForm(HWND parent, const std::string& caption, const std::string& prompt,
                          TCommonAVI animation);
    // Made from the form's own design alone: "Please wait...", the copying
    // animation and no prompt.
    explicit TAnimatedProgressForm(HWND parent);

    TCommonAVI GetAnimation() const { return Animation; }

    QLabel* Prompt;
    // The running animation: a busy bar that moves while the form shows.
    QProgressBar* Animate1;

private:
    TCommonAVI Animation = TCommonAVI::aviCopyFiles;
};
