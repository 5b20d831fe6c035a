/*
 * Shows the About box and handles its reactions to the mouse and the date. CmAbout builds the form
 * on the stack and runs it: the constructor lays out the widgets and fixed texts, then ShowModal
 * has FormShow fill in the version, database and registry texts before the dialog appears. The
 * picture and link widgets only report events through callbacks that hold the form's pointer, and
 * the form decides what happens. The box's own pictures are drawn by direct calls, while the
 * sounds and the hidden photograph are fetched by number through App, which may be null.
 */
#include "app/shell/AboutForm.h"

#include "app/shell/AboutArtwork.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramVersion.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Shell.h"
#include "platform/win/Registry.h"
#include "platform/winmm/PlaySound.h"

#include <QDialog>
#include <QEnterEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <utility>

namespace calyra {

const char* const kMakerWebAddress = "https://www.halvorstead.com/";
const char* const kMakerPostalAddress = "Halvorstead Medical Instruments\n"
                                        "2150 Quarry Ridge Road\n"
                                        "Lakeport, MI 48059  USA\n"
                                        "Tel. +1 810 555 0142";
const char* const kDeviceIdentification = "Calyra Diagnostic Workstation\nUDI (01)00856120003207";
const char* const kCatalogueNumber = "REF CLY-3200";

// An unknown type gives an empty text, which leaves the Database row blank.
std::string AboutDatabaseText(int databaseType) {
    switch (databaseType) {
    case 0: return "Server";
    case 1: return "Client";
    default: return {};
    }
}

namespace {

constexpr const char* kBoardSoftwareKey = "SOFTWARE\\Measurement Computing";

// Matches the word anywhere in the name and in any case. The unsigned char parameter matters,
// because toupper is undefined for negative values.
bool NameMentionsInstaCal(const std::string& name) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("INSTACAL") != std::string::npos;
}

// The string value "Version" of `key`'s sub-key `name`; false when it has none.
bool ReadVersionValue(HKEY key, const std::string& name, std::string& version) {
    HKEY sub = nullptr;
    if (RegOpenKeyEx(key, name.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) {
        return false;
    }
    char text[256] = {};
    // One byte is held back, so the zeroed buffer still ends in a null after a full read. A longer
    // value makes the query fail and counts as no version.
    DWORD size = sizeof text - 1;
    DWORD type = REG_NONE;
    const LONG result =
        RegQueryValueEx(sub, "Version", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    // Closed before the result is judged, so both outcomes release the key.
    RegCloseKey(sub);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        return false;
    }
    // The stored size usually includes the terminating null, but a registry string may lack one.
    // For "6.70" stored in 5 bytes, strnlen gives 4; without a null it stops at the size.
    version.assign(text, strnlen(text, size));
    return true;
}

} // namespace

// Walks the sub-keys and returns the version of the first one that has both a matching name and a
// readable "Version"; empty when the key is missing or no sub-key qualifies.
std::string ReadInstaCalVersion() {
    // Only read: an About box has no reason to create a machine-wide key.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kBoardSoftwareKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    std::string version;
    for (DWORD index = 0;; ++index) {
        char name[256] = {};
        // RegEnumKeyEx overwrites the length with that of the name found, so it is set anew for
        // each sub-key.
        DWORD length = sizeof name;
        // The end of the list and a real error both stop the walk, which would otherwise never
        // end.
        if (RegEnumKeyEx(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        // A matching name without a version does not end the search; a later sub-key may still
        // supply one.
        if (NameMentionsInstaCal(name) && ReadVersionValue(key, name, version)) {
            break;
        }
    }
    RegCloseKey(key);
    return version;
}

} // namespace calyra

namespace {

// The About picture: reports presses with their button and the Ctrl key.
class PressablePicture : public QLabel {
public:
    // The callback must not be empty, as it is called on each press without a check.
    PressablePicture(QWidget* parent, std::function<void(Qt::MouseButton, bool)> pressed)
        : QLabel(parent), Pressed(std::move(pressed)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        Pressed(event->button(), (event->modifiers() & Qt::ControlModifier) != 0);
    }

private:
    std::function<void(Qt::MouseButton, bool)> Pressed;
};

// The web address: a link that lights up under the mouse.
class LinkLabel : public QLabel {
public:
    LinkLabel(QWidget* parent, std::function<void()> clicked, std::function<void()> entered,
              std::function<void()> left)
        : QLabel(parent), Clicked(std::move(clicked)), Entered(std::move(entered)), Left(std::move(left)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Other buttons are ignored, so a right press on the link does not open the browser.
        if (event->button() == Qt::LeftButton) {
            Clicked();
        }
    }
    void enterEvent(QEnterEvent*) override { Entered(); }
    void leaveEvent(QEvent*) override { Left(); }

private:
    std::function<void()> Clicked;
    std::function<void()> Entered;
    std::function<void()> Left;
};

// The link's colours, as the system's "hot light" and "highlight".
const QColor kHotLight(0, 102, 204);
const QColor kHighlight(0, 120, 215);

// Changes only the WindowText role, which a QLabel draws its text with, and keeps the rest of the
// palette.
void SetTextColor(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
    label.update();
}

// Without a border the memo looks like a plain label, but its text can still be selected and
// copied. With one it always shows a scroll bar, for texts longer than the box. The parent widget
// owns the memo.
QPlainTextEdit* AddMemo(QWidget* parent, int x, int y, int w, int h, bool border) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setGeometry(x, y, w, h);
    memo->setReadOnly(true);
    if (!border) {
        memo->setFrameStyle(QFrame::NoFrame);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setStyleSheet(QStringLiteral("background: transparent;"));
    } else {
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    return memo;
}

} // namespace

// Creates the widgets once and leaves the changing texts empty for FormShow. Widgets made here
// have the dialog or the panel as Qt parent, which deletes them, so the members are plain
// pointers. The date is passed in, so the caller can choose the day the form believes it is.
TAboutForm::TAboutForm(HWND parent, std::string databaseText, CALYRAApp* app, QDate today)
    : TShellForm(parent, kClientWidth, kClientHeight, "About Calyra", true),
      DatabaseText(std::move(databaseText)), App(app), Today(today) {
    QDialog* form = GetDialog();
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(15);
    form->setFont(font);

    auto* picture = new PressablePicture(
        form, [this](Qt::MouseButton button, bool ctrl) { AboutImageMouseDown(button, ctrl); });
    picture->setGeometry(16, 16, 260, 228);
    picture->setScaledContents(true);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    // Drawn at exactly the label's 260 x 228, so nothing is rescaled; change both sizes together.
    picture->setPixmap(QPixmap::fromImage(calyra::AboutPicture(260, 228)));
    AboutImage = picture;

    AppName = AddLabel(292, 16, 276, 36, false);
    QFont large = font;
    large.setPixelSize(28);
    large.setBold(true);
    AppName->setFont(large);

    AddLabel(292, 64, 120, 22, false)->setText(ToQt("Version"));
    Version = AddLabel(412, 64, 156, 22, false);
    AddLabel(292, 88, 120, 22, false)->setText(ToQt("Database"));
    Database = AddLabel(412, 88, 156, 22, false);
    Label4 = AddLabel(292, 112, 120, 22, false);
    Label4->setText(ToQt("InstaCal version"));
    InstacalVersion = AddLabel(412, 112, 156, 22, false);

    auto* link = new LinkLabel(
        form, [this] { WebsiteURLClick(); }, [this] { WebsiteURLMouseEnter(); },
        [this] { WebsiteURLMouseLeave(); });
    link->setGeometry(292, 144, 276, 22);
    QFont underlined = font;
    underlined.setUnderline(true);
    link->setFont(underlined);
    // The label's text is also the address that a click opens, so it must hold the bare address
    // and no caption.
    link->setText(ToQt(calyra::kMakerWebAddress));
    SetTextColor(*link, kHotLight);
    WebsiteURL = link;

    Memo1 = AddMemo(form, 288, 172, 280, 76, false);
    Memo1->setPlainText(ToQt(calyra::kMakerPostalAddress));

    Copyright = AddMemo(form, 16, 256, 552, 76, true);

    auto* panel = new QFrame(form);
    panel->setGeometry(16, 344, 400, 100);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* symbol = new QLabel(panel);
    symbol->setGeometry(10, 10, 80, 80);
    symbol->setPixmap(QPixmap::fromImage(calyra::DeviceLabelSymbol(80)));
    auto* device = new QLabel(panel);
    device->setGeometry(104, 12, 286, 44);
    device->setText(ToQt(calyra::kDeviceIdentification));
    auto* catalogue = new QLabel(panel);
    catalogue->setGeometry(104, 62, 286, 24);
    catalogue->setText(ToQt(calyra::kCatalogueNumber));
    Panel1 = panel;

    AddButton("OK", 472, 410, 96, 32, mrOk, true, [this] { CloseButtonClick(); });

    // The surprise lies over everything else and shows only when called.
    Image2 = new QLabel(form);
    // Lets the picture stretch to whatever size ShowSurprise gives the label.
    Image2->setScaledContents(true);
    Image2->setPixmap(QPixmap::fromImage(calyra::SurprisePicture(292, 230)));
    Image2->hide();
}

TAboutForm::~TAboutForm() = default;

// The texts are filled in before the base class starts the modal loop, since that call returns
// only when the box is closed.
int TAboutForm::ShowModal() {
    FormShow();
    return TShellForm::ShowModal();
}

// Falls back on the dialog's own size when the frame has no usable width or height.
QSize TAboutForm::OuterSize() const {
    const QSize frame = GetDialog()->frameGeometry().size();
    return frame.isValid() && !frame.isEmpty() ? frame : GetDialog()->size();
}

// Covers half the outer width and height, from the top edge down. With an outer size of 600 x 480,
// a left of 300 fills the top right quarter; a left of 450 puts half the label past the right
// edge, where the dialog clips it.
void TAboutForm::ShowSurprise(int left) {
    const QSize outer = OuterSize();
    Image2->setGeometry(left, 0, outer.width() / 2, outer.height() / 2);
    Image2->show();
    Image2->raise();
}

void TAboutForm::FormShow() {
    // Compares month and day only, so it applies in every year.
    if (Today.month() == 4 && Today.day() == 1) {
        ShowSurprise(OuterSize().width() / 2);
        PlayWaveResource(calyra::IDW_SURPRISE_SOUND);
    }
    const ProjectRCVersion version;
    std::string text;
    // Each text is set only when the version data supplies it; otherwise its widget stays empty.
    // The two short ones are cut to 255 bytes.
    if (version.GetProductName(text)) {
        AppName->setText(ToQt(text.substr(0, 255)));
    }
    if (version.GetProductVersion(text)) {
        Version->setText(ToQt(text.substr(0, 255)));
    }
    if (version.GetLegalNotice(text)) {
        Copyright->setPlainText(ToQt(text));
    }
    Database->setText(ToQt(DatabaseText));
    // Read at each showing, so the row follows changes in the registry.
    InstacalVersion->setText(ToQt(calyra::ReadInstaCalVersion()));
}

void TAboutForm::CloseButtonClick() {
    EndModal(mrOk);
}

void TAboutForm::WebsiteURLClick() {
    // Only an http or https address with a host reaches the browser
    // (ShellExecute refuses anything else).
    ShellExecute(nullptr, "open", FromQt(WebsiteURL->text()).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TAboutForm::WebsiteURLMouseEnter() {
    SetTextColor(*WebsiteURL, kHighlight);
}

void TAboutForm::WebsiteURLMouseLeave() {
    SetTextColor(*WebsiteURL, kHotLight);
}

// The right button tries the hidden photograph, with or without Ctrl. The sound and the closing
// follow only when ShowResourceImage reports success; otherwise the box stays open.
void TAboutForm::AboutImageMouseDown(Qt::MouseButton button, bool ctrlDown) {
    if (button == Qt::RightButton) {
        if (App && App->ShowResourceImage(static_cast<int>(calyra::IDR_HIDDEN_PHOTOGRAPH),
                                          "You found the easter egg!", "The Calyra bench")) {
            PlayWaveResource(calyra::IDW_FOUND_SOUND);
            EndModal(mrCancel);
        }
        // Keeps a right press with Ctrl from also bringing up the surprise.
        return;
    }
    // Reached by every button but the right one, so Ctrl with the middle button works too.
    if (ctrlDown) {
        ShowSurprise(OuterSize().width() * 3 / 4);
        PlayWaveResource(calyra::IDW_SURPRISE_SOUND);
    }
}

void TAboutForm::PlayWaveResource(UINT id) {
    // Without an application there is no module to take the sound from, so the form stays silent.
    if (App) {
        winmm::PlayWaveResource(App->GetHandle(), id);
    }
}

void CALYRAApp::CmAbout() {
    // A missing main window gives a null parent. The date is left to the constructor's default
    // argument.
    TAboutForm form(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr,
                    calyra::AboutDatabaseText(DatabaseType), this);
    form.ShowModal();
}
