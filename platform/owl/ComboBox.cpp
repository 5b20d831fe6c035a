/*
 * Keeps a combo box's items, selected index and edit text in the control and treats the QComboBox
 * as their display. Changes made by the program alter these fields and then call FillWidget, which
 * rebuilds the widget from them. Changes made by the user arrive through Qt signals, which update
 * the fields before the parent is notified. Transfer moves the same three values to and from a
 * TComboBoxData.
 */
#include "platform/owl/ComboBox.h"

#include "platform/owl/KeptText.h"
#include "platform/owl/QtText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace OWL {

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style,
                     UINT textLimit, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module), TextLimit(textLimit) {
    Attr.Style |= style;
    EnableTransfer();
}

TComboBox::TComboBox(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TControl(parent, resourceId, module), TextLimit(textLimit) {
    EnableTransfer();
}

QWidget* TComboBox::CreateWidget(QWidget* parentWidget) {
    auto* box = new QComboBox(parentWidget);
    const bool listOnly = (Attr.Style & CBS_TYPEMASK) == CBS_DROPDOWNLIST;
    box->setEditable(!listOnly);
    // Otherwise Enter in the edit field could add the typed text to the widget's list, and Items
    // would not have it.
    box->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(box, QOverload<int>::of(&QComboBox::activated), [this](int index) {
        SelIndex = index;
        EditText = GetString(index);
        NotifyParent(CBN_SELCHANGE);
    });
    if (QLineEdit* edit = box->lineEdit()) {
        // The limit includes the terminating zero: 9 allows 8 characters, 0 falls back to 32767.
        edit->setMaxLength(TextLimit > 0 ? static_cast<int>(TextLimit) - 1 : 32767);
        // Characters code page 1252 has no byte for are left out, and the
        // user told, before the text is taken from the edit.
        detail::RefuseCharactersOutsideCp1252(*edit, *this);
        // Emitted for the user's edits only, so setEditText in FillWidget does not clear the
        // selection.
        QObject::connect(edit, &QLineEdit::textEdited, [this, edit] {
            SelIndex = -1;
            EditText = detail::ToCp1252(edit->text());
            NotifyParent(CBN_EDITCHANGE);
        });
    }
    FillWidget();
    // The height a combo box is made with includes its drop-down list; the
    // box itself is only as high as its selection field.
    const int fieldHeight = box->sizeHint().height();
    // Attr.H can lower the box but not raise it: with a field height of 24, 100 gives 24 and 18
    // gives 18.
    box->setFixedHeight(Attr.H > 0 ? std::min(Attr.H, fieldHeight) : fieldHeight);
    return box;
}

void TComboBox::FillWidget() {
    auto* box = qobject_cast<QComboBox*>(GetWidget());
    if (!box) {
        return;
    }
    // Clearing and refilling changes the widget's current index several times; the box's signals
    // stay blocked meanwhile.
    const QSignalBlocker block(box);
    box->clear();
    for (const std::string& item : Items) {
        box->addItem(detail::FromCp1252(item));
    }
    // Qt selects the first item added to an empty box, so the index is set even when it is -1. The
    // edit text has to follow, because changing the index overwrites it.
    box->setCurrentIndex(SelIndex);
    if (box->isEditable()) {
        box->setEditText(detail::FromCp1252(EditText));
    }
}

int TComboBox::AddString(const char* text) {
    Items.emplace_back(text ? text : "");
    FillWidget();
    return GetCount() - 1;
}

void TComboBox::ClearList() {
    Items.clear();
    SelIndex = -1;
    FillWidget();
}

std::string TComboBox::GetString(int index) const {
    return index >= 0 && index < GetCount() ? Items[static_cast<std::size_t>(index)]
                                            : std::string();
}

int TComboBox::SetSelIndex(int index) {
    SelIndex = index >= 0 && index < GetCount() ? index : -1;
    // For -1 GetString returns an empty text, which clears the edit field along with the
    // selection.
    EditText = GetString(SelIndex);
    FillWidget();
    return SelIndex;
}

std::string TComboBox::GetText() const {
    if (auto* box = qobject_cast<QComboBox*>(GetWidget()); box && box->isEditable()) {
        return detail::ToCp1252(box->currentText());
    }
    return EditText;
}

void TComboBox::SetText(const char* text) {
    std::string value = text ? text : "";
    // A limit of 5 cuts "abcdef" to "abcd". The test for 0 comes first because 0 - 1 would wrap
    // around in an unsigned type. Items are compared with the cut text.
    if (TextLimit > 0 && value.size() > TextLimit - 1) {
        value.resize(TextLimit - 1);
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (Items[static_cast<std::size_t>(i)] == value) {
            // Among equal items the first is selected.
            SetSelIndex(i);
            return;
        }
    }
    auto* box = qobject_cast<QComboBox*>(GetWidget());
    if (box && !box->isEditable()) {
        return; // a drop-down list shows items only
    }
    SelIndex = -1;
    EditText = value;
    FillWidget();
}

void TComboBox::SetEditSel(int start, int end) {
    auto* box = qobject_cast<QComboBox*>(GetWidget());
    if (QLineEdit* edit = box ? box->lineEdit() : nullptr) {
        // An empty range only places the cursor; 2 to 5 selects three characters.
        if (start == end) {
            edit->deselect();
            edit->setCursorPosition(start);
        } else {
            edit->setSelection(start, end - start);
        }
    }
}

UINT TComboBox::Transfer(void* buffer, TTransferDirection direction) {
    auto* data = static_cast<TComboBoxData*>(buffer);
    // Without a buffer only the size is reported.
    if (!data) {
        return sizeof(TComboBoxData);
    }
    if (direction == tdGetData) {
        const std::string edit = GetText();
        data->Clear();
        for (int i = 0; i < GetCount(); ++i) {
            data->AddString(GetString(i).c_str(), i == SelIndex);
        }
        // A chosen item was already recorded by AddString above; text that belongs to no item is
        // stored here.
        if (SelIndex < 0) {
            data->SetSelection(edit);
        }
    } else if (direction == tdSetData) {
        Items = data->GetStrings();
        // Items must be replaced first, since GetCount checks the index against the new list.
        SelIndex = data->GetSelIndex() < GetCount() ? data->GetSelIndex() : -1;
        EditText = SelIndex >= 0 ? GetString(SelIndex) : data->GetSelection();
        FillWidget();
    }
    return sizeof(TComboBoxData);
}

} // namespace OWL
