/*
 * Joins Qt's widgets and events to the message handling of TWindow. EventFilter turns Qt events
 * into Windows messages sent through DispatchFromQt, while posted messages and timers arrive at
 * MessageTarget. Tables of live windows and their widgets tell whether a handle still means a
 * window; of the shared state here only they are under a mutex. For painting, Invalidate collects
 * areas and queues one step, UpdateWindow has the owner paint, and PaintWidget copies the Surface
 * buffer to the widget. SyncSize keeps that buffer, the scroll bars and the reported client size
 * in step.
 */
#include "platform/owl/WindowPrivate.h"

#include "platform/owl/Application.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Keyboard.h"
#include "platform/owl/Menu.h"
#include "platform/owl/MessageLoop.h"
#include "platform/owl/QtText.h"
#include "platform/owl/ViewPaintNotice.h"
#include "platform/win/StartupReport.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QHash>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace OWL::detail {

// ---------------------------------------------------------------------------
// Live windows.

namespace {

// Guards both Live and WidgetOwners. It is not recursive, so a function holding it must not call
// another one here that takes it.
std::mutex& LiveMutex() {
    static std::mutex mutex;
    return mutex;
}

// Every window object, and whether it has its widget now.
std::unordered_map<TWindow*, bool>& Live() {
    static std::unordered_map<TWindow*, bool> live;
    return live;
}

// One window may have several entries, as RegisterWindow adds a widget without removing an earlier
// one.
QHash<const QWidget*, TWindow*>& WidgetOwners() {
    static QHash<const QWidget*, TWindow*> owners;
    return owners;
}

int& Depth() {
    static int depth = 0;
    return depth;
}

} // namespace

// May be called again for the same window, which then overwrites the flag: with a null widget the
// handle stays known, but LiveWindows leaves the window out and PostToWindow refuses it.
void RegisterWindow(TWindow* window, QWidget* widget) {
    std::lock_guard<std::mutex> lock(LiveMutex());
    Live()[window] = widget != nullptr;
    if (widget) {
        WidgetOwners().insert(widget, window);
    }
}

void UnregisterWindow(TWindow* window) {
    std::lock_guard<std::mutex> lock(LiveMutex());
    Live().erase(window);
    // The map is keyed by widget, so all entries are walked to find those of this window.
    for (auto it = WidgetOwners().begin(); it != WidgetOwners().end();) {
        it = it.value() == window ? WidgetOwners().erase(it) : std::next(it);
    }
}

TWindow* WindowOfWidget(const QWidget* widget) {
    std::lock_guard<std::mutex> lock(LiveMutex());
    // Climbs to the nearest registered ancestor, so a plain control inside a view counts as part
    // of the view.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = WidgetOwners().constFind(w);
        if (it != WidgetOwners().constEnd()) {
            return it.value();
        }
    }
    return nullptr;
}

// A handle is the address of its TWindow. It is only looked up, not dereferenced, so a handle of a
// deleted window gives null.
TWindow* LiveWindow(HWND handle) {
    auto* window = reinterpret_cast<TWindow*>(handle);
    std::lock_guard<std::mutex> lock(LiveMutex());
    return Live().count(window) ? window : nullptr;
}

// A copy, so the caller can walk it without the lock while windows come and go; a pointer in it
// can still go stale if handlers run meanwhile.
std::vector<TWindow*> LiveWindows() {
    std::vector<TWindow*> windows;
    std::lock_guard<std::mutex> lock(LiveMutex());
    for (const auto& [window, hasWidget] : Live()) {
        if (hasWidget) {
            windows.push_back(window);
        }
    }
    return windows;
}

// On false nothing was queued, and whatever the parameters carry still belongs to the caller, as
// DeliverDrop shows with its drop handle.
bool PostToWindow(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<TWindow*>(handle);
    std::lock_guard<std::mutex> lock(LiveMutex());
    auto it = Live().find(window);
    if (it == Live().end() || !it->second) {
        return false; // unknown, or its window is destroyed
    }
    // Posted with the lock still held, so another thread cannot unregister the window between the
    // check and this call. Qt owns the event from here on.
    QCoreApplication::postEvent(WindowAccess::Private(*window).Target.get(),
                                new PostedMessageEvent(msg, wParam, lParam));
    return true;
}

