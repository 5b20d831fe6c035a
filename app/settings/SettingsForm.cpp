/*
 * Runs settings forms modally and converts their text between code page 1252 and Qt. ShowModal
 * passes the form either to the installed driver or to the dialog that CreateDialog builds, for
 * which NewDialog and AddOkCancelRow supply the common parts. The driver is shared by the whole
 * process, so driverMutex guards every access to it.
 */
#include "app/settings/SettingsForm.h"

#include "platform/owl/KeptText.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QBoxLayout>
#include <QFont>
#include <QPushButton>

#include <mutex>
#include <utility>

namespace calyra {

namespace {

std::mutex driverMutex;
TSettingsFormDriver formDriver;

} // namespace

TSettingsForm::TSettingsForm(std::string caption, int width, int height, std::string font,
                             int pixels)
    : Caption(std::move(caption)), ClientWidth(width), ClientHeight(height),
      FontName(std::move(font)), FontPixels(pixels) {}

int TSettingsForm::ShowModal() {
    // The driver is copied under the lock but called after its release, so it may itself open
    // another form or call SetSettingsFormDriver without deadlocking on the mutex.
    TSettingsFormDriver driver;
    {
        std::lock_guard<std::mutex> lock(driverMutex);
        driver = formDriver;
    }
    if (driver) {
        return driver(*this);
    }
    std::unique_ptr<QDialog> dialog = CreateDialog();
    // Every result other than Accepted, such as closing the window, counts as IDCANCEL.
    return dialog->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

std::unique_ptr<QDialog> TSettingsForm::NewDialog() const {
    auto dialog = std::make_unique<OWL::TKeptTextDialog>();
    dialog->setWindowTitle(ToQt(Caption));
    dialog->setFixedSize(ClientWidth, ClientHeight);
    QFont font(ToQt(FontName));
    font.setPixelSize(FontPixels);
    dialog->setFont(font);
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

TSettingsForm::TOkCancel TSettingsForm::AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, bool okIsDefault) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("OK");
    ok->setDefault(okIsDefault);
    auto* cancel = new QPushButton("Cancel");
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    return {ok, cancel};
}

TSettingsFormDriver SetSettingsFormDriver(TSettingsFormDriver driver) {
    std::lock_guard<std::mutex> lock(driverMutex);
    // Installing an empty driver makes ShowModal use the Qt dialog again.
    return std::exchange(formDriver, std::move(driver));
}

QString ToQt(const std::string& text) {
    return QString::fromStdString(win::Cp1252ToUtf8(text));
}

std::string FromQt(const QString& text) {
    return win::Utf8ToCp1252(text.toStdString());
}

} // namespace calyra
