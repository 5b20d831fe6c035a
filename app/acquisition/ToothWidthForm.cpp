#include "app/acquisition/ToothWidthForm.h"

#include "platform/win/MessageBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace calyra {

namespace {

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The number of `text`, or 0 when it is not a number above 0.
float Positive(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(value > 0.0)) {
        return 0.0f;
    }
    return static_cast<float>(value);
}

} // namespace

TToothWidthForm::TToothWidthForm(float scale, float shimbashiNumber, float toothWidth)
    : TSettingsForm("Shimbashi Measurements", 260, 140, "Tahoma", 11), Scale(scale),
      ShimbashiNumber(shimbashiNumber), ToothWidth(toothWidth), ScaleText(Number(scale)),
      ShimbashiText(Number(shimbashiNumber)), ToothWidthText(Number(toothWidth)) {}

bool TToothWidthForm::OKButtonClick() {
    const float scale = Positive(ScaleText);
    const float shimbashi = Positive(ShimbashiText);
    const float width = Positive(ToothWidthText);
    if (scale == 0.0f || shimbashi == 0.0f || width == 0.0f) {
        MessageBox(nullptr, "Please enter numbers above 0.", Caption.c_str(),
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    Scale = scale;
    ShimbashiNumber = shimbashi;
    ToothWidth = width;
    return true;
}

std::unique_ptr<QDialog> TToothWidthForm::CreateDialog() {
    std::unique_ptr<QDialog> dialog = NewDialog();
    QDialog* d = dialog.get();
    auto* layout = new QFormLayout(d);
    auto addEdit = [layout](const char* label, std::string& text) {
        auto* edit = new QLineEdit(ToQt(text));
        QObject::connect(edit, &QLineEdit::textChanged,
                         [&text](const QString& value) { text = FromQt(value); });
        layout->addRow(label, edit);
    };
    addEdit("Scale", ScaleText);
    addEdit("Shimbashi Number", ShimbashiText);
    addEdit("Tooth Width (mm)", ToothWidthText);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK");
    auto* cancel = new QPushButton("Cancel");
    QObject::connect(ok, &QPushButton::clicked, [this, d] {
        if (OKButtonClick()) {
            d->accept();
        }
    });
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addRow(buttons);
    return dialog;
}

} // namespace calyra
