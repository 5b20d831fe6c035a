/*
 * Gives Windows-style windows, with handles, styles and messages, on top of Qt widgets. The window
 * object and its widget live apart: the constructor records parent, title and style, Create builds
 * the widget, and Destroy takes it away while the object stays usable. HandleMessage notes the
 * current message and passes it to WindowProc, which tries the response tables, then the matching
 * Ev handler; DefaultProcessing leads on to DefWindowProc. Invalid area gathers in the private
 * state D, and UpdateWindow turns it into a WM_PAINT. Attr keeps style and place, so much of what
 * is set before Create takes effect when it runs.
 */
#include "platform/owl/Window.h"

#include "platform/owl/Application.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DC.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/owl/MessageLoop.h"
#include "platform/owl/QtText.h"
#include "platform/owl/Scroller.h"
#include "platform/owl/WindowPrivate.h"
#include "platform/win/TextBuffer.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

namespace OWL {

using detail::WindowPrivate;

// Has no entries of its own and names the TEventHandler table as its base, so a plain window falls
// through to the switch in WindowProc.
const TResponseTable<TWindow> TWindow::ResponseTable{{&TEventHandler::ResponseTable}, {}};

// Links the object into its parent's list but makes no widget yet. The parent's destructor deletes
// what is in that list, so a window with a parent must be allocated with new. A null title becomes
// an empty one.
TWindow::TWindow(TWindow* parent, const char* title, TModule* module)
    : Parent(parent), Title(title ? title : ""), Module(module), D(std::make_unique<WindowPrivate>(*this)) {
    if (Parent) {
        Attr.Style = WS_CHILD | WS_VISIBLE;
        // A child without a module of its own looks up its icons, strings and accelerators in its
        // parent's.
        if (!Module) {
            Module = Parent->GetModule();
        }
        Parent->AddChild(this);
    } else {
        Attr.Style = WS_OVERLAPPEDWINDOW;
        // These defaults make Create leave the place to Qt and use its own fallback size.
        Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
    }
}

TWindow::~TWindow() {
    // The pointer is cleared before the scroller is deleted, so nothing that runs during the
    // teardown can reach a scroller that is half gone.
    delete std::exchange(Scroller, nullptr);
    detail::Uncondemn(this);
    // Child window objects go first, while this window's widget still holds theirs.
    while (!Children.empty()) {
        // The child's destructor calls RemoveChild on this window, which shortens the list; that
        // is what ends the loop.
        delete Children.back();
    }
    DestroyWidget();
    if (Parent) {
        Parent->RemoveChild(this);
    }
    // DestroyWidget registers the object again without a widget, so this last call is needed to
    // take out the entry that is left.
    detail::UnregisterWindow(this);
}

void TWindow::AddChild(TWindow* child) { Children.push_back(child); }

// ChildRemoved is told even if the child was not in the list. When the call comes from the child's
// destructor, the derived part of the child is already gone, so the hook may compare the pointer
// but should not count on the child's own class.
void TWindow::RemoveChild(TWindow* child) {
    Children.erase(std::remove(Children.begin(), Children.end(), child), Children.end());
    ChildRemoved(child);
}

void TWindow::ChildRemoved(TWindow*) {}

// The handle is the address of the object, not a native one, and exists just as long as there is a
// widget.
HWND TWindow::GetHandle() const { return D->Widget ? reinterpret_cast<HWND>(const_cast<TWindow*>(this)) : nullptr; }

TWindow* TWindow::FromHandle(HWND handle) {
    TWindow* window = detail::LiveWindow(handle);
    // Objects without a widget stay registered, so being found is not enough: IsWindow must agree
    // as well.
    return window && window->IsWindow() ? window : nullptr;
}

QWidget* TWindow::GetWidget() const { return D->Widget; }

// Moves the object from one child list to the other first and then, if there is a widget, moves
// that too, so the new parent already lists the child when ChildWidgetCreated is called.
void TWindow::SetParent(TWindow* newParent) {
    if (newParent == Parent) {
        return;
    }
    if (Parent) {
        Parent->RemoveChild(this);
    }
    Parent = newParent;
    if (Parent) {
        Parent->AddChild(this);
    }
    if (D->Widget) {
        QWidget* outer = GetOuterWidget();
        // Qt hides a widget whose parent changes, so the visibility is read before the move and
        // put back after it.
        const bool visible = outer->isVisible();
        outer->setParent(Parent ? Parent->GetChildParentWidget() : nullptr, outer->windowFlags());
        if (Parent) {
            // The new parent gets the same notice as for a freshly created child, so it can place
            // the widget in its own layout.
            Parent->ChildWidgetCreated(this);
        }
        outer->setVisible(visible);
    }
}

TApplication* TWindow::GetApplication() const { return TApplication::Current(); }

// Looks at direct children only; if two share an id, the one added first is found.
TWindow* TWindow::ChildWithId(int id) const {
    for (TWindow* child : Children) {
        if (child->GetId() == id) {
            return child;
        }
    }
    return nullptr;
}

// The copy keeps the loop valid but not the objects in it: an action must not delete a child that
// is still to be visited.
void TWindow::ForEach(void (*action)(TWindow*, void*), void* args) {
    const std::vector<TWindow*> children = Children; // the action may change the list
    for (TWindow* child : children) {
        action(child, args);
    }
}

// Walks the list itself, not a copy, so the test must not add or remove children.
TWindow* TWindow::FirstThat(bool (*test)(TWindow*, void*), void* args) const {
    for (TWindow* child : Children) {
        if (test(child, args)) {
            return child;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Creation and closing.

QWidget* TWindow::CreateWidget(QWidget* parentWidget) { return new detail::BufferWidget(*this, parentWidget); }

// In the plain window the client area, the outer widget and the parent for child widgets are one
// and the same. A class that wraps its widget in another one answers differently, and so the code
// here asks these methods instead of using D->Widget for placing and showing.
QWidget* TWindow::GetClientAreaWidget() const { return D->Widget; }
QWidget* TWindow::GetChildParentWidget() const { return GetClientAreaWidget(); }
QWidget* TWindow::GetOuterWidget() const { return D->Widget; }
// Hook for parents that must arrange a child's widget; called from the child's Create and
// SetParent.
void TWindow::ChildWidgetCreated(TWindow*) {}

void TWindow::ShowCaption() {
    // Without a widget nothing is shown; Create calls this again once there is one. Title holds
    // code page 1252 bytes, which Qt needs converted.
    if (QWidget* outer = GetOuterWidget()) {
        outer->setWindowTitle(detail::FromCp1252(Title));
    }
}

namespace {

// The pictures of icon `id` of `module`; nullopt when it has none.
std::optional<std::vector<QImage>> IconImages(const TModule* module, TResId id) {
    // A null id counts as found with no pictures, so SetIcon succeeds and empties its list,
    // whereas an unknown id gives nullopt and leaves the old pictures alone.
    if (id.IsNull()) {
        return std::vector<QImage>{};
    }
    const auto* files = module ? module->GetResources().FindIcon(static_cast<UINT>(id.GetInt())) : nullptr;
    if (!files) {
        return std::nullopt;
    }
    std::vector<QImage> images;
    for (const auto& file : *files) {
        QImage image;
        // Pictures Qt cannot decode are skipped, so an icon that was found may still give an empty
        // list.
        if (image.loadFromData(file.data(), static_cast<int>(file.size()))) {
            images.push_back(std::move(image));
        }
    }
    return images;
}

} // namespace

// The pictures are kept in D as well as shown, so an icon set before Create appears once the
// widget exists. A null module means the window's own.
bool TWindow::SetIcon(TModule* module, TResId id) {
    auto images = IconImages(module ? module : Module, id);
    if (!images) {
        return false;
    }
    D->LargeIcon = std::move(*images);
    ShowIcons();
    return true;
}

bool TWindow::SetIconSm(TModule* module, TResId id) {
    auto images = IconImages(module ? module : Module, id);
    if (!images) {
        return false;
    }
    D->SmallIcon = std::move(*images);
    ShowIcons();
    return true;
}

void TWindow::ShowIcons() {
    QWidget* outer = GetOuterWidget();
    // With no pictures at all the widget keeps the icon it has.
    if (!outer || (D->LargeIcon.empty() && D->SmallIcon.empty())) {
        return;
    }
    QIcon icon;
    // Large and small pictures go into one QIcon, and Qt picks the size that fits each use.
    for (const auto* pictures : {&D->LargeIcon, &D->SmallIcon}) {
        for (const QImage& image : *pictures) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    outer->setWindowIcon(icon);
}

void TWindow::Activate() {
    if (QWidget* outer = GetOuterWidget()) {
        outer->raise();
        // Only a top-level window can become the active one; a child is just raised among its
        // siblings.
        if (outer->isWindow()) {
            outer->activateWindow();
        }
    }
}

// Builds the widget, registers it, applies what Attr and D have stored, then lets SetupWindow
// create the children, and shows the window last so that it appears complete. A window that
// already has its widget reports success without doing anything.
bool TWindow::Create() {
    if (D->Widget) {
        return true;
    }
    // A child needs its parent's widget, so the parent must be created first.
    if (Parent && !Parent->IsWindow()) {
        return false;
    }
    QWidget* parentWidget = Parent ? Parent->GetChildParentWidget() : nullptr;
    // Only a real child is made inside the parent's widget; an owned window starts without a
    // parent and gets its owner below.
    QWidget* widget = CreateWidget((Attr.Style & WS_CHILD) ? parentWidget : nullptr);
    if (!widget) {
        return false;
    }
    if (!(Attr.Style & WS_CHILD)) {
        // A pop-up or owned window: a window of its own that stays with its
        // owner; a pop-up without a caption has no frame.
        Qt::WindowFlags flags = widget->windowFlags() | Qt::Window;
        // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is
        // compared. A pop-up with just WS_BORDER has one of them, does not equal the mask and
        // becomes frameless.
        if ((Attr.Style & WS_POPUP) && (Attr.Style & WS_CAPTION) != WS_CAPTION) {
            flags |= Qt::FramelessWindowHint;
        }
        // The owner is the top-level window around the parent's widget. The Qt::Window flag keeps
        // this one a separate window in spite of having a parent.
        widget->setParent(parentWidget ? parentWidget->window() : nullptr, flags);
    }
    // Set before the calls below, because GetOuterWidget and IsWindow depend on the widget being
    // known.
    D->Widget = widget;
    D->Filter = std::make_unique<detail::EventFilter>(*this);
    widget->installEventFilter(D->Filter.get());
    detail::RegisterWindow(this, widget);
    // When the widget sits inside another one, both are registered to this object and share one
    // event filter, so events on either reach the same window.
    if (QWidget* outer = GetOuterWidget(); outer && outer != widget) {
        detail::RegisterWindow(this, outer);
        outer->installEventFilter(D->Filter.get());
    }
    if (Parent) {
        Parent->ChildWidgetCreated(this);
    }
    QWidget* outer = GetOuterWidget();
    // X alone decides whether the place is left to Qt; Y is not looked at.
    const bool defaultPlace = Attr.X == CW_USEDEFAULT;
    // One unusable dimension makes the whole size count as default: 300 by 0 is not applied, and a
    // window without a parent then gets 640 by 480.
    const bool defaultSize = Attr.W == CW_USEDEFAULT || Attr.W <= 0 || Attr.H <= 0;
    if (!defaultPlace) {
        outer->move(Attr.X, Attr.Y);
    }
    if (!defaultSize) {
        outer->resize(Attr.W, Attr.H);
    } else if (!Parent) {
        outer->resize(640, 480);
    }
    ShowCaption();
    ShowIcons();
    if (Attr.Style & WS_DISABLED) {
        outer->setEnabled(false);
    }
    // The bars are made before the surface, whose size is taken from ClientSize just below.
    if (UsesBackBuffer() && (Attr.Style & (WS_HSCROLL | WS_VSCROLL))) {
        D->MakeScrollBars(*GetClientAreaWidget());
    }
    if (D->AcceptFiles) {
        outer->setAcceptDrops(true);
    }
    if (UsesBackBuffer()) {
        const QSize size = D->ClientSize();
        D->Surface = std::make_shared<detail::ImageSurface>(size.width(), size.height(), 32);
        // The callback holds a plain pointer to D while the surface is shared and may outlive this
        // window, so DestroyWidget clears the callback.
        D->Surface->onChanged = [d = D.get()](const QRect& r) { d->ScheduleUpdate(r); };
        // The whole client area starts out invalid and in need of erasing, so the first paint
        // covers all of it.
        D->Invalidate(QRect(QPoint(0, 0), size), true);
    }
    // A font set before Create was only stored by WM_SETFONT; here it reaches the widget.
    if (D->Font) {
        widget->setFont(detail::MakeQFont([&] {
            LOGFONT log{};
            ::GetObject(D->Font, sizeof log, &log);
            return log;
        }(), 1.0, widget));
    }
    {
        // SetupWindow may destroy the window again. Within the guard DestroyWidget puts off
        // deleting the widget instead of doing it under the running code.
        detail::DispatchGuard guard;
        HandleMessage(WM_CREATE);
        SetupWindow();
    }
    if (!IsWindow()) {
        return false; // SetupWindow gave up and destroyed the window
    }
    // Needs the widget, since shortcuts belong to it, and comes after SetupWindow, which may still
    // choose the table.
    if (!Attr.AccelTable.IsNull()) {
        LoadAcceleratorTable(Attr.AccelTable);
    }
    if (Attr.Style & WS_VISIBLE) {
        // If both style bits are set, maximized wins over minimized.
        if (Attr.Style & WS_MAXIMIZE) {
            outer->showMaximized();
        } else if (Attr.Style & WS_MINIMIZE) {
            outer->showMinimized();
        } else {
            outer->show();
        }
    }
    D->SyncSize(true);
    return true;
}

// Creates the children that ask for it. An override that needs their widgets must call this
// version first, and one that leaves it out gets no automatic children.
void TWindow::SetupWindow() {
    if (Scroller) {
        Scroller->SetPageSize(); // and shows the ranges on the scroll bars
    }
    // Loops over a copy because creating a child may run code that changes the list. A child
    // created earlier by hand is skipped, and one that fails does not stop the rest.
    for (TWindow* child : std::vector<TWindow*>(Children)) {
        if (child->IsAutoCreate() && !child->IsWindow()) {
            child->Create();
        }
    }
}

// Hook called by Destroy while the widget still exists and before WM_DESTROY. The destructor goes
// straight to DestroyWidget, so this is not called from there.
void TWindow::CleanupWindow() {}

// Takes the widget away without sending any message: children first, then what is tied to the
// widget, then the widget itself. Destroy is the way that tells the handlers; the destructor uses
// this one directly.
void TWindow::DestroyWidget() {
    if (!D->Widget) {
        return;
    }
    for (TWindow* child : std::vector<TWindow*>(Children)) {
        child->DestroyWidget();
    }
    // The timers run on D->Target, not on the widget, so they would go on firing after the widget
    // is gone.
    for (const auto& [qtId, id] : D->Target->QtToWindowsTimer) {
        D->Target->killTimer(qtId);
    }
    D->Target->QtToWindowsTimer.clear();
    // The shortcuts are children of the outer widget. Deleting them here keeps the list from
    // holding pointers that the widget's own deletion would leave dangling.
    for (QShortcut* shortcut : D->Shortcuts) {
        delete shortcut;
    }
    D->Shortcuts.clear();
    D->Publication.reset();
    QPointer<QWidget> widget = D->Widget;
    // Must be asked before D->Widget is cleared, since the answer depends on it. QPointer turns
    // null by itself if Qt deletes a widget in the meantime.
    QPointer<QWidget> outer = GetOuterWidget();
    if (auto* buffer = dynamic_cast<detail::BufferWidget*>(widget.data())) {
        // The buffer widget was built with a reference to this window and may outlive it until the
        // deferred deletion, so the tie is cut now.
        buffer->Detach();
    }
    if (widget) {
        widget->removeEventFilter(D->Filter.get());
    }
    if (outer) {
        outer->removeEventFilter(D->Filter.get());
    }
    // Cleared before the widget is hidden, so code that runs because of the hiding already sees a
    // window without a widget.
    D->Widget = nullptr;
    detail::UnregisterWindow(this);
    detail::RegisterWindow(this, nullptr); // the object lives on without a widget
    if (D->Surface) {
        // Others may still hold the shared surface; without this a later change to it would call
        // into D.
        D->Surface->onChanged = nullptr;
        D->Surface->EndPainting();
    }
    // The outer widget contains the inner one, so deleting the outer takes both.
    QWidget* victim = outer ? outer.data() : widget.data();
    if (victim) {
        victim->hide();
        // Inside a dispatch the widget (or one of its children) may still be
        // handling an event: it is deleted once control is back in Qt.
        if (detail::DispatchDepth() > 0) {
            // Without a parent the widget no longer depends on when the parent's widget is deleted
            // and waits for its own turn.
            victim->setParent(nullptr);
            victim->deleteLater();
        } else {
            delete victim;
        }
    }
}

// Goes from the children up: each child that has a widget is destroyed in full while this widget
// still exists, then CleanupWindow and WM_DESTROY run here, and the widget goes last. Without a
// widget it does nothing. The argument is not used.
void TWindow::Destroy(int) {
    if (!D->Widget) {
        return;
    }
    for (TWindow* child : std::vector<TWindow*>(Children)) {
        if (child->IsWindow()) {
            child->Destroy();
        }
    }
    {
        // The guard covers just these two calls. After it, DestroyWidget deletes the widget at
        // once, unless Destroy itself was called from inside another dispatch.
        detail::DispatchGuard guard;
        CleanupWindow();
        HandleMessage(WM_DESTROY);
    }
    DestroyWidget();
}

// Asks the children that have a widget and stops at the first refusal, so the ones after it are
// not asked.
bool TWindow::CanClose() {
    for (TWindow* child : std::vector<TWindow*>(Children)) {
        if (child->IsWindow() && !child->CanClose()) {
            return false;
        }
    }
    return true;
}

// Destroys only with everyone's consent; Destroy itself does not ask.
void TWindow::CloseWindow(int returnValue) {
    if (CanClose()) {
        Destroy(returnValue);
    }
}

// ---------------------------------------------------------------------------
// Caption.

void TWindow::SetCaption(const char* title) {
    // The title is kept even without a widget, and Create shows it later. Null clears it.
    Title = title ? title : "";
    if (D->Widget) {
        ShowCaption();
    }
}

int TWindow::GetWindowText(char* buffer, int size) const { return win::CopyToBuffer(Title, buffer, size); }

// ---------------------------------------------------------------------------
// Geometry.

TRect TWindow::GetClientRect() const {
    if (!GetClientAreaWidget()) {
        return {};
    }
    // Client coordinates start at 0,0, so right and bottom equal the width and height.
    const QSize size = D->ClientSize();
    return TRect(0, 0, size.width(), size.height());
}

TRect TWindow::GetWindowRect() const {
    QWidget* outer = GetOuterWidget();
    if (!outer) {
        return {};
    }
    // For a top-level window frameGeometry includes the title bar and borders and is already in
    // screen coordinates. A child's geometry is relative to its parent and has to be mapped.
    const QRect frame = outer->isWindow() ? outer->frameGeometry() : outer->geometry();
    const QPoint topLeft = outer->isWindow() ? frame.topLeft()
                                              : outer->parentWidget()->mapToGlobal(frame.topLeft());
    // Right and bottom lie one past the last pixel, which QRect::right would not give. A child at
    // 10,20 of size 100 by 50, in a parent whose corner is at 200,300 on screen, yields
    // 210,320,310,370.
    return TRect(topLeft.x(), topLeft.y(), topLeft.x() + frame.width(), topLeft.y() + frame.height());
}

// Does each part unless its SWP_NO flag is set: move, size, stacking order, showing or hiding,
// activation, redraw. Without a widget it fails and leaves Attr as it was.
bool TWindow::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    QWidget* outer = GetOuterWidget();
    if (!outer) {
        return false;
    }
    if (!(flags & SWP_NOMOVE)) {
        outer->move(x, y);
        // Attr follows the move, so a window created again after Destroy comes back at its last
        // place.
        Attr.X = x;
        Attr.Y = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        // A window of fixed size (a dialog sized by its template) takes
        // the new size as its fixed size, as Windows sizes any window.
        if (outer->minimumSize() == outer->maximumSize()) {
            // Equal minimum and maximum sizes mark a fixed size, and Qt would hold a plain resize
            // to them.
            outer->setFixedSize(std::max(cx, 0), std::max(cy, 0));
        }
        outer->resize(std::max(cx, 0), std::max(cy, 0));
        Attr.W = cx;
        Attr.H = cy;
    }
    if (!(flags & SWP_NOZORDER)) {
        if ((insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) && outer->isWindow()) {
            // Changing a window's flags hides it; it is shown again as it was.
            const bool visible = outer->isVisible();
            outer->setWindowFlag(Qt::WindowStaysOnTopHint, insertAfter == HWND_TOPMOST);
            outer->setVisible(visible);
            outer->raise();
        } else if (insertAfter == HWND_BOTTOM) {
            outer->lower();
        } else if (TWindow* after = FromHandle(insertAfter); after && after->GetOuterWidget()) {
            // Puts this window directly beneath the given one. Qt orders only widgets that share a
            // parent.
            outer->stackUnder(after->GetOuterWidget());
        } else {
            // Whatever was not matched above, a null handle included, brings the window to the
            // top.
            outer->raise();
        }
    }
    if (flags & SWP_SHOWWINDOW) {
        outer->show();
    }
    if (flags & SWP_HIDEWINDOW) {
        outer->hide();
    }
    // Activation is what happens unless it is refused, so a caller that only wants to move a
    // window must pass SWP_NOACTIVATE, as MoveWindow does.
    if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_HIDEWINDOW)) {
        Activate();
    }
    // Windows reports the new size at once, shown or not.
    D->SyncSize(true);
    // Only a size change marks the client area for repainting; a mere move does not.
    if (!(flags & SWP_NOREDRAW) && !(flags & SWP_NOSIZE)) {
        Invalidate(true);
    }
    return true;
}

bool TWindow::SetWindowPos(HWND insertAfter, const TRect& rect, UINT flags) {
    return SetWindowPos(insertAfter, rect.left, rect.top, rect.Width(), rect.Height(), flags);
}

bool TWindow::MoveWindow(int x, int y, int width, int height, bool repaint) {
    // The null handle has no effect here because SWP_NOZORDER skips the stacking step.
    return SetWindowPos(nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool TWindow::MoveWindow(const TRect& rect, bool repaint) {
    return MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

// Returns whether the window was visible before, not whether the call worked; without a widget
// that is false and the style stays unchanged.
bool TWindow::ShowWindow(int command) {
    QWidget* outer = GetOuterWidget();
    if (!outer) {
        return false;
    }
    const bool wasVisible = outer->isVisible();
    // The attribute stays on the widget, so it is set or cleared on each call and before the
    // widget is shown. Otherwise one SW_SHOWNA would keep later calls from activating the window.
    outer->setAttribute(Qt::WA_ShowWithoutActivating,
                        command == SW_SHOWNOACTIVATE || command == SW_SHOWNA || command == SW_SHOWMINNOACTIVE);
    switch (command) {
    case SW_HIDE: outer->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: outer->showMinimized(); break;
    case SW_SHOWMAXIMIZED: outer->showMaximized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE: outer->showNormal(); break;
    default: outer->show(); break;
    }
    if (command != SW_HIDE) {
        // The style bit follows the command, so a later Create shows the window or leaves it
        // hidden accordingly.
        Attr.Style |= WS_VISIBLE;
    } else {
        Attr.Style &= ~WS_VISIBLE;
    }
    D->SyncSize(true);
    return wasVisible;
}

bool TWindow::IsWindowVisible() const {
    QWidget* outer = GetOuterWidget();
    return outer && outer->isVisible();
}

bool TWindow::IsIconic() const {
    QWidget* outer = GetOuterWidget();
    return outer && outer->isMinimized();
}

bool TWindow::IsZoomed() const {
    QWidget* outer = GetOuterWidget();
    return outer && outer->isMaximized();
}

// Returns whether the window was disabled before. Without a widget the style bit stands in for the
// state, and Create applies it.
bool TWindow::EnableWindow(bool enable) {
    QWidget* outer = GetOuterWidget();
    const bool wasDisabled = outer ? !outer->isEnabled() : (Attr.Style & WS_DISABLED) != 0;
    if (enable) {
        Attr.Style &= ~WS_DISABLED;
    } else {
        Attr.Style |= WS_DISABLED;
    }
    if (outer) {
        outer->setEnabled(enable);
    }
    return wasDisabled;
}

bool TWindow::IsWindowEnabled() const {
    QWidget* outer = GetOuterWidget();
    // In Qt a child counts as disabled while its parent is, so this can be false although the
    // window's own WS_DISABLED bit is clear.
    return outer ? outer->isEnabled() : !(Attr.Style & WS_DISABLED);
}

void TWindow::BringWindowToTop() {
    if (QWidget* outer = GetOuterWidget()) {
        outer->raise();
        if (outer->isWindow()) {
            outer->activateWindow();
        }
    }
}

// Changes the point in place; without a client widget it stays as it was.
void TWindow::ClientToScreen(TPoint& point) const {
    if (QWidget* client = GetClientAreaWidget()) {
        const QPoint p = client->mapToGlobal(QPoint(point.x, point.y));
        point = TPoint(p.x(), p.y());
    }
}

void TWindow::ScreenToClient(TPoint& point) const {
    if (QWidget* client = GetClientAreaWidget()) {
        const QPoint p = client->mapFromGlobal(QPoint(point.x, point.y));
        point = TPoint(p.x(), p.y());
    }
}

// Goes by way of screen coordinates, and leaves the points in those if the target is not a window.
// With this client area at 100,100 and the target's at 80,90, the point 5,5 becomes 105,105 and
// then 25,15.
void TWindow::MapWindowPoints(HWND to, TPoint* points, int count) const {
    TWindow* target = FromHandle(to);
    for (int i = 0; i < count; ++i) {
        ClientToScreen(points[i]);
        if (target) {
            target->ScreenToClient(points[i]);
        }
    }
}

// ---------------------------------------------------------------------------
// Input.

HWND TWindow::SetFocus() {
    // Read before the focus moves, since afterwards the old owner can no longer be asked for.
    HWND previous = ::GetFocus();
    if (QWidget* w = D->Widget) {
        w->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

HWND TWindow::SetCapture() { return ::SetCapture(GetHandle()); }

void TWindow::ReleaseCapture() { ::ReleaseCapture(); }

// ---------------------------------------------------------------------------
// Painting.

void TWindow::InvalidateRect(const TRect& rect, bool erase) {
    // A window without a buffer surface leaves the invalid area to Qt, which has no separate erase
    // request, so the flag is dropped there.
    if (!D->Widget || !D->Surface) {
        if (D->Widget) {
            D->Widget->update(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
        }
        return;
    }
    D->Invalidate(QRect(rect.left, rect.top, rect.Width(), rect.Height()), erase);
}

void TWindow::Invalidate(bool erase) { InvalidateRect(GetClientRect(), erase); }

// Takes the area out of both regions, so it also cancels what was invalidated during a running
// paint. The erase request falls only when nothing is left to paint.
void TWindow::ValidateRect(const TRect& rect) {
    const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
    D->Invalid -= r;
    D->InvalidInPaint -= r;
    if (D->Invalid.isEmpty()) {
        D->EraseNeeded = false;
    }
}

void TWindow::Validate() {
    D->Invalid = QRegion();
    D->EraseNeeded = false;
    D->InvalidInPaint = QRegion();
}

// Sends one WM_PAINT for the area that is invalid now; with no such area, or no widget, nothing is
// sent. InPaint keeps paints from nesting, and the InPaint regions collect what the handler itself
// invalidates.
void TWindow::UpdateWindow() {
    if (!D->Widget || D->Invalid.isEmpty()) {
        return;
    }
    if (D->InPaint) {
        D->PostPaint(); // runs once the running paint has ended
        return;
    }
    // The area invalid now is the one this paint covers: whatever is
    // invalidated while it runs is painted by the next one.
    D->InvalidInPaint = QRegion();
    D->EraseInPaint = false;
    D->InPaint = true;
    D->PaintBegun = false;
    {
        detail::DispatchGuard guard;
        HandleMessage(WM_PAINT);
    }
    D->InPaint = false;
    if (!D->PaintBegun) {
        // A handler that did not begin painting still leaves the area it
        // was asked for valid, or the window would be asked again and again.
        D->Invalid = D->InvalidInPaint;
        D->EraseNeeded = !D->Invalid.isEmpty() && D->EraseInPaint;
    }
    D->InvalidInPaint = QRegion();
    // The handler may have destroyed the window, so the widget is tested again before it is used.
    if (!D->Widget) {
        return;
    }
    // The rest is posted instead of painted in a loop, so a handler that invalidates on each paint
    // still lets other messages through.
    if (!D->Invalid.isEmpty()) {
        D->PostPaint();
    }
    // Shows the buffer (a paint event blits it after this paint itself).
    if (!D->PaintInQtEvent) {
        D->Widget->update();
    }
}

// Drawing hook for derived windows; EvPaint calls it with the paint context, the erase flag and
// the rectangle to paint.
void TWindow::Paint(TDC&, bool, TRect&) {}

void TWindow::SetBkgndColor(const TColor& color) {
    // TColor::None means the default erase leaves the background alone. The new colour is only
    // stored; it shows at the next erase, as nothing is invalidated here.
    D->NoBackground = color == TColor::None;
    if (!D->NoBackground) {
        D->Background = color.GetValue();
    }
}

TColor TWindow::GetBkgndColor() const { return D->NoBackground ? TColor::None : TColor(D->Background); }

// The image belongs to the surface, and the pointer is null for a window that has none.
const QImage* TWindow::GetBackBuffer() const { return D->Surface ? D->Surface->Image() : nullptr; }

// Sent as a message, like the font below, so that a response table can see it and step in.
void TWindow::SetRedraw(bool redraw) { HandleMessage(WM_SETREDRAW, redraw ? TRUE : FALSE); }

void TWindow::SetWindowFont(HFONT font, bool redraw) { HandleMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }

HFONT TWindow::GetWindowFont() const { return D->Font; }

// ---------------------------------------------------------------------------
// Messages.

LRESULT TWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return HandleMessage(msg, wParam, lParam); }

bool TWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(GetHandle(), msg, wParam, lParam) != FALSE;
}

// The record of the current message lives on the stack, and the one before it is put back
// afterwards. If a WM_CLOSE handler causes WM_DESTROY, DefaultProcessing called after that again
// refers to WM_CLOSE.
LRESULT TWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    detail::CurrentMessage current{msg, wParam, lParam, false, false};
    detail::CurrentMessage* previous = D->Current;
    D->Current = &current;
    const LRESULT result = WindowProc(msg, wParam, lParam);
    D->Current = previous;
    return result;
}

// Works from the recorded message, not from the handler's arguments, so changing those has no
// effect on the default. Outside of any message it returns 0.
LRESULT TWindow::DefaultProcessing() {
    detail::CurrentMessage* current = D->Current;
    if (!current) {
        return 0;
    }
    // For a message that came from a Qt event the default is Qt's own handling, so the wish is
    // only noted here for the code that delivered the event.
    if (current->FromQt) {
        current->DefaultRequested = true;
        return 0;
    }
    return DefWindowProc(current->Msg, current->WParam, current->LParam);
}

LRESULT TWindow::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND: {
        // Zero tells the sender that nothing was erased.
        if (D->NoBackground) {
            return 0;
        }
        HBRUSH brush = ::CreateSolidBrush(D->Background);
        RECT clip{};
        ::GetClipBox(reinterpret_cast<HDC>(wParam), &clip);
        ::FillRect(reinterpret_cast<HDC>(wParam), &clip, brush);
        ::DeleteObject(brush);
        return 1;
    }
    case WM_SETFONT: {
        D->Font = reinterpret_cast<HFONT>(wParam);
        if (D->Widget) {
            LOGFONT log{};
            // A null font is remembered but does not change the widget, which keeps its present
            // font.
            if (D->Font && ::GetObject(D->Font, sizeof log, &log)) {
                D->Widget->setFont(detail::MakeQFont(log, 1.0, D->Widget));
            }
            if (lParam) {
                D->Widget->update();
            }
        }
        return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(D->Font);
    case WM_SETREDRAW:
        D->Redraw = wParam != 0;
        if (D->Widget) {
            D->Widget->setUpdatesEnabled(D->Redraw);
            // Area that became invalid while redrawing was off is still recorded, and is painted
            // now that it is on again.
            if (D->Redraw && !D->Invalid.isEmpty()) {
                D->PostPaint();
            }
        }
        return 0;
    case WM_SETTEXT: SetCaption(reinterpret_cast<const char*>(lParam)); return TRUE;
    case WM_GETTEXT: return GetWindowText(reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(Title.size());
    // Reached when a handler from a response table asks for the default. It destroys at once; the
    // question whether the window may close belongs to EvClose.
    case WM_CLOSE: Destroy(); return 0;
    // Windows uses the low four bits of a system command for itself, so they are masked off:
    // 0xF012 becomes 0xF010, which is SC_MOVE.
    case WM_SYSCOMMAND: return SystemCommand(static_cast<UINT>(wParam & 0xFFF0));
    default: return 0;
    }
}

// The size commands go through ShowWindow, which keeps the style in step, and closing goes through
// WM_CLOSE so that handlers can refuse it.
LRESULT TWindow::SystemCommand(UINT command) {
    QWidget* outer = GetOuterWidget();
    if (!outer) {
        return 0;
    }
    switch (command) {
    case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(SW_RESTORE); break;
    case SC_CLOSE: HandleMessage(WM_CLOSE); break;
    case SC_MOVE:
        // The native window is null until Qt has made one, and a child has none to drag, so both
        // cases do nothing.
        if (QWindow* handle = outer->isWindow() ? outer->windowHandle() : nullptr) {
            handle->startSystemMove();
        }
        break;
    case SC_SIZE:
        if (QWindow* handle = outer->isWindow() ? outer->windowHandle() : nullptr) {
            handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        }
        break;
    default: break;
    }
    return 0;
}

// The response tables come first, and an entry that takes the message keeps the Ev handler below
// from running. Otherwise the parameters are unpacked for the handler; messages without a case go
// to DefaultProcessing.
LRESULT TWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (DispatchMessage(msg, wParam, lParam, result)) {
        return result;
    }
    // The macros keep the sign, which matters left of or above the origin: a low word of 0xFFFB is
    // -5, not 65531. The values mean something only for messages that carry a point.
    const TPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const auto keys = static_cast<UINT>(wParam);
    switch (msg) {
    case WM_PAINT: EvPaint(); return 0;
    case WM_ERASEBKGND: return EvEraseBkgnd(reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_SIZE: EvSize(static_cast<UINT>(wParam), TSize(LOWORD(lParam), HIWORD(lParam))); return 0;
    case WM_MOVE: EvMove(point); return 0;
    case WM_LBUTTONDOWN: EvLButtonDown(keys, point); return 0;
    case WM_LBUTTONUP: EvLButtonUp(keys, point); return 0;
    case WM_LBUTTONDBLCLK: EvLButtonDblClk(keys, point); return 0;
    case WM_RBUTTONDOWN: EvRButtonDown(keys, point); return 0;
    case WM_RBUTTONUP: EvRButtonUp(keys, point); return 0;
    case WM_RBUTTONDBLCLK: EvRButtonDblClk(keys, point); return 0;
    case WM_MBUTTONDOWN: EvMButtonDown(keys, point); return 0;
    case WM_MBUTTONUP: EvMButtonUp(keys, point); return 0;
    case WM_MOUSEMOVE: EvMouseMove(keys, point); return 0;
    case WM_MOUSEWHEEL:
        // The wheel distance is signed as well: a high word of 0xFF88 is -120, a turn towards the
        // user.
        return EvMouseWheel(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)), point) ? 1 : 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The low word of lParam is the repeat count, the high word the scan code and key flags.
        EvKeyDown(keys, static_cast<UINT>(lParam & 0xFFFF), static_cast<UINT>((lParam >> 16) & 0xFFFF));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        EvKeyUp(keys, static_cast<UINT>(lParam & 0xFFFF), static_cast<UINT>((lParam >> 16) & 0xFFFF));
        return 0;
    case WM_CHAR:
        EvChar(keys, static_cast<UINT>(lParam & 0xFFFF), static_cast<UINT>((lParam >> 16) & 0xFFFF));
        return 0;
    case WM_TIMER: EvTimer(keys); return 0;
    case WM_SETFOCUS: EvSetFocus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_KILLFOCUS: EvKillFocus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_CLOSE: EvClose(); return 0;
    case WM_DESTROY: EvDestroy(); return 0;
    case WM_SHOWWINDOW: EvShowWindow(wParam != 0, static_cast<UINT>(lParam)); return 0;
    case WM_COMMAND:
        // The low word is the id and the high word the notification; lParam names the control and
        // is null for menus and accelerators, which EvCommand relies on.
        return EvCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    case WM_GETMINMAXINFO: EvGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_SETFONT: EvSetFont(reinterpret_cast<HFONT>(wParam), lParam != 0); return 0;
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(
            EvCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), CTLCOLOR_STATIC));
    case WM_DRAWITEM: EvDrawItem(static_cast<UINT>(wParam), *reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_MEASUREITEM:
        EvMeasureItem(static_cast<UINT>(wParam), *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_CONTEXTMENU:
        EvContextMenu(reinterpret_cast<HWND>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_INITMENUPOPUP:
        EvInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam) != 0);
        return 0;
    case WM_MENUSELECT: EvMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam)); return 0;
    case WM_SYSCOMMAND: EvSysCommand(static_cast<UINT>(wParam), point); return 0;
    case WM_NCLBUTTONDOWN: EvNCLButtonDown(keys, point); return 0;
    case WM_NCRBUTTONDOWN: EvNCRButtonDown(keys, point); return 0;
    // Windows sends the child being deactivated in wParam and the activated one in lParam; the
    // handler takes the activated one first.
    case WM_MDIACTIVATE: EvMDIActivate(reinterpret_cast<HWND>(lParam), reinterpret_cast<HWND>(wParam)); return 0;
    case WM_DROPFILES: EvDropFiles(TDropInfo(reinterpret_cast<HDROP>(wParam))); return 0;
    case WM_HSCROLL:
        EvHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_VSCROLL:
        EvVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    default: return DefaultProcessing();
    }
}