namespace {
std::vector<TWindow*>& Condemned() {
    static std::vector<TWindow*> condemned;
    return condemned;
}
} // namespace

void Condemn(TWindow* window) {
    auto& list = Condemned();
    // A window already on the list has its deletion queued; a second one would be a second delete.
    if (std::find(list.begin(), list.end(), window) != list.end()) {
        return;
    }
    // The delete runs from the event loop and not from here, so code of the window that is still
    // on the stack can finish first.
    list.push_back(window);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window] {
            // Looked up again, since Uncondemn may have called the deletion off meanwhile. The
            // entry is erased before the delete, so the list holds no pointer to a window being
            // destroyed.
            auto& pending = Condemned();
            auto it = std::find(pending.begin(), pending.end(), window);
            if (it != pending.end()) {
                pending.erase(it);
                delete window;
            }
        },
        Qt::QueuedConnection);
}

// The queued step stays in the event queue but finds no entry and does nothing.
void Uncondemn(TWindow* window) {
    auto& list = Condemned();
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// Above 0 while some message handler runs under a DispatchGuard; nested handlers count one each.
int DispatchDepth() { return Depth(); }

DispatchGuard::DispatchGuard() { ++Depth(); }

DispatchGuard::~DispatchGuard() { --Depth(); }

// ---------------------------------------------------------------------------
// Events and widgets.

QEvent::Type PostedMessageEvent::EventType() {
    // The static keeps the number from the first call; registering again would give another type,
    // and events would no longer be recognised.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Runs as well for an event that Qt discards undelivered, so the drop handle is released even when
// its window has gone.
PostedMessageEvent::~PostedMessageEvent() {
    if (Msg == WM_DROPFILES) {
        ::DragFinish(reinterpret_cast<HDROP>(WParam));
    }
}

bool MessageTarget::event(QEvent* e) {
    if (e->type() == PostedMessageEvent::EventType()) {
        auto* posted = static_cast<PostedMessageEvent*>(e);
        // The window may have been destroyed since the message was posted; the message is then
        // swallowed.
        if (Window.IsWindow()) {
            DispatchGuard guard;
            // A posted message passes the application's message filter
            // first, as every message of the queue does.
            if (TApplication* app = TApplication::Current()) {
                MSG msg{Window.GetHandle(), posted->Msg, posted->WParam, posted->LParam, 0, {}};
                if (app->ProcessAppMsg(msg)) {
                    return true;
                }
            }
            Window.HandleMessage(posted->Msg, posted->WParam, posted->LParam);
        }
        return true;
    }
    if (e->type() == QEvent::Timer) {
        // The message carries the timer number of the Windows side, not Qt's. An id no longer in
        // the map is swallowed.
        auto it = QtToWindowsTimer.find(static_cast<QTimerEvent*>(e)->timerId());
        if (it != QtToWindowsTimer.end() && Window.IsWindow()) {
            DispatchGuard guard;
            Window.HandleMessage(WM_TIMER, it->second, 0);
        }
        return true;
    }
    return QObject::event(e);
}

BufferWidget::BufferWidget(TWindow& window, QWidget* parent) : QWidget(parent), Window(&window) {
    // PaintWidget covers the area with the buffer's own pixels, so Qt need not clear it first,
    // which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking Qt reports moves only while a button is down, but WM_MOUSEMOVE comes
    // without one too.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void BufferWidget::paintEvent(QPaintEvent* event) {
    if (Window) {
        Window->D->PaintWidget(*this, event->rect());
    }
}

namespace {

// Rounds, then packs each coordinate as a signed 16-bit half, x in the low one: (-3, 20) becomes
// 0x0014FFFD. Readers must take the halves out as signed, or points left of or above the origin
// turn into large numbers.
LPARAM PointParam(const QPointF& p) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(std::lround(p.x()))),
                      static_cast<WORD>(static_cast<SHORT>(std::lround(p.y()))));
}

} // namespace

