#pragma once

// The base of the settings forms: a form keeps its controls' state and its
// handlers in the object, so the caller reads the results from its fields
// after ShowModal. ShowModal hands the form to the process-wide form
// driver when one is installed (tests answer forms through it, as the
// message box recorder answers boxes); otherwise it shows the form's Qt
// dialog. CreateDialog builds that dialog from the form's current state,
// wired to its fields and handlers; tests also take pictures of it.

#include <QDialog>

class QBoxLayout;
class QPushButton;

#include <functional>
#include <memory>
#include <string>

namespace calyra {

class TSettingsForm {
public:
    virtual ~TSettingsForm() = default;
    TSettingsForm(const TSettingsForm&) = delete;
    TSettingsForm& operator=(const TSettingsForm&) = delete;

    // Runs the form modally: IDOK or IDCANCEL.
    int ShowModal();
    virtual std::unique_ptr<QDialog> CreateDialog() = 0;

    std::string Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    std::string FontName;
    int FontPixels = 11;

protected:
    TSettingsForm(std::string caption, int width, int height, std::string font, int pixels);
    // A dialog of the form's caption, size and font. It does not close with
    // OK while one of its boxes holds characters code page 1252 has no byte
    // for: the user is told and the text stays in the box.
    std::unique_ptr<QDialog> NewDialog() const;

    // The OK and Cancel buttons of a dialog, in a row on the right below
    // the rest of `layout`: Cancel rejects `dialog`, what OK does is the
    // caller's. OK is the default button when `okIsDefault`.
    struct TOkCancel {
        QPushButton* ok;
        QPushButton* cancel;
    };
    static TOkCancel AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, bool okIsDefault);
};

using TSettingsFormDriver = std::function<int(TSettingsForm& form)>;
// Installs the process-wide form driver and returns the previous one.
TSettingsFormDriver SetSettingsFormDriver(TSettingsFormDriver driver);

// Qt text of code page 1252 bytes, and back.
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);

} // namespace calyra