// ---------------------------------------------------------------------------
// Default handlers.

void TWindow::EvPaint() {
    // The context must outlive the scroller's EndView, so painting ends only when it goes out of
    // scope at the end of the method.
    TPaintDC dc(GetHandle());
    TRect rect(dc.Ps.rcPaint);
    if (Scroller) {
        Scroller->BeginView(dc, rect);
    }
    Paint(dc, dc.Ps.fErase != FALSE, rect);
    if (Scroller) {
        Scroller->EndView();
    }
}

// The default ends in DefWindowProc, which fills the clip box with the background colour. An
// override that draws its own background returns true instead.
bool TWindow::EvEraseBkgnd(HDC) { return DefaultProcessing() != 0; }
void TWindow::EvSize(UINT sizeType, const TSize&) {
    // A minimized window has no useful client size, so the scroller keeps the page it had.
    if (Scroller && sizeType != SIZE_MINIMIZED) {
        Scroller->SetPageSize();
    }
    DefaultProcessing();
}
// Like most handlers that follow, this just asks for the default. An override that still wants it
// must call the base version or DefaultProcessing.
void TWindow::EvMove(const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonDblClk(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonDblClk(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMouseMove(UINT, const TPoint&) { DefaultProcessing(); }
bool TWindow::EvMouseWheel(UINT, int, const TPoint&) { return DefaultProcessing() != 0; }
void TWindow::EvKeyDown(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvKeyUp(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvChar(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvTimer(UINT) { DefaultProcessing(); }
void TWindow::EvSetFocus(HWND) { DefaultProcessing(); }
void TWindow::EvKillFocus(HWND) { DefaultProcessing(); }
void TWindow::EvClose() {
    // Closing the main window ends the program once the application agrees.
    TApplication* app = GetApplication();
    if (app && static_cast<TWindow*>(app->GetMainWindow()) == this) {
        // For the main window the application is asked, not just this window. If it refuses,
        // nothing happens and the program goes on.
        if (app->CanClose()) {
            Destroy();
            QCoreApplication::quit();
        }
        return;
    }
    CloseWindow();
}
void TWindow::EvDestroy() { DefaultProcessing(); }
void TWindow::EvShowWindow(bool, UINT) { DefaultProcessing(); }
void TWindow::EvGetMinMaxInfo(MINMAXINFO&) { DefaultProcessing(); }

// Null means no special brush; the default processing is not asked here.
HBRUSH TWindow::EvCtlColor(HDC, HWND, UINT) { return nullptr; }
void TWindow::EvSetFont(HFONT, bool) { DefaultProcessing(); }
void TWindow::EvContextMenu(HWND, int, int) { DefaultProcessing(); }
void TWindow::EvMeasureItem(UINT, MEASUREITEMSTRUCT&) { DefaultProcessing(); }

void TWindow::EvDrawItem(UINT, const DRAWITEMSTRUCT& drawInfo) {
    // Owner-drawn controls draw themselves (OWL reflects the message).
    if (auto* control = dynamic_cast<TControl*>(FromHandle(drawInfo.hwndItem))) {
        // DrawItem needs a structure it may write to, and the one passed in is const.
        DRAWITEMSTRUCT copy = drawInfo;
        control->DrawItem(copy);
        return;
    }
    DefaultProcessing();
}

void TWindow::EvInitMenuPopup(HMENU, UINT, bool) { DefaultProcessing(); }
void TWindow::EvMenuSelect(UINT, UINT, HMENU) { DefaultProcessing(); }
void TWindow::EvSysCommand(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMDIActivate(HWND, HWND) { DefaultProcessing(); }
void TWindow::EvNCLButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvNCRButtonDown(UINT, const TPoint&) { DefaultProcessing(); }

void TWindow::EvDropFiles(TDropInfo dropInfo) {
    // The main window hands drops it does not handle itself to the
    // application's table.
    TApplication* app = GetApplication();
    LRESULT result = 0;
    // Only the main window tries the application's table; a drop on any other window goes straight
    // to the default.
    if (app && static_cast<TWindow*>(app->GetMainWindow()) == this &&
        app->DispatchMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(static_cast<HDROP>(dropInfo)), 0, result)) {
        return;
    }
    DefaultProcessing();
}

// With a scroller the message ends here and the default is not asked. The thumb position comes
// from a 16-bit word, so it lies between 0 and 65535.
void TWindow::EvHScroll(UINT scrollCode, UINT thumbPos, HWND) {
    if (Scroller) {
        Scroller->HScroll(scrollCode, static_cast<int>(thumbPos));
        return;
    }
    DefaultProcessing();
}

void TWindow::EvVScroll(UINT scrollCode, UINT thumbPos, HWND) {
    if (Scroller) {
        Scroller->VScroll(scrollCode, static_cast<int>(thumbPos));
        return;
    }
    DefaultProcessing();
}

// A command from a control is first offered as a notification to the child's handlers; only a
// click then also counts as the command with that id. Menu and accelerator commands have no
// control and go directly to the command handlers.
LRESULT TWindow::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
    if (hWndCtl) {
        if (DispatchChildNotify(id, notifyCode)) {
            return 0;
        }
        if (notifyCode == BN_CLICKED && DispatchCommand(id)) {
            return 0;
        }
        return DefaultProcessing();
    }
    if (DispatchCommand(id)) {
        return 0;
    }
    return DefaultProcessing();
}

// ---------------------------------------------------------------------------
// Data transfer.

UINT TWindow::TransferData(TTransferDirection direction) {
    if (!TransferBuffer) {
        return 0;
    }
    auto* buffer = static_cast<BYTE*>(TransferBuffer);
    UINT used = 0;
    // The children share one packed buffer in list order, each starting where the one before
    // ended: after children that use 4 and 256 bytes the next begins at 260. The buffer's
    // structure must match that order and be large enough, since no length is checked.
    for (TWindow* child : Children) {
        if (child->IsTransferEnabled()) {
            used += child->Transfer(buffer + used, direction);
        }
    }
    return used;
}

// Uses no bytes, so a window without data of its own does not shift the ones after it.
UINT TWindow::Transfer(void*, TTransferDirection) { return 0; }

const char* TWindow::GetClassName() { return "OWL_Window"; }

int TWindow::GetHintText(UINT id, char* buffer, int size, THintText hintType) const {
    // Emptied first, so the buffer holds a valid string even for an unknown hint type.
    win::CopyToBuffer("", buffer, size);
    std::string text = Module ? Module->LoadString(id) : std::string();
    // The window's own module is asked first, the application only when that has no text.
    if (text.empty()) {
        if (TApplication* app = GetApplication()) {
            text = app->LoadString(id);
        }
    }
    const std::size_t lineFeed = text.find('\n');
    switch (hintType) {
    // One string serves both hints, split at the first line feed: "Open a file\nOpen" gives "Open
    // a file" for the status line and "Open" as the tooltip. Without a line feed both get the
    // whole text.
    case htStatus: text = text.substr(0, lineFeed); break;
    case htTooltip:
        if (lineFeed != std::string::npos) {
            text = text.substr(lineFeed + 1);
        }
        break;
    default: return 0;
    }
    return win::CopyToBuffer(text, buffer, size);
}

// ---------------------------------------------------------------------------
// System menu.

HMENU TWindow::GetSystemMenu(bool revert) {
    // Reverting destroys the menu and returns null; the next plain call builds it afresh. A window
    // without WS_SYSMENU has none.
    if (revert || !(Attr.Style & WS_SYSMENU)) {
        if (D->SystemMenu) {
            ::DestroyMenu(std::exchange(D->SystemMenu, nullptr));
        }
        return nullptr;
    }
    // Built on first use and then kept, so entries a caller adds are still there next time.
    if (!D->SystemMenu) {
        D->SystemMenu = ::CreatePopupMenu();
        ::AppendMenu(D->SystemMenu, MF_STRING, SC_RESTORE, "&Restore");
        ::AppendMenu(D->SystemMenu, MF_STRING, SC_MOVE, "&Move");
        ::AppendMenu(D->SystemMenu, MF_STRING, SC_SIZE, "&Size");
        ::AppendMenu(D->SystemMenu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        ::AppendMenu(D->SystemMenu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        ::AppendMenu(D->SystemMenu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenu(D->SystemMenu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    }
    return D->SystemMenu;
}

// ---------------------------------------------------------------------------
// Dropped files.

void TWindow::DragAcceptFiles(bool accept) {
    // Remembered so that Create can apply it to a widget that does not exist yet.
    D->AcceptFiles = accept;
    if (QWidget* outer = GetOuterWidget()) {
        outer->setAcceptDrops(accept);
    }
}

// ---------------------------------------------------------------------------
// Scroll bars.

int TWindow::SetScrollPos(int bar, int pos, bool) {
    // Only these two values are indices into Bars; anything else is turned away before the array
    // is touched.
    if (bar != SB_HORZ && bar != SB_VERT) {
        return 0;
    }
    detail::ScrollBarState& state = D->Bars[bar];
    const int previous = state.Pos;
    // The upper limit is never below Min, as std::clamp requires. With a range of 0 to 100 a
    // position of 150 becomes 100; with 0 to -1 it becomes 0.
    state.Pos = std::clamp(pos, state.Min, std::max(state.Min, state.Max));
    D->UpdateScrollBar(bar);
    return previous;
}

int TWindow::GetScrollPos(int bar) const {
    return bar == SB_HORZ || bar == SB_VERT ? D->Bars[bar].Pos : 0;
}

void TWindow::SetScrollRange(int bar, int minPos, int maxPos, bool) {
    if (bar != SB_HORZ && bar != SB_VERT) {
        return;
    }
    detail::ScrollBarState& state = D->Bars[bar];
    state.Min = minPos;
    state.Max = maxPos;
    // The old position is fitted into the new range, so the limits must be set first.
    state.Pos = std::clamp(state.Pos, state.Min, std::max(state.Min, state.Max));
    D->UpdateScrollBar(bar);
}

void TWindow::GetScrollRange(int bar, int& minPos, int& maxPos) const {
    minPos = maxPos = 0;
    if (bar == SB_HORZ || bar == SB_VERT) {
        minPos = D->Bars[bar].Min;
        maxPos = D->Bars[bar].Max;
    }
}

void TWindow::SetScrollPage(int bar, int page, bool) {
    if (bar != SB_HORZ && bar != SB_VERT) {
        return;
    }
    D->Bars[bar].Page = page;
    D->UpdateScrollBar(bar);
}

void TWindow::ShowScrollBar(int bar, bool show) {
    // SB_BOTH matches both turns of the loop, the other values at most one.
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar == b || bar == SB_BOTH) {
            D->Bars[b].Hidden = !show;
            D->UpdateScrollBar(b);
        }
    }
}

bool TWindow::IsScrollBarVisible(int bar) const {
    return (bar == SB_HORZ || bar == SB_VERT) && D->Bars[bar].Visible();
}

// ---------------------------------------------------------------------------
// Timers.

UINT_PTR TWindow::SetTimer(UINT_PTR id, UINT elapse) {
    // Timers need a widget, so set them in SetupWindow or later; DestroyWidget ends them.
    if (!D->Widget) {
        return 0;
    }
    // Setting an id again replaces its timer, so an id has at most one entry in the map, which
    // KillTimer relies on.
    KillTimer(id);
    // At least one millisecond, because a Qt timer of 0 fires whenever the event loop is idle.
    const int qtId = D->Target->startTimer(static_cast<int>(std::max<UINT>(elapse, 1)));
    if (qtId == 0) {
        return 0;
    }
    D->Target->QtToWindowsTimer[qtId] = id;
    return id ? id : 1;
}

bool TWindow::KillTimer(UINT_PTR id) {
    auto& timers = D->Target->QtToWindowsTimer;
    // The map is keyed by Qt's id, so the Windows id has to be searched for among the values. The
    // loop is left right after the erase, as the iterator is no longer valid.
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->second == id) {
            D->Target->killTimer(it->first);
            timers.erase(it);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Commands.

void TWindow::EvCommandEnable(TCommandEnabler& enabler) { DispatchCommandEnable(enabler); }

void TWindow::RouteCommandEnable(HWND initialTarget, TCommandEnabler& enabler) {
    // Asks from the target up through its parents, then this window, and lastly the application if
    // this window has no parent; the first that handles the enabler ends the search. A null target
    // starts at this window.
    for (TWindow* w = FromHandle(initialTarget); w && w != this; w = w->Parent) {
        w->EvCommandEnable(enabler);
        if (enabler.GetHandled()) {
            return;
        }
    }
    EvCommandEnable(enabler);
    if (!enabler.GetHandled() && !Parent) {
        if (TApplication* app = GetApplication()) {
            app->RouteCommandEnable(enabler);
        }
    }
}

TWindow* TWindow::GetCommandTarget() { return this; }

bool TWindow::LoadAcceleratorTable(TResId id) {
    return Module && LoadAcceleratorTable(id, *Module);
}

// Turns each entry of the table into a Qt shortcut on the outer widget. The window must have its
// widget, and a further call adds to the shortcuts already there.
bool TWindow::LoadAcceleratorTable(TResId id, const TModule& module) {
    if (!D->Widget) {
        return false;
    }
    const auto* table = module.GetResources().FindAccelerators(static_cast<UINT>(id.GetInt()));
    if (!table) {
        return false;
    }
    for (const auto& accel : *table) {
        int key = (accel.flags & FVIRTKEY) ? detail::QtKeyFromVirtualKey(accel.key) : accel.key;
        // A virtual key that has no counterpart in Qt gives 0, and the entry is left out.
        if (!key) {
            continue;
        }
        if (accel.flags & FCONTROL) {
            // The modifiers are added to the key code as bits, so S with FCONTROL becomes Ctrl+S.
            key |= Qt::CTRL;
        }
        if (accel.flags & FSHIFT) {
            key |= Qt::SHIFT;
        }
        if (accel.flags & FALT) {
            key |= Qt::ALT;
        }
        auto* shortcut = new QShortcut(QKeySequence(key), GetOuterWidget());
        // The key counts only while the focus is in this window or one of its children, so two
        // windows can use the same key.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Copied by value because the handler below runs long after this loop has ended.
        const WORD command = accel.command;
        const bool virtualKey = (accel.flags & FVIRTKEY) != 0;
        const WORD keyCode = accel.key;
        // Capturing this is sound because DestroyWidget deletes the shortcuts, and the destructor
        // calls it.
        QObject::connect(shortcut, &QShortcut::activated, [this, command, virtualKey, keyCode] {
            detail::DispatchGuard guard;
            // Whether Qt offers a key to a shortcut or to the focus window's
            // key handler first depends on where the focus is at that moment.
            // So the outcome must not: a key whose command is disabled now
            // (its enablers asked along the way the command would go) is no
            // command and goes on to the focus window as a plain key.
            TCommandEnabler enabler(command, GetHandle());
            RouteCommandEnable(nullptr, enabler);
            // A command that no enabler answers for is treated as enabled and sent.
            if (!enabler.GetHandled() || enabler.GetEnabled()) {
                // The 1 in the high word marks an accelerator, and lParam 0 means no control, so
                // EvCommand takes the menu path.
                HandleMessage(WM_COMMAND, MAKEWPARAM(command, 1), 0);
                return;
            }
            TWindow* focus = detail::WindowOfWidget(QApplication::focusWidget());
            // If the focus is in none of these windows, the key goes to this one. The kind of
            // entry decides the message: a virtual key arrives as WM_KEYDOWN, a character as
            // WM_CHAR.
            TWindow* target = focus ? focus : this;
            target->HandleMessage(virtualKey ? WM_KEYDOWN : WM_CHAR, keyCode, 1);
        });
        D->Shortcuts.push_back(shortcut);
    }
    return true;
}

} // namespace OWL

// Lets code that knows only the handle run a window's pending paint. A handle that is no longer a
// window gives FALSE.
BOOL DispatchPaintMessage(HWND window) {
    OWL::TWindow* w = OWL::TWindow::FromHandle(window);
    return w && OWL::detail::WindowAccess::Private(*w).DispatchPaint() ? TRUE : FALSE;
}