// True keeps the event from Qt, false lets Qt handle it as usual. The filter serves the client
// widget and the outer one around it, such as an MDI frame.
bool EventFilter::eventFilter(QObject* watched, QEvent* event) {
    WindowPrivate& d = *Window.D;
    if (!d.Widget || (watched != d.Widget && watched != Window.GetOuterWidget())) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        UINT msg = 0;
        const bool press = event->type() == QEvent::MouseButtonPress;
        const bool dbl = event->type() == QEvent::MouseButtonDblClick;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched); sub && (press || dbl)) {
            // A press on an MDI child's caption or border, outside its client.
            const QWidget* inner = sub->widget();
            const QPoint p = me->position().toPoint();
            if (!inner || !inner->geometry().contains(p)) {
                // With a client that begins at y = 25, a press at y = 5 is on the caption; beside
                // or below the client, or with no client at all, it is on the border.
                const UINT hit = inner && p.y() < inner->geometry().top() ? HTCAPTION : HTBORDER;
                return d.NonClientPress(*me, hit, dbl);
            }
        }
        switch (me->button()) {
        case Qt::LeftButton: msg = dbl ? WM_LBUTTONDBLCLK : press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case Qt::RightButton: msg = dbl ? WM_RBUTTONDBLCLK : press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        // The second press of a middle double click is sent as one more plain press.
        case Qt::MiddleButton: msg = press || dbl ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: return false;
        }
        return d.DispatchFromQt(msg, MouseKeyFlags(me->buttons(), me->modifiers()), PointParam(me->position()));
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        return d.DispatchFromQt(WM_MOUSEMOVE, MouseKeyFlags(me->buttons(), me->modifiers()),
                                PointParam(me->position()));
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(event);
        // Qt counts 120 for one notch, the same unit as WHEEL_DELTA; a notch towards the user is
        // -120 and goes into the high word as 0xFF88.
        const int delta = we->angleDelta().y();
        const WPARAM wp = MAKEWPARAM(static_cast<WORD>(MouseKeyFlags(we->buttons(), we->modifiers())),
                                     static_cast<WORD>(static_cast<SHORT>(delta)));
        // The wheel message carries a screen position, unlike the button and move messages above,
        // which are relative to the widget.
        return d.DispatchFromQt(WM_MOUSEWHEEL, wp, PointParam(we->globalPosition()));
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const UINT vk = VirtualKeyFromQt(ke->key());
        const bool press = event->type() == QEvent::KeyPress;
        const bool alt = ke->modifiers() & Qt::AltModifier;
        LPARAM lp = 1; // repeat count
        if (ke->isAutoRepeat()) {
            // Bit 30 says that the key was down before, which is how a handler tells a repeat from
            // a first press.
            lp |= LPARAM{1} << 30;
        }
        if (!press) {
            // A release has the key down before (bit 30) and going up now (bit 31).
            lp |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
        }
        bool consumed = false;
        // Recorded before the message goes out, so a handler runs when this key change is already
        // noted.
        win::detail::RecordKeyEvent(vk, press);
        if (vk) {
            const UINT msg = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            consumed = d.DispatchFromQt(msg, vk, lp);
        }
        // Control characters, as Return, Backspace or Ctrl with a letter give, send no WM_CHAR;
        // such keys reach the window as WM_KEYDOWN only.
        if (press && !alt && !ke->text().isEmpty() && ke->text()[0].isPrint()) {
            const std::string text = ToCp1252(ke->text());
            for (char c : text) {
                // The dispatch stands left of the ||, so each character is sent even after an
                // earlier one was consumed.
                consumed = d.DispatchFromQt(WM_CHAR, static_cast<unsigned char>(c), lp) || consumed;
            }
        }
        return consumed;
    }
    case QEvent::FocusIn: return d.DispatchFromQt(WM_SETFOCUS, 0, 0);
    case QEvent::FocusOut: return d.DispatchFromQt(WM_KILLFOCUS, 0, 0);
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        // The widget lays itself out first, so the client size is current.
        static_cast<QObject*>(watched)->event(event);
        d.SyncSize(true);
        // The widget has had the event already, so Qt must not deliver it a second time.
        return true;
    case QEvent::Move: {
        const QPoint p = static_cast<QWidget*>(watched)->pos();
        d.DispatchFromQt(WM_MOVE, 0, PointParam(p));
        return false;
    }
    case QEvent::Show:
        if (win::StartupReportOn() && TApplication::Current() &&
            static_cast<TWindow*>(TApplication::Current()->GetMainWindow()) == &Window) {
            win::ReportStartupMoment(win::TStartupMoment::MainWindowShown);
        }
        d.DispatchFromQt(WM_SHOWWINDOW, TRUE, 0);
        return false;
    case QEvent::Hide: d.DispatchFromQt(WM_SHOWWINDOW, FALSE, 0); return false;
    case QEvent::Close: {
        // The caption's close button, as on Windows a system command.
        event->ignore();
        // With the event ignored Qt leaves the window open; whether it closes is up to the handler
        // of SC_CLOSE.
        DispatchGuard guard;
        Window.HandleMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return d.DeliverDrop(*event, *static_cast<QWidget*>(watched));
    case QEvent::ContextMenu: {
        auto* ce = static_cast<QContextMenuEvent*>(event);
        return d.DispatchFromQt(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Window.GetHandle()),
                                PointParam(ce->globalPos()));
    }
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// The window's private part.

