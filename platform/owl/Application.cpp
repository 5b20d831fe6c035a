#include "platform/owl/Application.h"

#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/QtText.h"
#include "platform/owl/WindowPrivate.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "platform/win/UnansweredMessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace OWL {

namespace {

TApplication*& CurrentApp() {
    static TApplication* app = nullptr;
    return app;
}

// Keeps argc and argv alive for a QApplication made here.
struct Arguments {
    int argc = 1;
    char name[8] = "calyra";
    char* argv[2] = {name, nullptr};
};

std::atomic<HWND>& FocusCache() {
    static std::atomic<HWND> focus{nullptr};
    return focus;
}

// A box opens centred over its owner's window. An owner that is not on the
// screen (hidden, or never shown) has no place to show it: Qt would centre
// the box over the window's unseen rectangle, the screen's top left for one
// never shown. The box goes over the program's active window instead, or
// the screen's middle without one.
void PlaceOverHiddenOwner(QMessageBox& box, QWidget* owner) {
    if (!owner || owner->window()->isVisible()) {
        return;
    }
    box.adjustSize();
    QRect placed(QPoint(), box.size());
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) {
        placed.moveCenter(active->frameGeometry().center());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        placed.moveCenter(screen->availableGeometry().center());
    } else {
        return;
    }
    box.move(placed.topLeft());
}

int ShowQtMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
    default: break;
    }
    TWindow* window = TWindow::FromHandle(owner);
    QWidget* ownerWidget = window ? window->GetWidget() : nullptr;
    QMessageBox box(icon, detail::FromCp1252(caption), detail::FromCp1252(text), QMessageBox::NoButton,
                    ownerWidget);
    struct Choice {
        int id;
        QMessageBox::StandardButton button;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}}; break;
    case MB_ABORTRETRYIGNORE:
        choices = {{IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}};
        break;
    case MB_YESNOCANCEL:
        choices = {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}};
        break;
    case MB_YESNO: choices = {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}}; break;
    case MB_RETRYCANCEL: choices = {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}}; break;
    default: choices = {{IDOK, QMessageBox::Ok}}; break;
    }
    for (const auto& c : choices) {
        box.addButton(c.button);
    }
    const std::size_t defIndex = (type & MB_DEFMASK) >> 8;
    box.setDefaultButton(choices[defIndex < choices.size() ? defIndex : 0].button);
    PlaceOverHiddenOwner(box, ownerWidget);
    const int clicked = box.exec();
    for (const auto& c : choices) {
        if (clicked == c.button) {
            return c.id;
        }
    }
    // Closed without a button (the window's close box, or the program
    // ending): the answer that changes nothing, never the default button.
    return win::UnansweredMessageBoxAnswer(type);
}

} // namespace

namespace detail {

// Offers the program's key presses and mouse-button presses to the
// application's ProcessAppMsg before the window under them sees them.
// Qt hands an ignored event on to the parent widgets, and the filter sees
// each of those deliveries: they are one message and are offered once.
class MessageFilter : public QObject {
public:
    explicit MessageFilter(TApplication& app) : App(app) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        MSG msg;
        if (!watched->isWidgetType() || !Translate(static_cast<QWidget*>(watched), *event, msg)) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        if (IsPropagation(widget, event)) {
            return LastAnswer;
        }
        LastEvent = event;
        LastReceiver = widget;
        // The filter may destroy windows (the one under the event among
        // them): their widgets go once the event has been delivered.
        DispatchGuard guard;
        LastAnswer = App.ProcessAppMsg(msg);
        return LastAnswer;
    }

private:
    static bool Translate(QWidget* widget, const QEvent& event, MSG& msg) {
        TWindow* window = WindowOfWidget(widget);
        msg.hwnd = window ? window->GetHandle() : nullptr;
        switch (event.type()) {
        case QEvent::KeyPress: {
            const auto& key = static_cast<const QKeyEvent&>(event);
            msg.message = (key.modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN;
            msg.wParam = VirtualKeyFromQt(key.key());
            msg.lParam = 1;
            msg.time = static_cast<DWORD>(key.timestamp());
            return true;
        }
        case QEvent::MouseButtonPress: {
            const auto& mouse = static_cast<const QMouseEvent&>(event);
            // A press on an MDI child's own frame (caption or border) is a
            // non-client press.
            const bool nonClient = qobject_cast<QMdiSubWindow*>(widget) != nullptr;
            switch (mouse.button()) {
            case Qt::LeftButton: msg.message = nonClient ? WM_NCLBUTTONDOWN : WM_LBUTTONDOWN; break;
            case Qt::RightButton: msg.message = nonClient ? WM_NCRBUTTONDOWN : WM_RBUTTONDOWN; break;
            case Qt::MiddleButton: msg.message = WM_MBUTTONDOWN; break;
            default: return false;
            }
            msg.wParam = MouseKeyFlags(mouse.buttons(), mouse.modifiers());
            const QPoint local = mouse.position().toPoint();
            msg.lParam = MAKELPARAM(static_cast<WORD>(local.x()), static_cast<WORD>(local.y()));
            const QPoint global = mouse.globalPosition().toPoint();
            msg.pt = POINT{global.x(), global.y()};
            msg.time = static_cast<DWORD>(mouse.timestamp());
            return true;
        }
        default: return false;
        }
    }

    // The same event handed on from a widget to one of its parents.
    bool IsPropagation(const QWidget* widget, const QEvent* event) const {
        if (event != LastEvent || !LastReceiver) {
            return false;
        }
        return widget != LastReceiver && widget->isAncestorOf(LastReceiver);
    }

    TApplication& App;
    const QEvent* LastEvent = nullptr;
    QPointer<QWidget> LastReceiver;
    bool LastAnswer = false;
};

} // namespace detail

