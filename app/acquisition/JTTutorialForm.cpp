/*
 * Runs the tutorial as a step counter that only Button1Click advances. The constructor lays out
 * step 1; after that both the button and FormShow, when the skip flag is set, go through
 * Button1Click, which changes the texts and posts the step's command to the main window. Two event
 * filters on the dialog support this: one calls FormShow, the other blocks Escape and closing.
 * Commands are posted rather than sent, so a click returns before the main window acts on them.
 */
#include "app/acquisition/JTTutorialForm.h"

#include "app/shell/ShowWatcher.h"
#include "platform/owl/Window.h"
#include "platform/win/WinMessages.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 216;
constexpr int kLeastLeft = 10;

// The commands the steps post to the main window.
constexpr UINT kCmStartPositionerAnimation = 1334;
constexpr UINT kCmStartLivePosition = 1330;
constexpr UINT kCmStopLivePosition = 1332;
constexpr UINT kCmQuit = 109;

constexpr const char* kStepText1 =
    "This tutorial will help you prepare the jaw tracker for recording. Place the sensor array on "
    "the patient's head and adjust the rear and upper knobs for a snug fit.";
constexpr const char* kStepText2 = "Place the magnet positioner in the holes at the bottom of the "
                                   "jaw tracker to help align it with the magnet.";
constexpr const char* kStepText3 =
    "Loosen the thumbscrews and adjust the upper crossbar until it is parallel to the eyes "
    "(inter-pupillary line) and the sidebars are parallel to the Frankfurt plane. The magnet area "
    "will turn green when the array is aligned with the magnet.";

// The tutorial has no way out but its own steps: while the live position
// runs, Quit waits for step 4, so Escape and the window manager's close
// must not hide the form.
class KeepOpen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            // Swallowing the event is not enough: a close event starts out accepted, and Qt would
            // still hide the window unless it is ignored.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // QDialog answers Escape with reject(), which would hide the form without the commands
            // of step 4 being posted.
            return true;
        }
        return false;
    }
};

} // namespace

TJTTutorialForm::TJTTutorialForm(HWND mainWindow, bool skipTutorial)
    : TShellForm(mainWindow, kWidth, kHeight, "Jaw Tracker Setup Tutorial", false),
      SkipTutorial(skipTutorial), MainWindow(mainWindow) {
    GetDialog()->setObjectName("JTTutorialForm");
    QFont font("Tahoma");
    font.setPixelSize(16);
    GetDialog()->setFont(font);
    TutorialText = AddLabel(16, 12, kWidth - 32, 120, true);
    TutorialText->setObjectName("TutorialText");
    TutorialText->setText(ToQt(kStepText1));
    Prompt = AddLabel(16, 140, 260, 22, false);
    Prompt->setObjectName("Prompt");
    Prompt->setText("Click Continue when ready.");
    Skip = new QCheckBox(ToQt("Skip to end next time"), GetDialog());
    Skip->setObjectName("Skip");
    Skip->setGeometry(16, 176, 240, 24);
    Button1 =
        AddButton("Continue", kWidth - 116, 170, 100, 32, mrNone, true, [this] { Button1Click(); });
    Button1->setObjectName("Button1");
    GetDialog()->installEventFilter(new ShowWatcher(GetDialog(), [this] { FormShow(); }));
    GetDialog()->installEventFilter(new KeepOpen(GetDialog()));
}

void TJTTutorialForm::FormShow() {
    QDialog* dialog = GetDialog();
    if (dialog->x() < kLeastLeft) {
        dialog->move(kLeastLeft, dialog->y());
    }
    // The box must be set before the call below, because Button1Click reads it and would otherwise
    // clear SkipTutorial.
    Skip->setChecked(SkipTutorial);
    if (SkipTutorial) {
        Button1Click();
    }
}

void TJTTutorialForm::Button1Click() {
    ++Step;
    if (Skip->isChecked()) {
        SkipTutorial = true;
        // With the box ticked, a click on step 1 counts to 2 and is raised to 3, so the animation
        // of step 2 is never posted. A click on step 3 counts to 4, which the maximum leaves
        // alone.
        Step = std::max(Step, 3);
    } else {
        SkipTutorial = false;
    }
    switch (Step) {
    case 2:
        TutorialText->setText(ToQt(kStepText2));
        PostCommand(kCmStartPositionerAnimation);
        break;
    case 3:
        TutorialText->setText(ToQt(kStepText3));
        Button1->setText("Close");
        Prompt->setText("Click Close when done.");
        PostCommand(kCmStartLivePosition);
        break;
    case 4:
        // Posted messages keep their order, so the live position is told to stop before the quit
        // command arrives.
        PostCommand(kCmStopLivePosition);
        PostCommand(kCmQuit);
        break;
    // Clicks after step 4 still count up but post nothing more.
    default:
        break;
    }
}

// The command number travels in wParam with a zero lParam, as a menu choice does. Without a main
// window the steps still advance and nothing is posted.
void TJTTutorialForm::PostCommand(UINT command) const {
    if (MainWindow) {
        ::PostMessage(MainWindow, WM_COMMAND, command, 0);
    }
}