WindowPrivate::WindowPrivate(TWindow& window) : Owner(window), Target(std::make_unique<MessageTarget>(window)) {}

WindowPrivate::~WindowPrivate() {
    if (SystemMenu) {
        ::DestroyMenu(SystemMenu);
    }
}

// The client widget less its visible scroll bars, never below zero: 300 by 200 with a vertical bar
// 15 wide gives 285 by 200. Without a client widget the result is Qt's invalid size of -1 by -1.
QSize WindowPrivate::ClientSize() const {
    QWidget* client = Owner.GetClientAreaWidget();
    if (!client) {
        return {};
    }
    QSize size = client->size();
    if (Bars[SB_VERT].Visible()) {
        size.rwidth() -= Bars[SB_VERT].Bar->sizeHint().width();
    }
    if (Bars[SB_HORZ].Visible()) {
        size.rheight() -= Bars[SB_HORZ].Bar->sizeHint().height();
    }
    return size.expandedTo(QSize(0, 0));
}

namespace {

// The Windows scroll code of a scroll bar action (-1 for none).
int ScrollCode(int action) {
    // The codes serve both directions, as Windows gives the left and right ones the same values as
    // up and down.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
    }
}

} // namespace

void WindowPrivate::MakeScrollBars(QWidget& client) {
    const DWORD styles[2] = {WS_HSCROLL, WS_VSCROLL};
    // SB_HORZ and SB_VERT are 0 and 1 and index both arrays. A bar that exists is passed over, so
    // this can be called again.
    for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
        if (!(Owner.Attr.Style & styles[bar]) || Bars[bar].Bar) {
            continue;
        }
        auto* widget = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, &client);
        // A click on the bar must not take the keyboard from the client.
        widget->setFocusPolicy(Qt::NoFocus);
        widget->hide();
        Bars[bar].Bar = widget;
        const UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
        // As on Windows, the bar moves only when its owner sets the new
        // position in answer to the message.
        QObject::connect(widget, &QAbstractSlider::actionTriggered, widget, [this, bar, widget, msg](int action) {
            const int code = ScrollCode(action);
            if (code < 0) {
                return;
            }
            // Qt has moved the slider position by now but not yet the value, so setting it back
            // undoes the step. At position 10, a step down reads 11 here, goes back to 10, and the
            // owner receives SB_LINEDOWN with 11.
            const int requested = widget->sliderPosition();
            widget->setSliderPosition(Bars[bar].Pos);
            DispatchGuard guard;
            Owner.HandleMessage(msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(requested)), 0);
        });
        QObject::connect(widget, &QAbstractSlider::sliderReleased, widget, [this, widget, msg] {
            DispatchGuard guard;
            Owner.HandleMessage(msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(widget->sliderPosition())), 0);
            Owner.HandleMessage(msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        });
        UpdateScrollBar(bar);
    }
}

