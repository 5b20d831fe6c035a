/*
 * Wraps a Qt dialog that runs in one of three ways: in its own modal loop, under an installed
 * driver, or shown while the caller carries on. Button clicks pass through a check of the typed
 * text, then the handler, then EndModal, which records the result in ModalResult. ShowModal clears
 * that result first and reads it once the dialog is down, while Running tells EndModal whether
 * there is a modal loop to end.
 */
#include "app/shell/ShellForm.h"

#include "platform/owl/KeptText.h"
#include "platform/owl/Window.h"
#include "platform/win/Cp1252.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <mutex>
#include <utility>

namespace {

std::mutex& DriverMutex() {
    static std::mutex mutex;
    return mutex;
}

// A function-local static is built on first use, so a driver can be installed even during static
// initialisation. Access it with DriverMutex held.
TShellFormDriver& Driver() {
    static TShellFormDriver driver;
    return driver;
}

// Goes up to the top-level window, since the handle may belong to a child control. A handle
// without a window or widget gives a dialog without a parent.
QWidget* ParentWidget(HWND parent) {
    OWL::TWindow* window = parent ? OWL::TWindow::FromHandle(parent) : nullptr;
    QWidget* widget = window ? window->GetWidget() : nullptr;
    return widget ? widget->window() : nullptr;
}

} // namespace

TShellFormDriver SetShellFormDriver(TShellFormDriver driver) {
    std::lock_guard<std::mutex> lock(DriverMutex());
    return std::exchange(Driver(), std::move(driver));
}

TShellForm::TShellForm(HWND parent, int clientWidth, int clientHeight, const std::string& caption,
                       bool titleBarIcons)
    : Dialog(std::make_unique<QDialog>(ParentWidget(parent))) {
    // CustomizeWindowHint turns off the default title bar hints, so just those named here appear.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (titleBarIcons) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    Dialog->setWindowFlags(flags);
    Dialog->setFixedSize(clientWidth, clientHeight);
    Dialog->setFont(QFont(QStringLiteral("Tahoma"), 8));
    SetCaption(caption);
    // Closing the form by its frame or Escape cancels it.
    QObject::connect(Dialog.get(), &QDialog::rejected, [this] {
        // A result that EndModal has already recorded is kept.
        if (ModalResult == mrNone) {
            ModalResult = mrCancel;
        }
    });
}

TShellForm::~TShellForm() = default;

QString TShellForm::ToQt(const std::string& text) {
    return QString::fromStdString(win::Cp1252ToUtf8(text));
}

std::string TShellForm::FromQt(const QString& text) {
    return win::Utf8ToCp1252(text.toStdString());
}

void TShellForm::SetCaption(const std::string& caption) {
    Dialog->setWindowTitle(ToQt(caption));
}

std::string TShellForm::GetCaption() const {
    return FromQt(Dialog->windowTitle());
}

QLabel* TShellForm::AddLabel(int x, int y, int w, int h, bool wordWrap) {
    auto* label = new QLabel(Dialog.get());
    label->setGeometry(x, y, w, h);
    label->setWordWrap(wordWrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* TShellForm::AddButton(const char* text, int x, int y, int w, int h, int modalResult,
                                   bool isDefault, std::function<void()> onClick) {
    auto* button = new QPushButton(ToQt(text), Dialog.get());
    button->setGeometry(x, y, w, h);
    button->setDefault(isDefault);
    // Without this, a QDialog's push button with the focus would take Enter in place of the
    // default button.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked,
                     [this, modalResult, onClick = std::move(onClick)] {
                         // The check comes before the handler, so onClick does not run on text
                         // that would be lost in conversion. Buttons with mrNone are checked too.
                         if (modalResult != mrCancel && RefusesTypedText()) {
                             return;
                         }
                         if (onClick) {
                             onClick();
                         }
                         // This result replaces one that onClick set through EndModal, so a
                         // handler that picks the result itself needs a button with mrNone.
                         if (modalResult != mrNone) {
                             EndModal(modalResult);
                         }
                     });
    return button;
}

void TShellForm::SayTextIsRefused(QWidget& box) {
    OWL::SayBoxIsOutsideCp1252(box);
}

bool TShellForm::RefusesTypedText() {
    QWidget* box = OWL::FirstBoxOutsideCp1252(*Dialog);
    if (!box) {
        return false;
    }
    SayTextIsRefused(*box);
    return true;
}

void TShellForm::EndModal(int result) {
    ModalResult = result;
    // Under a driver or after Show no modal loop runs, so hiding the dialog is enough.
    if (Running) {
        Dialog->done(result);
    } else {
        Dialog->hide();
    }
}

int TShellForm::AskWhileHidden(const std::function<int()>& ask) {
    const bool visible = Dialog->isVisible();
    Dialog->hide();
    const int answer = ask();
    if (visible) {
        Dialog->show();
        // Tells ShowModal that the hide above was temporary, so it enters the modal loop again.
        ShownAgain = true;
    }
    return answer;
}

void TShellForm::PlaceOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // An available area of 1920 by 1040 at the origin has its centre at (959, 519), so a 400 by
    // 300 form goes to (759, 369).
    Dialog->move(area.center() - QPoint(Dialog->width() / 2, Dialog->height() / 2));
}

int TShellForm::ShowModal() {
    TShellFormDriver driver;
    {
        std::lock_guard<std::mutex> lock(DriverMutex());
        // The driver is copied under the lock and called after its release. It may then open
        // another form or install another driver without a deadlock on this mutex.
        driver = Driver();
    }
    ModalResult = mrNone;
    PlaceOnScreen();
    if (driver) {
        Dialog->show();
        driver(*this);
        Dialog->hide();
    } else {
        Running = true;
        Dialog->setWindowModality(Qt::ApplicationModal);
        // Hiding a dialog ends its modal loop: after a question asked while
        // the form stepped aside, the form runs on.
        do {
            // Cleared on each pass, so a later hide without a question ends the loop.
            ShownAgain = false;
            Dialog->exec();
        } while (ShownAgain && ModalResult == mrNone && Dialog->isVisible());
        Running = false;
    }
    // Covers a driver that returned without a click and a form hidden without a result, so callers
    // never receive mrNone.
    if (ModalResult == mrNone) {
        ModalResult = mrCancel;
    }
    return ModalResult;
}

void TShellForm::Show() {
    ShowReturning(Qt::NonModal);
}

void TShellForm::ShowApplicationModal() {
    ShowReturning(Qt::ApplicationModal);
}

void TShellForm::ShowReturning(Qt::WindowModality modality) {
    PlaceOnScreen();
    // Set before the one show: a window shown, hidden and shown again at
    // once is sometimes left unmapped by the window manager.
    Dialog->setWindowModality(modality);
    Dialog->show();
}

void TShellForm::Hide() {
    // During ShowModal this also ends the modal loop, and with no result set the form counts as
    // cancelled.
    Dialog->hide();
}

void TShellForm::Repaint() {
    // Unlike update(), repaint() does not wait for the event loop, which a busy caller may not be
    // running.
    Dialog->repaint();
}

bool TShellForm::IsVisible() const {
    return Dialog->isVisible();
}
