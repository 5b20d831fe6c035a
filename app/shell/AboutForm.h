#pragma once

// TAboutForm: the About box of the Help menu. It shows the program's name,
// version and legal notice from its version block, how the database is
// reached, the version of the acquisition boards' set-up software
// (InstaCal), the maker's address and web address, and the device's
// identification label. Three surprises: on April 1 a picture and a sound
// when the box opens; the same picture on a click with Ctrl held down on
// the About picture; and a hidden photograph on a right click there.

#include "app/shell/ShellForm.h"

#include <QDate>

#include <string>

class CALYRAApp;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace calyra {

// What the About box shows of the database: "Server" for database type 0,
// "Client" for type 1, nothing otherwise.
std::string AboutDatabaseText(int databaseType);

// The version of the acquisition boards' set-up software: the "Version" of
// the first sub-key of HKEY_LOCAL_MACHINE "SOFTWARE\Measurement Computing"
// whose name contains "INSTACAL" (any case) that has one; "" when there is
// none. The key is only read, never created.
std::string ReadInstaCalVersion();

// The maker's web address, postal address and the device's label.
extern const char* const kMakerWebAddress;
extern const char* const kMakerPostalAddress;
extern const char* const kDeviceIdentification;
extern const char* const kCatalogueNumber;

} // namespace calyra

class TAboutForm : public TShellForm {
public:
    static constexpr int kClientWidth = 584;
    static constexpr int kClientHeight = 460;

    // `today` decides the April 1 surprise.
    TAboutForm(HWND parent, std::string databaseText, CALYRAApp* app,
               QDate today = QDate::currentDate());
    ~TAboutForm() override;

    // Runs FormShow, then the form.
    int ShowModal();

    // OnShow: the surprise of April 1, the version block's texts, the
    // database text and the InstaCal version.
    void FormShow();
    void CloseButtonClick();
    // Opens the web address (an http or https address only) in the browser.
    void WebsiteURLClick();
    void WebsiteURLMouseEnter();
    void WebsiteURLMouseLeave();
    // A press on the About picture: the right button opens the hidden
    // photograph (and closes the box); any other with Ctrl held down shows
    // the surprise picture.
    void AboutImageMouseDown(Qt::MouseButton button, bool ctrlDown);
    // Plays the program's WAVE resource `id` from memory, asynchronously;
    // nothing when there is none.
    void PlayWaveResource(UINT id);

    // The controls the code uses.
    QLabel* AppName;
    QLabel* Version;
    QLabel* Database;
    QLabel* Label4;
    QLabel* InstacalVersion;
    QLabel* AboutImage;
    QLabel* Image2;
    QLabel* WebsiteURL;
    QPlainTextEdit* Copyright;
    QPlainTextEdit* Memo1;
    QWidget* Panel1;

private:
    // Shows Image2 at (`left`, 0), half the form's outer size.
    void ShowSurprise(int left);
    // The form's outer size (its frame included).
    QSize OuterSize() const;

    std::string DatabaseText;
    CALYRAApp* App;
    QDate Today;
};