// The bars lie inside the client widget along its right and lower edges. With 300 by 200 and both
// bars 15 thick, the vertical one gets x 285 and height 185, the horizontal one y 185 and width
// 285; the corner stays free.
void WindowPrivate::LayoutScrollBars() {
    QWidget* client = Owner.GetClientAreaWidget();
    if (!client) {
        return;
    }
    const QSize area = ClientSize();
    if (Bars[SB_VERT].Visible()) {
        Bars[SB_VERT].Bar->setGeometry(area.width(), 0, client->width() - area.width(), area.height());
    }
    if (Bars[SB_HORZ].Visible()) {
        Bars[SB_HORZ].Bar->setGeometry(0, area.height(), area.width(), client->height() - area.height());
    }
}

void WindowPrivate::UpdateScrollBar(int bar) {
    ScrollBarState& state = Bars[bar];
    if (!state.Bar) {
        return;
    }
    const QSize before = ClientSize();
    {
        // Values set by the program must not come out as signals of a user's scrolling.
        const QSignalBlocker block(state.Bar);
        state.Bar->setRange(state.Min, std::max(state.Min, state.Max));
        // A page of 0 is allowed in the state; the bar then steps by 1.
        state.Bar->setPageStep(std::max(state.Page, 1));
        state.Bar->setValue(state.Pos);
    }
    state.Bar->setVisible(state.Visible());
    LayoutScrollBars();
    if (ClientSize() != before) {
        // Showing or hiding the bar changed the client size. The buffer is fitted at once, but
        // WM_SIZE is queued, so the owner's handler does not run inside its own scroll bar call.
        SyncSize(false);
        QMetaObject::invokeMethod(
            Target.get(),
            [this] {
                // The window may have lost its widget before the queued step runs.
                if (Widget) {
                    SyncSize(true);
                }
            },
            Qt::QueuedConnection);
    }
}

// True when the window took the press, which keeps it from Qt; false leaves dragging or sizing to
// Qt.
bool WindowPrivate::NonClientPress(const QMouseEvent& press, UINT hit, bool doubleClick) {
    const QPoint screen = press.globalPosition().toPoint();
    const LPARAM point = MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(screen.x())),
                                    static_cast<WORD>(static_cast<SHORT>(screen.y())));
    if (press.button() == Qt::RightButton) {
        return !doubleClick && DispatchFromQt(WM_NCRBUTTONDOWN, hit, point);
    }
    if (press.button() != Qt::LeftButton) {
        return false;
    }
    // As on Windows, what the window does not take becomes a system
    // command; what that leaves is Qt's own dragging, sizing or maximizing.
    if (doubleClick) {
        QWidget* outer = Owner.GetOuterWidget();
        const UINT command = outer && outer->isMaximized() ? SC_RESTORE : SC_MAXIMIZE;
        return hit == HTCAPTION && DispatchFromQt(WM_SYSCOMMAND, command, point);
    }
    if (DispatchFromQt(WM_NCLBUTTONDOWN, hit, point)) {
        return true;
    }
    // SC_MOVE | HTCAPTION is 0xF012: Windows keeps the low four bits of a system command for
    // itself, so a handler has to mask with 0xFFF0 before comparing.
    return DispatchFromQt(WM_SYSCOMMAND, hit == HTCAPTION ? SC_MOVE | HTCAPTION : SC_SIZE, point);
}

