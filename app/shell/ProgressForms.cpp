/*
 * Provides two progress windows: one with a percentage bar and a Cancel button, the other with a
 * bar that only shows that work is going on. In the first, the button, Escape and the window's
 * close button all end in CancelClick, which only sets a flag. The running operation has to read
 * that flag, stop its work and remove the form itself, and events must be processed meanwhile for
 * a click to arrive at all. The second form adds no Cancel button and installs no such filter.
 */
#include "app/shell/ProgressForms.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Escape and the window's close button press Cancel instead of hiding the
// form: the operation behind it decides when the form goes.
class CancelOnClose : public QObject {
public:
    CancelOnClose(QObject* parent, std::function<void()> cancel) : QObject(parent), cancel_(std::move(cancel)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true keeps the event from the dialog, so the dialog's own close handling never
        // runs. The event must also be marked as ignored, because Qt reads that mark to decide
        // whether the window stays open.
        if (event->type() == QEvent::Close) {
            event->ignore();
            cancel_();
            return true;
        }
        // The type is tested before the cast, since only a key event may be treated as a
        // QKeyEvent. Passed on, Escape would make QDialog reject and hide itself.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> cancel_;
};

} // namespace

TProgressForm::TProgressForm(HWND parent, const std::string& caption, const std::string& prompt)
    : TShellForm(parent, 321, 157, "Progress", false) {
    Prompt = AddLabel(16, 16, 289, 40, true);
    ProgressBar = new QProgressBar(GetDialog());
    ProgressBar->setGeometry(16, 68, 289, 18);
    ProgressBar->setRange(0, 100);
    // A new QProgressBar holds a value below its minimum until one is set; this makes GetPosition
    // start at 0.
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    Cancel = AddButton("Cancel", 123, 112, 75, 25, mrNone, false, [this] { CancelClick(); });
    SetCaption(caption);
    Prompt->setText(ToQt(prompt));
    Cancelled = false;
    // The dialog is the filter's parent, so Qt deletes the filter along with it. The callback
    // holds a plain pointer to this form, which must therefore live as long as the dialog can
    // still receive events.
    GetDialog()->installEventFilter(new CancelOnClose(GetDialog(), [this] { CancelClick(); }));
}

void TProgressForm::SetPosition(int n) {
    // QProgressBar ignores values outside its range, so without the clamp a position of 130 would
    // leave the bar where it was instead of filling it; -5 likewise becomes 0. GetPosition returns
    // the clamped value.
    ProgressBar->setValue(std::clamp(n, 0, 100));
}

int TProgressForm::GetPosition() const {
    return ProgressBar->value();
}

void TProgressForm::CancelClick() {
    // Neither closes the form nor stops any work. The flag stays set, so repeated clicks change
    // nothing and the operation may check it at its next convenient point.
    Cancelled = true;
}

TAnimatedProgressForm::TAnimatedProgressForm(HWND parent)
    : TShellForm(parent, 332, 172, "Please wait...", false) {
    Animate1 = new QProgressBar(GetDialog());
    Animate1->setGeometry(16, 24, 300, 18);
    // No range: the bar runs to and fro for as long as it shows.
    Animate1->setRange(0, 0);
    Animate1->setTextVisible(false);
    Prompt = AddLabel(16, 72, 300, 60, true);
}

TAnimatedProgressForm::TAnimatedProgressForm(HWND parent, const std::string& caption,
                                             const std::string& prompt, TCommonAVI animation)
    : TAnimatedProgressForm(parent) {
    SetCaption(caption);
    Prompt->setText(ToQt(prompt));
    Animation = animation;
    // Every value other than aviNone shows the same bar; the value itself is just stored in
    // Animation. With aviNone only the prompt remains.
    Animate1->setVisible(animation != TCommonAVI::aviNone);
}
