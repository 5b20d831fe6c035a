#include "platform/owl/ComboBox.h"

#include "platform/owl/QtText.h"

#include <QComboBox>
#include <QLineEdit>

namespace OWL {

namespace {

QComboBox* Box(const TWindow& window) {
    return qobject_cast<QComboBox*>(window.GetWidget());
}

} // namespace

TComboBox::TComboBox(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TControl(parent, resourceId, module), TextLimit(textLimit) {
    EnableTransfer();
}

QWidget* TComboBox::CreateWidget(QWidget* parentWidget) {
    auto* box = new QComboBox(parentWidget);
    const bool listOnly = (Attr.Style & CBS_TYPEMASK) == CBS_DROPDOWNLIST;
    box->setEditable(!listOnly);
    box->setInsertPolicy(QComboBox::NoInsert);
    if (box->lineEdit()) {
        box->lineEdit()->setMaxLength(TextLimit > 0 ? static_cast<int>(TextLimit) - 1 : 32767);
    }
    return box;
}

int TComboBox::GetCount() const {
    const QComboBox* box = Box(*this);
    return box ? box->count() : 0;
}

std::string TComboBox::GetString(int index) const {
    const QComboBox* box = Box(*this);
    if (!box || index < 0 || index >= box->count()) {
        return {};
    }
    return detail::ToCp1252(box->itemText(index));
}

int TComboBox::AddString(const char* text) {
    QComboBox* box = Box(*this);
    if (!box) {
        return -1;
    }
    box->addItem(detail::FromCp1252(text ? text : ""));
    return box->count() - 1;
}

void TComboBox::ClearList() {
    if (QComboBox* box = Box(*this)) {
        box->clear();
    }
}

int TComboBox::GetSelIndex() const {
    const QComboBox* box = Box(*this);
    if (!box) {
        return -1;
    }
    // A typed text that differs from the current item selects nothing.
    if (box->isEditable() && box->currentIndex() >= 0 &&
        box->currentText() != box->itemText(box->currentIndex())) {
        return -1;
    }
    return box->currentIndex();
}

int TComboBox::SetSelIndex(int index) {
    QComboBox* box = Box(*this);
    if (!box || index >= box->count()) {
        return -1;
    }
    box->setCurrentIndex(index);
    if (index < 0 && box->isEditable()) {
        box->setEditText(QString());
    }
    return index;
}

std::string TComboBox::GetText() const {
    const QComboBox* box = Box(*this);
    return box ? detail::ToCp1252(box->currentText()) : std::string();
}

void TComboBox::SetText(const char* text) {
    QComboBox* box = Box(*this);
    if (!box) {
        return;
    }
    std::string value = text ? text : "";
    if (TextLimit > 0 && value.size() > TextLimit - 1) {
        value.resize(TextLimit - 1);
    }
    const QString shown = detail::FromCp1252(value);
    const int index = box->findText(shown, Qt::MatchExactly);
    if (index >= 0) {
        box->setCurrentIndex(index);
    } else if (box->isEditable()) {
        box->setCurrentIndex(-1);
        box->setEditText(shown);
    }
}

UINT TComboBox::Transfer(void* buffer, TTransferDirection direction) {
    auto* data = static_cast<TComboBoxData*>(buffer);
    if (direction == tdSetData && data) {
        ClearList();
        for (const std::string& item : data->GetStrings()) {
            AddString(item.c_str());
        }
        if (data->GetSelIndex() >= 0) {
            SetSelIndex(data->GetSelIndex());
        } else {
            SetText(data->GetSelection().c_str());
        }
    } else if (direction == tdGetData && data) {
        const std::string text = GetText();
        const int selected = GetSelIndex();
        data->Clear();
        for (int i = 0; i < GetCount(); ++i) {
            data->AddString(GetString(i).c_str(), i == selected);
        }
        if (selected < 0) {
            data->SelectString(text.c_str());
        }
    }
    return sizeof(TComboBoxData);
}

} // namespace OWL