bool WindowPrivate::DeliverDrop(QEvent& event, QWidget& watched) {
    // Qt derives the enter and move events from QDropEvent too, so the cast holds for all three
    // types the filter sends here.
    auto& drag = static_cast<QDropEvent&>(event);
    const QMimeData* data = drag.mimeData();
    std::vector<std::string> names;
    if (AcceptFiles && data && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                names.push_back(FileSystemName(url.toLocalFile()));
            }
        }
    }
    if (names.empty()) {
        return false; // not for this window: Qt goes on looking
    }
    drag.setDropAction(Qt::CopyAction);
    drag.accept();
    // While the drag is only passing over, accepting it is enough; names are handed on only at the
    // drop.
    if (event.type() != QEvent::Drop) {
        return true;
    }
    win::DroppedFiles files;
    files.Names = std::move(names);
    QWidget* client = Owner.GetClientAreaWidget();
    // The event's point is relative to the watched widget, which may be the outer one, so it goes
    // over screen coordinates to the client's.
    const QPoint global = watched.mapToGlobal(drag.position().toPoint());
    const QPoint point = client ? client->mapFromGlobal(global) : drag.position().toPoint();
    files.Point = POINT{point.x(), point.y()};
    // ClientSize leaves out the scroll bars, so a drop on one is outside the client.
    files.InClient = QRect(QPoint(0, 0), ClientSize()).contains(point);
    // Delivered later, as the desktop posts it, so the drag ends first.
    HDROP drop = win::CreateDropHandle(std::move(files));
    if (!PostToWindow(Owner.GetHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        ::DragFinish(drop);
    }
    return true;
}

// Runs a message made from a Qt event and returns true when the window dealt with it. Code that
// asks for default handling meanwhile sets DefaultRequested in the record, and false then lets Qt
// go on with the event.
bool WindowPrivate::DispatchFromQt(UINT msg, WPARAM wParam, LPARAM lParam) {
    CurrentMessage current{msg, wParam, lParam, true, false};
    // Messages nest, so the outer record is put back at the end. That writes to this object after
    // WindowProc, so a window must not be deleted outright inside its own message; Condemn puts
    // the delete off.
    CurrentMessage* previous = Current;
    Current = &current;
    {
        DispatchGuard guard;
        Owner.WindowProc(msg, wParam, lParam);
    }
    Current = previous;
    return !current.DefaultRequested;
}

void WindowPrivate::ScheduleUpdate(const QRect& rect) {
    if (!Widget) {
        return;
    }
    // One rectangle around everything not yet shown: 10 by 10 at (0, 0) and 10 by 10 at (90, 90)
    // become 100 by 100. It grows also while nothing may be drawn, so no change is forgotten.
    Unpresented |= rect;
    // A running paint is shown once it ends (or when it presents itself).
    if (!InPaint && Redraw) {
        Widget->update(rect);
    }
}

namespace {

// Back-buffer widgets in their paint event just now.
int& QtPaintDepth() {
    static int depth = 0;
    return depth;
}

// Counts in the constructor and destructor, so the early return in PaintWidget leaves the depth
// right too.
class QtPaintScope {
public:
    QtPaintScope() { ++QtPaintDepth(); }
    ~QtPaintScope() { --QtPaintDepth(); }
    QtPaintScope(const QtPaintScope&) = delete;
    QtPaintScope& operator=(const QtPaintScope&) = delete;
};

} // namespace

