#pragma once

// Text the user typed into a Qt form reaches the program as code page 1252,
// where a character without a byte there could only become '?'. A form
// does not take such text: it names the problem, puts the focus into the
// box and leaves the text there as typed, so that the user can mend it and
// nothing is stored other than what the user sees.

#include "shared/Export.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace OWL {

// Marks a box whose text the program keeps as a file-system name, in the
// file system's own spelling and not as code page 1252: the checks below
// pass it by.
CLY_EXPORT void KeepAsFileSystemName(QLineEdit& box);

// The first box of `form` shown to the user (a line edit, a plain-text
// edit, an editable table cell) whose text holds a character without a
// byte in code page 1252; null when every box fits. A table with such a
// cell is given with that cell made its current one.
CLY_EXPORT QWidget* FirstBoxOutsideCp1252(QWidget& form);

// Tells the user (win::OutsideCp1252Message in a box) and puts the focus
// into `box`, its text as typed.
CLY_EXPORT void SayBoxIsOutsideCp1252(QWidget& box);

// Both: true when `form` has such a box and the user was told.
CLY_EXPORT bool RefuseBoxOutsideCp1252(QWidget& form);

// A dialog that does not close with OK (accepted) while one of its boxes
// holds such text: it says so instead and stays open.
class CLY_EXPORT TKeptTextDialog : public QDialog {
public:
    explicit TKeptTextDialog(QWidget* parent = nullptr);
    ~TKeptTextDialog() override;

    void done(int result) override;
};

class TWindow;

namespace detail {

// The window layer's own edits take no such characters at all: they are
// left out as they are typed or pasted, and the user is told once the
// change is done (never in the middle of Qt's editing), in a box owned by
// `owner`.
void RefuseCharactersOutsideCp1252(QPlainTextEdit& edit, TWindow& owner);
void RefuseCharactersOutsideCp1252(QLineEdit& edit, TWindow& owner);

} // namespace detail

} // namespace OWL
