#pragma once

// Inside the window layer: what a TWindow keeps besides its OWL state, the
// widget that shows a back buffer, the translation of Qt events into
// window messages, and the table of live windows. Not part of the interface.

#include "platform/owl/GdiPrivate.h"
#include "platform/owl/Window.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QMargins>
#include <QWidget>

#include <map>
#include <memory>

class QShortcut;

namespace OWL::detail {

// A window message posted with PostMessage.
class PostedMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    PostedMessageEvent(UINT msg, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam) {}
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
    bool Redraw = true;
    COLORREF Background = RGB(255, 255, 255);
    bool NoBackground = false;
    HFONT Font = nullptr;
    CurrentMessage* Current = nullptr;
    QSize LastSize{-1, -1};
    std::vector<QShortcut*> Shortcuts;

    // Dispatches a message from a Qt event; true when it was consumed (the
    // widget's own handling must not run).
    bool DispatchFromQt(UINT msg, WPARAM wParam, LPARAM lParam);
    // Paints the invalid area (WM_PAINT) and shows the buffer on the widget.
    void PaintWidget(QWidget& widget, const QRect& area);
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