void WindowPrivate::PaintWidget(QWidget& widget, const QRect& area) {
    const QtPaintScope scope;
    // No WM_SIZE from within a paint event; only the buffer is brought to the widget's size before
    // it is drawn.
    SyncSize(false);
    if (!Invalid.isEmpty() && Redraw && !InPaint) {
        // Tells the owner's paint that it already runs inside Qt's paint event. The buffer is
        // brought up to date first, so the copy below shows no old content.
        PaintInQtEvent = true;
        Owner.UpdateWindow();
        PaintInQtEvent = false;
    }
    if (!Surface) {
        return;
    }
    const QImage* image = Surface->Image();
    QPainter painter(&widget);
    // Pixels replace what is there instead of being blended with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area, *image, area);
    // Cleared only when this paint covered all of it; a partial one leaves the whole rectangle
    // marked.
    if (area.contains(Unpresented)) {
        Unpresented = QRect();
    }
    if (dynamic_cast<TView*>(&Owner)) {
        win::ReportStartupMoment(win::TStartupMoment::FirstViewPainted);
        ViewPainted();
    }
}

void WindowPrivate::Invalidate(const QRect& rect, bool erase) {
    if (!Surface) {
        return;
    }
    // Kept within the buffer: in one of 100 by 50, a rectangle of 50 by 50 at (80, 40) shrinks to
    // 20 by 10. A rectangle wholly outside marks nothing and queues no paint.
    const QRect r = rect.normalized() & QRect(0, 0, Surface->Width(), Surface->Height());
    if (r.isEmpty()) {
        return;
    }
    Invalid |= r;
    EraseNeeded = EraseNeeded || erase;
    // Marks made during a paint are noted a second time, apart from those the paint began with.
    if (InPaint) {
        InvalidInPaint |= r;
        EraseInPaint = EraseInPaint || erase;
    }
    PostPaint();
}

void WindowPrivate::PostPaint() {
    // One queued step is enough, as it paints whatever is marked when it runs; many calls to
    // Invalidate lead to one paint.
    if (PaintPosted || !Widget) {
        return;
    }
    PaintPosted = true;
    // The target lives as long as this object: a step still queued when the
    // window object goes is dropped with it.
    QMetaObject::invokeMethod(Target.get(), [this] { RunPostedPaint(); }, Qt::QueuedConnection);
}

void WindowPrivate::RunPostedPaint() {
    // Reset before painting, so that a mark made from here on can queue the next step.
    PaintPosted = false;
    // Inside a running paint (an event loop it runs) the step waits: the
    // paint queues it again when it ends. A hidden window paints when it
    // is shown (or grabbed), as Windows sends no WM_PAINT to it. A window
    // whose top-level window is not on screen yet paints when that window
    // is first exposed: a frame shown maximised gets its maximised size
    // from the window system only after it was shown, and a paint before
    // would draw the whole window at a size it is about to leave.
    if (!Widget || !Redraw || InPaint || Invalid.isEmpty() || !Widget->isVisible() || !OnScreen()) {
        return;
    }
    Owner.UpdateWindow();
}

bool WindowPrivate::OnScreen() const {
    // Asked of the top-level window, as a child widget usually has no native window; there is none
    // either before the frame is first created.
    const QWindow* topLevel = Widget ? Widget->window()->windowHandle() : nullptr;
    return topLevel && topLevel->isExposed();
}

// The count covers the buffer widgets of this layer, the walk any other widget above this one. Qt
// does not allow a repaint to start inside a paint event.
bool WindowPrivate::InsideQtPaintEvent() const {
    if (QtPaintDepth() > 0) {
        return true;
    }
    for (const QWidget* w = Widget; w; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_WState_InPaintEvent)) {
            return true;
        }
    }
    return false;
}

// Paints at once instead of waiting for the queued step: first the owner draws what is invalid
// into the buffer, then the buffer is shown. The result tells whether anything was done.
bool WindowPrivate::DispatchPaint() {
    if (!Widget || !Redraw || !Widget->isVisible() || InsideQtPaintEvent()) {
        return false;
    }
    bool dispatched = false;
    if (!InPaint && !Invalid.isEmpty()) {
        Owner.UpdateWindow();
        dispatched = true;
        if (!Widget) {
            return true; // the paint destroyed the window
        }
    }
    if (!Unpresented.isEmpty()) {
        // The widget only shows the buffer: a paint already running is not
        // started again.
        Widget->repaint(Unpresented);
        // PaintWidget clears this only if the area it got covered all of it. Clearing it here as
        // well keeps the next call from reporting work again.
        Unpresented = QRect();
        dispatched = true;
    }
    return dispatched;
}

