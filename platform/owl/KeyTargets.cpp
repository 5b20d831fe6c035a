#include "platform/owl/KeyTargets.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace OWL {

namespace {

bool IsTextEntry(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget)) {
        return true;
    }
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

} // namespace

bool ModalLoopActive() {
    return QApplication::activeModalWidget() != nullptr;
}

bool MenuHasKeyboard() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr ||
           qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr;
}

bool FocusInTextEntry() {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        return false;
    }
    // The focus may sit on an inner part of the control (the viewport of a
    // multi-line edit, the line edit of a combo box or spin box).
    return IsTextEntry(focus) || IsTextEntry(focus->parentWidget());
}

} // namespace OWL
