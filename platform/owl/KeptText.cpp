/*
 * Holds a form's text to what code page 1252 can store, in two ways. A form is checked as a whole:
 * the finders search its child widgets for a box that does not fit, and a dialog stays open if
 * there is one. Single edits are instead filtered on change: a handler connected to the edit's
 * signal strips what does not fit and schedules a message. The state for both, the file-name mark
 * and the pending-message flag, lives in dynamic properties on the widgets themselves.
 */
#include "platform/owl/KeptText.h"

#include "platform/owl/QtText.h"
#include "platform/owl/Window.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVariant>

namespace OWL {

namespace {

constexpr const char* kFileSystemNameProperty = "calyraFileSystemName";

// Visibility is judged relative to the form, so a box counts even while the form itself is not on
// screen, but not when a container between the two is hidden.
bool ShownIn(const QWidget& box, const QWidget& form) {
    return box.isVisibleTo(&form) && box.isEnabled();
}

QLineEdit* LineOutsideCp1252(QWidget& form) {
    for (QLineEdit* line : form.findChildren<QLineEdit*>()) {
        // A box without the mark has no such property; the invalid QVariant reads as false, so the
        // box is checked.
        if (ShownIn(*line, form) && !line->isReadOnly() &&
            !line->property(kFileSystemNameProperty).toBool() && !FitsCp1252(line->text())) {
            return line;
        }
    }
    return nullptr;
}

QPlainTextEdit* PlainTextOutsideCp1252(QWidget& form) {
    for (QPlainTextEdit* edit : form.findChildren<QPlainTextEdit*>()) {
        if (ShownIn(*edit, form) && !edit->isReadOnly() && !FitsCp1252(edit->toPlainText())) {
            return edit;
        }
    }
    return nullptr;
}

QTableWidget* TableOutsideCp1252(QWidget& form) {
    for (QTableWidget* table : form.findChildren<QTableWidget*>()) {
        if (!ShownIn(*table, form) || table->editTriggers() == QAbstractItemView::NoEditTriggers) {
            continue;
        }
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem* cell = table->item(row, column);
                // item() gives null for a cell that was never filled, which has no text to check.
                if (cell && (cell->flags() & Qt::ItemIsEditable) && !FitsCp1252(cell->text())) {
                    table->setCurrentCell(row, column);
                    return table;
                }
            }
        }
    }
    return nullptr;
}

// The program keeps an edit's text in code page 1252, where a character
// without a byte there would turn into '?' without a word. An edit refuses
// such characters as they are typed or pasted and then says so, once the
// change is done (never in the middle of Qt's editing).
constexpr const char* kRefusedCharactersProperty = "calyraRefusedCharacters";

void SayCharactersWereRefused(QWidget& edit, TWindow& owner) {
    if (edit.property(kRefusedCharactersProperty).toBool()) {
        return; // one message for one paste or burst of keys
    }
    edit.setProperty(kRefusedCharactersProperty, true);
    // The edit is the timer's context object, so the message is dropped if the edit is destroyed
    // first. The owner is held by reference and must still exist when the timer fires.
    QTimer::singleShot(0, &edit, [&edit, &owner] {
        // Cleared before the box opens, because the box runs its own event loop and a refusal
        // during it needs a new message.
        edit.setProperty(kRefusedCharactersProperty, false);
        ::MessageBox(owner.GetHandle(),
                     "Some of the characters typed or pasted cannot be stored and were left out. "
                     "Only the letters and signs of Western European languages can be kept.",
                     "Characters Left Out", MB_OK | MB_ICONEXCLAMATION);
    });
}

} // namespace

void KeepAsFileSystemName(QLineEdit& box) { box.setProperty(kFileSystemNameProperty, true); }

// The order is by kind, not by position: a table is reached only when the line and plain-text
// edits all fit.
QWidget* FirstBoxOutsideCp1252(QWidget& form) {
    if (QWidget* line = LineOutsideCp1252(form)) {
        return line;
    }
    if (QWidget* text = PlainTextOutsideCp1252(form)) {
        return text;
    }
    return TableOutsideCp1252(form);
}

void SayBoxIsOutsideCp1252(QWidget& box) {
    win::SayTextIsOutsideCp1252();
    box.setFocus();
}

bool RefuseBoxOutsideCp1252(QWidget& form) {
    QWidget* box = FirstBoxOutsideCp1252(form);
    if (!box) {
        return false;
    }
    SayBoxIsOutsideCp1252(*box);
    return true;
}

TKeptTextDialog::TKeptTextDialog(QWidget* parent) : QDialog(parent) {}

TKeptTextDialog::~TKeptTextDialog() = default;

// Both accept() and reject() end here; only acceptance is checked, so Cancel closes the dialog
// whatever the boxes hold.
void TKeptTextDialog::done(int result) {
    if (result == QDialog::Accepted && RefuseBoxOutsideCp1252(*this)) {
        return;
    }
    QDialog::done(result);
}

namespace detail {

void RefuseCharactersOutsideCp1252(QPlainTextEdit& edit, TWindow& owner) {
    // textChanged also fires for the removals made below; that nested call finds text that fits
    // and returns.
    QObject::connect(&edit, &QPlainTextEdit::textChanged, &edit, [&edit, &owner] {
        const QString text = edit.toPlainText();
        if (FitsCp1252(text)) {
            return;
        }
        // Document positions follow the plain text one to one.
        QTextCursor cursor(edit.document());
        cursor.beginEditBlock();
        // Backwards, so that a removal does not shift the positions still to visit: with misfits
        // at 1 and 3, removing 1 first would move the other to 2.
        for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i) {
            if (!FitsCp1252(QString(text[i]))) {
                cursor.setPosition(i);
                cursor.setPosition(i + 1, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
        }
        cursor.endEditBlock();
        SayCharactersWereRefused(edit, owner);
    });
}

void RefuseCharactersOutsideCp1252(QLineEdit& edit, TWindow& owner) {
    // textEdited is not emitted by setText, so the correction below does not call this handler
    // again.
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit, &owner](const QString& text) {
        if (FitsCp1252(text)) {
            return;
        }
        const int cursor = edit.cursorPosition();
        // setText moves the cursor to the end, so its place is worked out first from the kept text
        // before it: with the cursor at 2 after one good and one refused character, it returns to
        // 1.
        const QString before = WithinCp1252(text.left(cursor));
        edit.setText(WithinCp1252(text));
        edit.setCursorPosition(static_cast<int>(before.size()));
        SayCharactersWereRefused(edit, owner);
    });
}

} // namespace detail

} // namespace OWL
