#pragma once

// TShellForm: the base of the shell's small forms. Each is a fixed-size Qt
// dialog with a dialog border, opened centred on the screen over the
// window it is given as parent, with its controls at fixed places of its
// client area. Texts are code page 1252; they cross to Qt here.
//
// ShowModal runs the form modally and returns its modal result (mrOk,
// mrCancel); a button with a modal result ends the form with it after its
// click handler ran. A process-wide form driver can take the place of the
// user (tests click the form's buttons through it): with one installed,
// ShowModal shows the form, hands it to the driver and returns the result
// the driver ended it with (mrCancel when it did not end it). A form may
// step aside for a question (AskWhileHidden) and go on running after it.
//
// While a box of the form holds characters that code page 1252 has no byte
// for, every button but the cancelling ones refuses to act: the user is
// told, the text stays in the box as typed and nothing of it is taken.

#include "platform/win/WinTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class TShellForm {
public:
    virtual ~TShellForm();
    TShellForm(const TShellForm&) = delete;
    TShellForm& operator=(const TShellForm&) = delete;

    int ShowModal();
    // Modeless.
    void Show();
    // Shows the form and returns at once, as Show does, but the form takes
    // the program's input while it shows: for a wait that the caller runs
    // in its own event loop.
    void ShowApplicationModal();
    void Hide();
    // Paints the form now (a modeless form during its caller's loop).
    void Repaint();
    bool IsVisible() const;

    void SetCaption(const std::string& caption);
    std::string GetCaption() const;
    int GetModalResult() const { return ModalResult; }

    QDialog* GetDialog() const { return Dialog.get(); }

protected:
    // `parent`: the owner window (may be null); `titleBarIcons` false
    // leaves the title bar with the caption alone.
    TShellForm(HWND parent, int clientWidth, int clientHeight, const std::string& caption,
               bool titleBarIcons);

    QLabel* AddLabel(int x, int y, int w, int h, bool wordWrap);
    // A button that runs `onClick` and then, when `modalResult` is not
    // mrNone, ends the form with it.
    QPushButton* AddButton(const char* text, int x, int y, int w, int h, int modalResult,
                           bool isDefault, std::function<void()> onClick = {});
    void EndModal(int result);
    // Hides the form while `ask` puts a question to the user, shows it
    // again when it showed before, and returns the answer. A form shown
    // modally stays open with what it holds.
    int AskWhileHidden(const std::function<int()>& ask);

    static QString ToQt(const std::string& text);
    static std::string FromQt(const QString& text);

    // Tells the user that `box` holds characters the program cannot keep
    // and puts the focus into it; a form with a prompt of its own shows
    // the message there.
    virtual void SayTextIsRefused(QWidget& box);

private:
    // True when a box of the form holds such characters and the user was
    // told.
    bool RefusesTypedText();
    void PlaceOnScreen();
    // Shows the form and returns at once, with `modality`.
    void ShowReturning(Qt::WindowModality modality);

    std::unique_ptr<QDialog> Dialog;
    int ModalResult = mrNone;
    bool Running = false;
    // The form showed again after a question; hiding it ended its modal
    // loop, which is to run on.
    bool ShownAgain = false;
};

using TShellFormDriver = std::function<void(TShellForm& form)>;
// Installs the process-wide form driver and returns the previous one.
TShellFormDriver SetShellFormDriver(TShellFormDriver driver);