// With sendMessage false only the buffer and the bars follow the new size, for callers inside a
// paint or a scroll bar change; WM_SIZE then has to come from a later call.
void WindowPrivate::SyncSize(bool sendMessage) {
    QWidget* client = Owner.GetClientAreaWidget();
    if (!client) {
        return;
    }
    LayoutScrollBars();
    const QSize size = ClientSize();
    if (Surface && (Surface->Width() != size.width() || Surface->Height() != size.height())) {
        Surface->Resize(size.width(), size.height(), ToQColor(Background));
        // A resized window is painted again as a whole (and no area
        // outside its new size stays marked).
        Invalid = QRegion();
        InvalidInPaint = QRegion();
        // Marks the whole new area, with its background to be erased, and queues the paint.
        Invalidate(QRect(QPoint(0, 0), size), true);
    }
    if (sendMessage) {
        ReportSize(size);
    }
}

void WindowPrivate::ReportSize(const QSize& size) {
    QWidget* outer = Owner.GetOuterWidget();
    const bool minimized = outer && outer->isMinimized();
    const bool maximized = outer && outer->isMaximized();
    // A size already reported is not sent again, except for a minimized window, whose client size
    // may not have changed at all.
    if (size == LastSize && !minimized) {
        return;
    }
    // Stored before the message goes out: if the handler changes something that leads back here at
    // the same size, the call ends above instead of recursing.
    LastSize = size;
    const UINT type = minimized ? SIZE_MINIMIZED : maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    DispatchGuard guard;
    Owner.HandleMessage(WM_SIZE, type,
                        MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
}

// ---------------------------------------------------------------------------
// Keys.

namespace {
struct KeyPair {
    int qt;
    UINT vk;
};
// Searched from the top in both directions, and the first match wins, so order matters where keys
// share a code: Return and Enter both give VK_RETURN, but VK_RETURN gives back Return.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},        {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},  {Qt::Key_Help, VK_HELP},
    {Qt::Key_Menu, VK_APPS},      {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},
    {Qt::Key_Minus, VK_SUBTRACT}, {Qt::Key_Slash, VK_DIVIDE},   {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
};
} // namespace

UINT VirtualKeyFromQt(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return static_cast<UINT>(qtKey); // the same ASCII codes
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        // Both sides number the function keys without gaps, so the distance from F1 carries over:
        // F5 is 4 further and gives 0x74.
        return VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1);
    }
    for (const auto& k : kKeys) {
        if (k.qt == qtKey) {
            return k.vk;
        }
    }
    // For 0 the event filter sends no key message, though a printable key still gives its WM_CHAR.
    return 0;
}

// Not a strict inverse: a code shared by several Qt keys returns the first of them in the table,
// and 0 means there is no such key.
int QtKeyFromVirtualKey(UINT vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        return static_cast<int>(vk);
    }
    if (vk >= VK_F1 && vk <= VK_F1 + 23) {
        return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    }
    for (const auto& k : kKeys) {
        if (k.vk == vk) {
            return k.qt;
        }
    }
    return 0;
}

// Builds the key word of the mouse messages; Ctrl with the left button gives MK_CONTROL |
// MK_LBUTTON, 8 + 1 = 9. On a release Qt's buttons no longer include the one let go, so its flag
// is absent, as on Windows.
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton) {
        flags |= MK_LBUTTON;
    }
    if (buttons & Qt::RightButton) {
        flags |= MK_RBUTTON;
    }
    if (buttons & Qt::MiddleButton) {
        flags |= MK_MBUTTON;
    }
    if (modifiers & Qt::ShiftModifier) {
        flags |= MK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        flags |= MK_CONTROL;
    }
    return flags;
}

} // namespace OWL::detail
