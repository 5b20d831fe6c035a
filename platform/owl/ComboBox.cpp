#include "platform/owl/ComboBox.h"

#include "platform/owl/QtText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <new>

namespace OWL {

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style,
                     TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
    Attr.Style |= style;
    EnableTransfer();
}

TComboBox::TComboBox(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {
    EnableTransfer();
}

QWidget* TComboBox::CreateWidget(QWidget* parentWidget) {
    auto* box = new QComboBox(parentWidget);
    const DWORD kind = Attr.Style & 0x3;
    box->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    box->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(box, QOverload<int>::of(&QComboBox::activated), [this](int index) {
        SelIndex = index;
        EditText = GetString(index);
        NotifyParent(CBN_SELCHANGE);
    });
    if (QLineEdit* edit = box->lineEdit()) {
        QObject::connect(edit, &QLineEdit::textEdited, [this](const QString& text) {
            SelIndex = -1;
            EditText = detail::ToCp1252(text);
            NotifyParent(CBN_EDITCHANGE);
        });
    }
    return box;
}

void TComboBox::FillWidget() {
    auto* box = qobject_cast<QComboBox*>(GetWidget());
    if (!box) {
        return;
    }
    const QSignalBlocker block(box);
    box->clear();
    for (const std::string& item : Items) {
        box->addItem(detail::FromCp1252(item));
    }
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

void TComboBox::SetSelIndex(int index) {
    SelIndex = index >= 0 && index < GetCount() ? index : -1;
    EditText = GetString(SelIndex);
    FillWidget();
}

std::string TComboBox::GetText() const {
    if (auto* box = qobject_cast<QComboBox*>(GetWidget()); box && box->isEditable()) {
        return detail::ToCp1252(box->currentText());
    }
    return EditText;
}

void TComboBox::SetText(const char* text) {
    EditText = text ? text : "";
    if (auto* box = qobject_cast<QComboBox*>(GetWidget()); box && box->isEditable()) {
        const QSignalBlocker block(box);
        box->setEditText(detail::FromCp1252(EditText));
    }
}

void TComboBox::SetEditSel(int start, int end) {
    auto* box = qobject_cast<QComboBox*>(GetWidget());
    if (QLineEdit* edit = box ? box->lineEdit() : nullptr) {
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
    if (direction == tdGetData) {
        const std::string edit = GetText();
        data->Clear();
        for (int i = 0; i < GetCount(); ++i) {
            data->AddString(GetString(i).c_str(), i == SelIndex);
        }
        if (SelIndex < 0) {
            data->SetSelection(edit);
        }
    } else if (direction == tdSetData) {
        Items = data->GetStrings();
        SelIndex = data->GetSelIndex();
        EditText = SelIndex >= 0 ? GetString(SelIndex) : data->GetSelection();
        FillWidget();
    }
    return sizeof(TComboBoxData);
}

} // namespace OWL
