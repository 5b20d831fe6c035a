/*
 * Ties a check box or radio button to a Qt button. State keeps the check until a widget exists;
 * CreateWidget copies it over, after which GetCheck asks the widget and SetCheck writes to both.
 * For radio buttons a click goes through ClickedByUser, which checks the button, clears the rest
 * of its group as the dialog template lays it out, and only then tells the parent.
 */
#include "platform/owl/CheckBox.h"

#include "platform/owl/Dialog.h"
#include "platform/owl/QtText.h"

#include <QCheckBox>
#include <QRadioButton>

#include <cstdint>
#include <cstring>

namespace OWL {

TCheckBox::TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                     TModule* module)
    : TButton(parent, id, title, x, y, w, h, false, module) {
    // Only the type bits are replaced; other style bits set by TButton stay. TRadioButton's
    // constructor runs later and replaces the type once more.
    Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_AUTOCHECKBOX;
    EnableTransfer();
}

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TModule* module)
    : TButton(parent, resourceId, module) {
    EnableTransfer();
}

QWidget* TCheckBox::CreateWidget(QWidget* parentWidget) {
    QWidget* widget = TButton::CreateWidget(parentWidget);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setChecked(State == BST_CHECKED);
    }
    return widget;
}

UINT TCheckBox::GetCheck() const {
    if (auto* button = qobject_cast<QAbstractButton*>(GetWidget())) {
        return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }
    return State;
}

void TCheckBox::SetCheck(UINT check) {
    // Any value but BST_CHECKED counts as unchecked, so State holds one of two values whatever a
    // transfer buffer contains.
    State = check == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
    if (auto* button = qobject_cast<QAbstractButton*>(GetWidget())) {
        button->setChecked(State == BST_CHECKED);
    }
}

UINT TCheckBox::Transfer(void* buffer, TTransferDirection direction) {
    // The value is copied bytewise, so the buffer needs no alignment. For a direction other than
    // get or set the buffer is not touched and only the size, 2, is returned.
    std::uint16_t value = 0;
    if (direction == tdGetData) {
        value = static_cast<std::uint16_t>(GetCheck());
        std::memcpy(buffer, &value, sizeof value);
    } else if (direction == tdSetData) {
        std::memcpy(&value, buffer, sizeof value);
        SetCheck(value);
    }
    return sizeof value;
}

// ---------------------------------------------------------------------------

TRadioButton::TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                           TModule* module)
    : TCheckBox(parent, id, title, x, y, w, h, module) {
    Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_AUTORADIOBUTTON;
}

TRadioButton::TRadioButton(TWindow* parent, int resourceId, TModule* module)
    : TCheckBox(parent, resourceId, module) {}

QWidget* TRadioButton::CreateWidget(QWidget* parentWidget) {
    auto* button = new QRadioButton(detail::FromCp1252(GetCaption()), parentWidget);
    // Groups follow the template's WS_GROUP marks, not Qt's parent widgets.
    button->setAutoExclusive(false);
    button->setChecked(GetCheck() == BST_CHECKED);
    // Qt emits clicked for clicks but not for setChecked, so the SetCheck calls made on other
    // group members do not start this handler again.
    QObject::connect(button, &QAbstractButton::clicked, [this] { ClickedByUser(); });
    if (!(Attr.Style & WS_TABSTOP)) {
        button->setFocusPolicy(Qt::ClickFocus);
    }
    return button;
}

void TRadioButton::ClickedByUser() {
    // A radio button that is clicked is checked, also when it was already.
    SetCheck(BST_CHECKED);
    // The group is settled before the parent hears of the click, so a handler reading the buttons
    // finds one checked.
    UncheckGroupMembers();
    NotifyParent(BN_CLICKED);
}

void TRadioButton::UncheckGroupMembers() {
    auto* dialog = dynamic_cast<TDialog*>(GetParentO());
    const win::DialogTemplate* tpl = dialog && dialog->GetModule()
                                         ? dialog->GetModule()->GetResources().FindDialog(
                                               static_cast<UINT>(dialog->GetResId().GetInt()))
                                         : nullptr;
    if (!tpl) {
        return;
    }
    const auto& items = tpl->items;
    // The item count stands for "not found", as no item has that index.
    std::size_t self = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].id == GetId()) {
            self = i;
        }
    }
    if (self == items.size()) {
        return;
    }
    // Walks back to the group's start, or to item 0 if no mark precedes. With marks on items 2 and
    // 6 and this button at 4, first becomes 2 and the loop below visits 2 to 5, skipping 4.
    std::size_t first = self;
    while (first > 0 && !(items[first].style & WS_GROUP)) {
        --first;
    }
    for (std::size_t i = first; i < items.size(); ++i) {
        // The first item may carry WS_GROUP itself, so only a later mark ends the group.
        if (i > first && (items[i].style & WS_GROUP)) {
            break;
        }
        if (items[i].id == GetId()) {
            continue;
        }
        // The cast gives null for controls of other kinds, so those lying within the group keep
        // their state.
        if (auto* other = dynamic_cast<TRadioButton*>(dialog->ChildWithId(items[i].id))) {
            other->SetCheck(BST_UNCHECKED);
        }
    }
}

} // namespace OWL
