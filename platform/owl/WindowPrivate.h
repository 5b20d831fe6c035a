#pragma once

// Inside the window layer: what a TWindow keeps besides its OWL state, the
// widget that shows a back buffer, the translation of Qt events into
// window messages, and the table of live windows. Not part of the interface.

#include "platform/owl/GdiPrivate.h"
#include "platform/owl/Window.h"

#include <QEvent>
#include <QObject>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QScrollBar>
#include <QMargins>
#include <QWidget>

#include <map>
#include <memory>


class QMouseEvent;
class QShortcut;

namespace OWL::detail {

// A window message posted with PostMessage.
class PostedMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    PostedMessageEvent(UINT msg, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam) {}
    // A posted drop is released once delivered, or when it never is.
    ~PostedMessageEvent() override;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

// Receives a window's posted messages and timer ticks. It lives as long as
// the window object, so PostMessage from another thread never races the
// widget's destruction.
class MessageTarget : public QObject {
public:
    explicit MessageTarget(TWindow& window) : Window(window) {}
    bool event(QEvent* e) override;

    std::map<int, UINT_PTR> QtToWindowsTimer;

private:
    TWindow& Window;
};

// The widget of a window that paints: shows the back buffer.
class BufferWidget : public QWidget {
public:
    BufferWidget(TWindow& window, QWidget* parent);
    void Detach() { Window = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TWindow* Window;
};

// Translates the Qt events of a window's widget into window messages.
class EventFilter : public QObject {
public:
    explicit EventFilter(TWindow& window) : Window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWindow& Window;
};

// One of a window's scroll bars (SB_HORZ, SB_VERT): a child of the client
// widget along its right or bottom edge, shown while its range is not empty.
struct ScrollBarState {
    QPointer<QScrollBar> Bar;
    int Min = 0;
    int Max = 0;
    int Pos = 0;
    int Page = 1;
    bool Hidden = false; // ShowScrollBar(false)
    bool Visible() const { return Bar && !Hidden && Max > Min; }
};

// The message being dispatched, for DefaultProcessing.
struct CurrentMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    bool FromQt = false;          // an input event the widget may still handle
    bool DefaultRequested = false;
};

class WindowPrivate {
public:
    explicit WindowPrivate(TWindow& window);
    ~WindowPrivate();

    TWindow& Owner;
    QPointer<QWidget> Widget;
    std::unique_ptr<EventFilter> Filter;
    std::unique_ptr<MessageTarget> Target;
    std::shared_ptr<ImageSurface> Surface;
    QRegion Invalid;
    bool EraseNeeded = false;
    bool InPaint = false;
    bool PaintBegun = false; // BeginPaint ran during the current WM_PAINT
    bool PaintPosted = false; // a paint step is queued (one per window)
    bool PaintInQtEvent = false; // the running paint began inside paintEvent
    // What is invalidated while a WM_PAINT runs: still to paint after it,
    // even when its handler never begins painting.
    QRegion InvalidInPaint;
    bool EraseInPaint = false;
    // Back-buffer drawing the widget has not shown yet (its bounds).
    QRect Unpresented;
    bool Redraw = true;
    COLORREF Background = RGB(255, 255, 255);
    bool NoBackground = false;
    HFONT Font = nullptr;
    CurrentMessage* Current = nullptr;
    QSize LastSize{-1, -1};
    std::vector<QShortcut*> Shortcuts;
    ScrollBarState Bars[2]; // SB_HORZ, SB_VERT
    HMENU SystemMenu = nullptr;
    // The pictures of the large and the small icon (empty: no icon).
    std::vector<QImage> LargeIcon;
    std::vector<QImage> SmallIcon;
    bool AcceptFiles = false;
    // Answers other processes looking for this window (WindowFinder.h).
    std::unique_ptr<QObject> Publication;

    // The client area's size: the client widget less the scroll bars shown.
    QSize ClientSize() const;
    // Makes the scroll bars the window style asks for.
    void MakeScrollBars(QWidget& client);
    // Puts the bars along the client widget's edges.
    void LayoutScrollBars();
    // Applies a bar's state to its widget; a bar that appears or goes
    // changes the client size, reported (WM_SIZE) once control is back in Qt.
    void UpdateScrollBar(int bar);
    // A press on the window's caption (hit HTCAPTION) or border: WM_NC*,
    // then the system command it means; true when the window took it.
    bool NonClientPress(const QMouseEvent& press, UINT hit, bool doubleClick);
    // Hands a drop of local files on the window to it as WM_DROPFILES.
    bool DeliverDrop(QEvent& event, QWidget& watched);

    // Dispatches a message from a Qt event; true when it was consumed (the
    // widget's own handling must not run).
    bool DispatchFromQt(UINT msg, WPARAM wParam, LPARAM lParam);
    // The widget's paint event: shows the back buffer. A paint still due
    // (the widget is grabbed or exposed before its queued paint step ran)
    // is run first, so what shows is never stale.
    void PaintWidget(QWidget& widget, const QRect& area);
    // Marks an area (client coordinates, clipped to the client) to paint,
    // and queues the paint step.
    void Invalidate(const QRect& rect, bool erase);
    // Queues the window's paint step (WM_PAINT into the back buffer, then
    // an update of the widget) unless one is queued already: a burst of
    // invalidations paints once.
    void PostPaint();
    // The queued paint step.
    void RunPostedPaint();
    // Whether the window's top-level window is exposed on screen.
    bool OnScreen() const;
    // Takes the window's paint message now: paints the invalid area and
    // shows the buffer at once; inside the window's own paint, shows what
    // it has drawn so far. False when there was nothing to show, or the
    // widget cannot be shown now (hidden, redraw off, or inside a Qt paint
    // event, where a synchronous repaint is not allowed).
    bool DispatchPaint();
    // Whether Qt is delivering a paint event to the widget or one of its
    // ancestors, or to any back-buffer widget.
    bool InsideQtPaintEvent() const;
    // Keeps the back buffer at the client size and reports a new size.
    void SyncSize(bool sendMessage);
    // Reports WM_SIZE when the size differs from the one last reported.
    void ReportSize(const QSize& size);
    void ScheduleUpdate(const QRect& rect);
};

// Reaches a window's private part.
struct WindowAccess {
    static WindowPrivate& Private(TWindow& window) { return *window.D; }
};

// Posts a message to a live window's message target (thread-safe).
bool PostToWindow(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);

// The outer size a captioned, framed child window (an MDI child) adds to
// its client area: left, top, right and bottom margins.
QMargins FrameMargins();

// The live windows by handle, and the window that owns a widget.
void RegisterWindow(TWindow* window, QWidget* widget);
void UnregisterWindow(TWindow* window);
TWindow* WindowOfWidget(const QWidget* widget);
// The window of a handle if it is alive (thread-safe).
TWindow* LiveWindow(HWND handle);
// Every window object that has its widget now.
std::vector<TWindow*> LiveWindows();

// Deletes a window object later, on the user-interface thread, unless it
// is deleted before (closing an MDI child deletes it this way).
void Condemn(TWindow* window);
void Uncondemn(TWindow* window);

// Nesting depth of message dispatches started from Qt events: while it is
// above zero, widgets are deleted later rather than at once.
int DispatchDepth();
class DispatchGuard {
public:
    DispatchGuard();
    ~DispatchGuard();
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;
};

// Virtual-key code of a Qt key (0 when none).
UINT VirtualKeyFromQt(int qtKey);
// Qt key of a virtual-key code (0 when none).
int QtKeyFromVirtualKey(UINT vk);
// MK_* flags of Qt's button and modifier state.
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

} // namespace OWL::detail