void InstallQtServices() {
    static bool installed = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (installed || !app) {
        return;
    }
    installed = true;
    // A test's message box recorder still takes the boxes while it lives.
    win::SetMessageBoxHandler([](HWND owner, const std::string& text, const std::string& caption, UINT type) {
        auto* qapp = QCoreApplication::instance();
        if (!qapp) {
            return win::DefaultMessageBoxAnswer(type);
        }
        if (QThread::currentThread() == qapp->thread()) {
            return ShowQtMessageBox(owner, text, caption, type);
        }
        // Boxes asked for on other threads are shown by the user-interface thread.
        int answer = win::DefaultMessageBoxAnswer(type);
        QMetaObject::invokeMethod(
            qapp, [&] { answer = ShowQtMessageBox(owner, text, caption, type); }, Qt::BlockingQueuedConnection);
        return answer;
    });
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
        TWindow* window = now ? detail::WindowOfWidget(now) : nullptr;
        FocusCache() = window ? window->GetHandle() : nullptr;
    });
    win::SetFocusProvider([] {
        HWND focus = FocusCache();
        return TWindow::FromHandle(focus) ? focus : nullptr;
    });
}

const TResponseTable<TApplication> TApplication::ResponseTable{{&TEventHandler::ResponseTable}, {}};

TApplication::TApplication(const char* name, int argc, char** argv) : TModule(name) {
    if (!QCoreApplication::instance()) {
        if (argc > 0 && argv) {
            static int storedArgc = argc;
            OwnedQtApp = std::make_unique<QApplication>(storedArgc, argv);
        } else {
            static Arguments arguments;
            OwnedQtApp = std::make_unique<QApplication>(arguments.argc, arguments.argv);
        }
    }
    CurrentApp() = this;
    InstallQtServices();
    MsgFilter = std::make_unique<detail::MessageFilter>(*this);
    QCoreApplication::instance()->installEventFilter(MsgFilter.get());
}

TApplication::~TApplication() {
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(MsgFilter.get());
    }
    MsgFilter.reset();
    delete DocManager;
    DocManager = nullptr;
    delete MainWindow;
    MainWindow = nullptr;
    if (CurrentApp() == this) {
        CurrentApp() = nullptr;
    }
}

TApplication* TApplication::Current() { return CurrentApp(); }

void TApplication::InitMainWindow() {}

void TApplication::InitInstance() {
    InitMainWindow();
    if (!MainWindow) {
        return;
    }
    // The main window first shows as the start asks (maximised, as a rule),
    // not at its normal size first.
    MainWindow->Attr.Style &= ~WS_VISIBLE;
    if (MainWindow->Create()) {
        MainWindow->ShowWindow(nCmdShow);
    }
}

bool TApplication::ProcessAppMsg(MSG&) { return false; }

TFrameWindow* TApplication::SetMainWindow(TFrameWindow* window) { return std::exchange(MainWindow, window); }

TDocManager* TApplication::SetDocManager(TDocManager* docManager) {
    if (docManager) {
        docManager->SetApplication(this);
    }
    return std::exchange(DocManager, docManager);
}

int TApplication::Run() {
    InitInstance();
    if (!MainWindow || !MainWindow->IsWindow()) {
        return 1;
    }
    QTimer::singleShot(0, [this] { MessageLoopRunning = true; });
    const int code = QApplication::exec();
    MessageLoopRunning = false;
    return code;
}

bool TApplication::CanClose() {
    if (DocManager) {
        for (TDocument* doc : std::vector<TDocument*>(DocManager->GetDocList())) {
            if (!doc->CanClose()) {
                return false;
            }
        }
    }
    return !MainWindow || MainWindow->CanClose();
}

bool TApplication::RouteCommand(UINT id) {
    if (DispatchCommand(id)) {
        return true;
    }
    return DocManager && DocManager->DispatchCommand(id);
}

bool TApplication::RouteCommandEnable(TCommandEnabler& enabler) {
    if (DispatchCommandEnable(enabler)) {
        return true;
    }
    return DocManager && DocManager->DispatchCommandEnable(enabler);
}

void TApplication::EvNewView(TView& view) {
    auto* frame = dynamic_cast<TMDIFrame*>(MainWindow);
    TWindow* window = view.GetWindow();
    if (!frame || !frame->GetClientWindow() || !window) {
        return;
    }
    auto* child = new TMDIChild(*frame->GetClientWindow(), view.GetDocument().GetTitle(), window);
    if (TMenuDescr* menu = view.GetViewMenu()) {
        child->SetMenuDescr(*menu);
    }
    if (frame->IsWindow()) {
        child->Create();
    }
}

void TApplication::EvCloseView(TView&) {}

void TApplication::EvNewDocument(TDocument&) {}

void TApplication::EvCloseDocument(TDocument&) {}

} // namespace OWL
