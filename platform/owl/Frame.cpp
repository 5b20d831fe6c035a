#include "platform/owl/Frame.h"

#include "platform/owl/Application.h"
#include "platform/owl/MenuPrivate.h"
#include "platform/owl/QtText.h"
#include "platform/owl/WindowFinderPrivate.h"
#include "platform/owl/WindowPrivate.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace OWL {

namespace {

bool IsDescendant(const TWindow* window, const TWindow* ancestor) {
    for (const TWindow* w = window; w; w = w->GetParentO()) {
        if (w == ancestor) {
            return true;
        }
    }
    return false;
}

// A new child that would reach beyond the MDI area's right or bottom edge
// is moved on to it when it is first shown, as far as its size lets it.
class KeepOnArea : public QObject {
public:
    KeepOnArea(QMdiArea& area, QObject* parent) : QObject(parent), Area(&area) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        if (event->type() == QEvent::Show && sub && Area) {
            MoveOnToArea(*sub, Area->viewport()->size());
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void MoveOnToArea(QMdiSubWindow& sub, const QSize& room) {
        if (sub.isMaximized() || sub.isMinimized()) {
            return;
        }
        const QRect placed = sub.geometry();
        const int x = std::max(0, std::min(placed.x(), room.width() - placed.width()));
        const int y = std::max(0, std::min(placed.y(), room.height() - placed.height()));
        if (x != placed.x() || y != placed.y()) {
            sub.move(x, y);
        }
    }

    QPointer<QMdiArea> Area;
};

// The system's default size of an MDI child: three quarters of the area,
// when the area has room for it.
std::optional<QSize> DefaultChildSize(const QSize& room) {
    if (room.width() * 3 / 4 > 400 && room.height() * 3 / 4 > 300) {
        return QSize(room.width() * 3 / 4, room.height() * 3 / 4);
    }
    return std::nullopt;
}

// True while `frame` has been shown maximised and the window manager has not
// yet given it the maximised size (it does so some time after the show).
bool AwaitsMaximisedSize(const QWidget& frame) {
    const QScreen* screen = frame.screen();
    return frame.isMaximized() && screen != nullptr &&
           frame.frameGeometry().width() < screen->availableGeometry().width() - 2;
}

// Windows gives a frame shown maximised its maximised size at once, so a
// child made with the default size straight afterwards takes three quarters
// of the maximised area. Under an X window manager the maximised size comes
// later: until it has come, such a child, while it keeps the size it was
// given, takes three quarters of the area again as the area grows.
class FollowMaximisingArea : public QObject {
public:
    FollowMaximisingArea(QMdiArea& area, QMdiSubWindow& sub)
        : QObject(&sub), Area(&area), Sub(&sub), Given(sub.size()) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == Area->viewport()) {
            if (Sub->size() != Given) {
                Area->viewport()->removeEventFilter(this); // resized since: its size is its own
                return false;
            }
            if (const auto size = DefaultChildSize(Area->viewport()->size())) {
                Sub->resize(*size);
                Given = Sub->size();
            }
            if (!AwaitsMaximisedSize(*Area->window())) {
                Area->viewport()->removeEventFilter(this);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QMdiArea> Area;
    QMdiSubWindow* Sub; // owns this filter
    QSize Given;
};

// The Window menu is the one that holds the children's arrangements.
bool HoldsArrangements(HMENU popup) {
    for (const TPopupMenuItem& item : detail::Snapshot(popup)) {
        if (item.Id == CM_CASCADECHILDREN || item.Id == CM_TILECHILDREN || item.Id == CM_TILECHILDRENHORIZ) {
            return true;
        }
    }
    return false;
}

// The list of open children below the Window menu's own items, as a Windows
// MDI frame shows it: numbered from 1 in the order they were opened, the
// active one checked, at most nine. Choosing one brings it back from its
// icon and activates it.
void AppendWindowList(QMenu& menu, TMDIClient& client) {
    constexpr int kListed = 9;
    const TMDIChild* active = client.GetActiveMDIChild();
    int number = 0;
    for (TMDIChild* child : client.GetMDIChildren()) {
        QWidget* outer = child->GetWidget();
        if (!outer || outer->isHidden() || number == kListed) {
            continue;
        }
        if (number++ == 0) {
            menu.addSeparator();
        }
        const QString text = QStringLiteral("&%1 %2").arg(number).arg(detail::FromCp1252(child->GetCaption()).replace(QLatin1Char('&'), QStringLiteral("&&")));
        QAction* action = menu.addAction(text);
        action->setCheckable(true);
        action->setChecked(child == active);
        HWND clientHandle = client.GetHandle();
        HWND childHandle = child->GetHandle();
        QObject::connect(action, &QAction::triggered, &menu, [clientHandle, childHandle] {
            auto* mdiClient = dynamic_cast<TMDIClient*>(TWindow::FromHandle(clientHandle));
            auto* chosen = dynamic_cast<TMDIChild*>(TWindow::FromHandle(childHandle));
            if (mdiClient && chosen) {
                mdiClient->RestoreAndActivate(chosen);
            }
        });
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TFrameWindow

const TResponseTable<TFrameWindow> TFrameWindow::ResponseTable{{&TWindow::ResponseTable}, {}};

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* clientWnd, bool shrinkToClient,
                           TModule* module)
    : TWindow(parent, title, module), ClientWnd(clientWnd), ShrinkToClient(shrinkToClient) {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | (parent ? WS_CHILD : 0);
    if (ClientWnd) {
        ClientWnd->SetParent(this);
    }
}

TFrameWindow::~TFrameWindow() {
    // The outer widget is the frame's own; it goes with the frame.
    DestroyWidget();
}

TWindow* TFrameWindow::SetClientWindow(TWindow* clientWnd) {
    TWindow* previous = ClientWnd;
    ClientWnd = clientWnd;
    if (ClientWnd) {
        ClientWnd->SetParent(this);
        if (IsWindow() && !ClientWnd->IsWindow()) {
            ClientWnd->Create();
        } else if (IsWindow()) {
            ChildWidgetCreated(ClientWnd);
        }
    }
    return previous;
}

QWidget* TFrameWindow::CreateWidget(QWidget* parentWidget) {
    auto* frame = new QMainWindow(parentWidget);
    if (!ClientWnd) {
        frame->setCentralWidget(new detail::BufferWidget(*this, frame));
    }
    return frame;
}

QWidget* TFrameWindow::GetClientAreaWidget() const {
    auto* frame = qobject_cast<QMainWindow*>(GetWidget());
    return frame ? frame->centralWidget() : GetWidget();
}

QWidget* TFrameWindow::GetChildParentWidget() const { return GetWidget(); }

void TFrameWindow::ChildWidgetCreated(TWindow* child) {
    auto* frame = qobject_cast<QMainWindow*>(GetWidget());
    if (frame && child == ClientWnd && child->GetWidget()) {
        if (frame->centralWidget() != child->GetWidget()) {
            frame->setCentralWidget(child->GetWidget());
        }
    }
}

void TFrameWindow::ChildRemoved(TWindow* child) {
    if (child == ClientWnd) {
        ClientWnd = nullptr;
    }
}

void TFrameWindow::SetupWindow() {
    TWindow::SetupWindow();
    if (!GetParentO()) {
        if (Attr.Style & WS_SYSMENU) {
            InstallSystemMenuButton();
        }
        // Other processes may look for a main frame by its class name.
        detail::WindowAccess::Private(*this).Publication = detail::PublishWindow(*this);
    }
    if (ShrinkToClient && ClientWnd && ClientWnd->IsWindow()) {
        const TRect client = ClientWnd->GetWindowRect();
        GetWidget()->resize(client.Width(), client.Height());
    }
    if (MenuDescr) {
        RebuildMenuBar(nullptr);
    }
}

TWindow* TFrameWindow::GetCommandTarget() {
    TWindow* focus = TWindow::FromHandle(::GetFocus());
    if (focus && focus != this && IsDescendant(focus, this)) {
        return focus;
    }
    if (ClientWnd && ClientWnd->IsWindow()) {
        return ClientWnd->GetCommandTarget();
    }
    return this;
}

LRESULT TFrameWindow::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
    if (hWndCtl) {
        return TWindow::EvCommand(id, hWndCtl, notifyCode);
    }
    // From the command target up through the parents to this frame, then
    // the application.
    for (TWindow* w = GetCommandTarget(); w && w != this; w = w->GetParentO()) {
        if (w->DispatchCommand(id)) {
            return 0;
        }
    }
    if (DispatchCommand(id)) {
        return 0;
    }
    if (TApplication* app = GetApplication(); app && app->RouteCommand(id)) {
        return 0;
    }
    return DefaultProcessing();
}

void TFrameWindow::RouteCommandEnable(HWND initialTarget, TCommandEnabler& enabler) {
    TWindow* start = initialTarget ? TWindow::FromHandle(initialTarget) : GetCommandTarget();
    for (TWindow* w = start; w && w != this; w = w->GetParentO()) {
        w->EvCommandEnable(enabler);
        if (enabler.GetHandled()) {
            return;
        }
    }
    EvCommandEnable(enabler);
    if (!enabler.GetHandled()) {
        if (TApplication* app = GetApplication()) {
            app->RouteCommandEnable(enabler);
        }
    }
}

bool TFrameWindow::SetDocTitle(const char* docName, int index) {
    std::string caption = docName ? docName : "";
    if (index > 0) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ":%d", index);
        caption += suffix;
    }
    SetCaption(caption.c_str());
    return true;
}

bool TFrameWindow::AssignMenu(TResId menuResId) {
    HMENU menu = Module ? Module->LoadMenu(menuResId) : nullptr;
    if (!menu) {
        return false;
    }
    const int popups = ::GetMenuItemCount(menu);
    ::DestroyMenu(menu);
    SetMenuDescr(TMenuDescr(menuResId, popups, 0, 0, 0, 0, 0, Module));
    return true;
}

void TFrameWindow::SetMenuDescr(const TMenuDescr& menuDescr) {
    MenuDescr = std::make_unique<TMenuDescr>(menuDescr);
    if (IsWindow()) {
        RebuildMenuBar(nullptr);
    }
}

bool TFrameWindow::MergeMenu(const TMenuDescr& childMenuDescr) {
    if (!MenuDescr || !IsWindow()) {
        return false;
    }
    RebuildMenuBar(&childMenuDescr);
    return true;
}

bool TFrameWindow::RestoreMenu() {
    if (!MenuDescr || !IsWindow()) {
        return false;
    }
    RebuildMenuBar(nullptr);
    return true;
}

void TFrameWindow::InstallSystemMenuButton() {
    auto* frame = qobject_cast<QMainWindow*>(GetWidget());
    if (!frame) {
        return;
    }
    // There is no window-manager system menu to add to: the frame shows its
    // own from a button at the left end of the menu bar, and on Alt+Space.
    auto* button = new QToolButton(frame->menuBar());
    button->setObjectName("SystemMenuButton");
    button->setAutoRaise(true);
    // The button shows the frame's own icon, as a window's system menu does.
    button->setIcon(frame->windowIcon());
    QObject::connect(frame, &QWidget::windowIconChanged, button, &QToolButton::setIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(detail::MakeSystemQMenu(*this, button));
    frame->menuBar()->setCornerWidget(button, Qt::TopLeftCorner);
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), frame);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
}

bool TFrameWindow::OpenMenuByMnemonic(char letter) {
    auto* frame = qobject_cast<QMainWindow*>(GetWidget());
    if (!frame) {
        return false;
    }
    const QChar wanted = QChar::fromLatin1(letter).toUpper();
    QMenuBar* bar = frame->menuBar();
    for (QAction* action : bar->actions()) {
        const QString text = action->text();
        const qsizetype amp = text.indexOf(u'&');
        if (amp < 0 || amp + 1 >= text.size() || text[amp + 1].toUpper() != wanted || !action->isEnabled() ||
            !action->isVisible()) {
            continue;
        }
        frame->raise();
        frame->activateWindow();
        bar->setFocus(Qt::ShortcutFocusReason);
        bar->setActiveAction(action);
        return true;
    }
    return false;
}

void TFrameWindow::RebuildMenuBar(const TMenuDescr* merged) {
    auto* frame = qobject_cast<QMainWindow*>(GetWidget());
    if (!frame || !MenuDescr) {
        return;
    }
    QMenuBar* bar = frame->menuBar();
    bar->clear();
    // Each group's popups come from the child's menu when it has some for
    // that group, otherwise from the frame's own.
    for (int group = 0; group < TMenuDescr::NumGroups; ++group) {
        const TMenuDescr* source = (merged && merged->GetGroupCount(group) > 0) ? merged : MenuDescr.get();
        int first = 0;
        for (int g = 0; g < group; ++g) {
            first += std::max(0, source->GetGroupCount(g));
        }
        for (int i = 0; i < source->GetGroupCount(group); ++i) {
            HMENU popup = ::GetSubMenu(source->GetHandle(), first + i);
            if (!popup) {
                continue;
            }
            char text[256] = {};
            TMenu(source->GetHandle()).GetMenuString(static_cast<UINT>(first + i), text, sizeof text, MF_BYPOSITION);
            QMenu* qmenu = bar->addMenu(detail::FromCp1252(text));
            HWND self = GetHandle();
            detail::TrackMenuSelection(*qmenu, self, true);
            QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, popup, self] {
                auto* frameWindow = dynamic_cast<TFrameWindow*>(TWindow::FromHandle(self));
                if (!frameWindow || !detail::LookupMenu(popup)) {
                    return;
                }
                TWindow* target = frameWindow->GetCommandTarget();
                detail::ApplyEnablers(popup, *frameWindow, target ? target->GetHandle() : nullptr);
                qmenu->clear();
                detail::FillQMenu(*qmenu, detail::Snapshot(popup), frameWindow);
                auto* mdiFrame = dynamic_cast<TMDIFrame*>(frameWindow);
                if (mdiFrame && mdiFrame->GetClientWindow() && HoldsArrangements(popup)) {
                    AppendWindowList(*qmenu, *mdiFrame->GetClientWindow());
                }
            });
            detail::FillQMenu(*qmenu, detail::Snapshot(popup), this);
        }
    }
}

// ---------------------------------------------------------------------------
// TMDIClient

const TResponseTable<TMDIClient> TMDIClient::ResponseTable{
    {&TWindow::ResponseTable},
    {
        OnCommand(CM_CASCADECHILDREN, &TMDIClient::CmCascadeChildren),
        OnCommandEnable(CM_CASCADECHILDREN, &TMDIClient::CmChildActionEnable),
        OnCommand(CM_TILECHILDREN, &TMDIClient::CmTileChildren),
        OnCommandEnable(CM_TILECHILDREN, &TMDIClient::CmChildActionEnable),
        OnCommand(CM_TILECHILDRENHORIZ, &TMDIClient::CmTileChildrenHoriz),
        OnCommandEnable(CM_TILECHILDRENHORIZ, &TMDIClient::CmChildActionEnable),
        OnCommand(CM_CLOSECHILDREN, &TMDIClient::CmCloseChildren),
        OnCommandEnable(CM_CLOSECHILDREN, &TMDIClient::CmChildActionEnable),
    }};

TMDIClient::TMDIClient(TModule* module) : TWindow(nullptr, nullptr, module) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    Attr.X = Attr.Y = Attr.W = Attr.H = 0;
}

QWidget* TMDIClient::CreateWidget(QWidget* parentWidget) {
    auto* area = new QMdiArea(parentWidget);
    HWND self = reinterpret_cast<HWND>(this);
    auto previous = std::make_shared<QPointer<QMdiSubWindow>>();
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [self, previous](QMdiSubWindow* sub) {
        TWindow* client = TWindow::FromHandle(self);
        if (!client) {
            return;
        }
        auto* frame = dynamic_cast<TFrameWindow*>(client->GetParentO());
        auto* child = sub ? dynamic_cast<TMDIChild*>(detail::WindowOfWidget(sub)) : nullptr;
        if (!frame) {
            return;
        }
        if (child && child->GetMenuDescr()) {
            frame->MergeMenu(*child->GetMenuDescr());
        } else {
            frame->RestoreMenu();
        }
        // Both children learn of the change: wParam the one deactivated,
        // lParam the one activated.
        auto* before = *previous ? dynamic_cast<TMDIChild*>(detail::WindowOfWidget(*previous)) : nullptr;
        *previous = sub;
        if (before == child) {
            return;
        }
        const auto deactivated = reinterpret_cast<WPARAM>(before ? before->GetHandle() : nullptr);
        const auto activated = reinterpret_cast<LPARAM>(child ? child->GetHandle() : nullptr);
        detail::DispatchGuard guard;
        for (TMDIChild* affected : {before, child}) {
            if (affected && affected->IsWindow()) {
                affected->HandleMessage(WM_MDIACTIVATE, deactivated, activated);
            }
        }
    });
    return area;
}

QWidget* TMDIClient::GetClientAreaWidget() const {
    auto* area = qobject_cast<QMdiArea*>(GetWidget());
    return area ? area->viewport() : GetWidget();
}

QWidget* TMDIClient::GetChildParentWidget() const { return GetWidget(); }

void TMDIClient::ChildWidgetCreated(TWindow* child) {
    auto* area = qobject_cast<QMdiArea*>(GetWidget());
    auto* sub = child ? qobject_cast<QMdiSubWindow*>(child->GetWidget()) : nullptr;
    if (area && sub && sub->mdiArea() != area) {
        area->addSubWindow(sub);
        // A child without a size of its own gets the system's default.
        if (child->Attr.W == CW_USEDEFAULT) {
            if (const auto size = DefaultChildSize(area->viewport()->size())) {
                sub->resize(*size);
            }
            if (AwaitsMaximisedSize(*area->window())) {
                area->viewport()->installEventFilter(new FollowMaximisingArea(*area, *sub));
            }
        }
        // The area places the child when it is first shown, at the size it
        // had when it was added.
        sub->installEventFilter(new KeepOnArea(*area, sub));
    }
}

TMDIChild* TMDIClient::GetActiveMDIChild() const {
    auto* area = qobject_cast<QMdiArea*>(GetWidget());
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    return sub ? dynamic_cast<TMDIChild*>(detail::WindowOfWidget(sub)) : nullptr;
}

std::vector<TMDIChild*> TMDIClient::GetMDIChildren() const {
    std::vector<TMDIChild*> children;
    auto* area = qobject_cast<QMdiArea*>(GetWidget());
    if (!area) {
        return children;
    }
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* child = dynamic_cast<TMDIChild*>(detail::WindowOfWidget(sub))) {
            children.push_back(child);
        }
    }
    return children;
}

void TMDIClient::ActivateChild(TMDIChild* child) {
    auto* area = qobject_cast<QMdiArea*>(GetWidget());
    auto* sub = child ? qobject_cast<QMdiSubWindow*>(child->GetWidget()) : nullptr;
    if (area && sub) {
        area->setActiveSubWindow(sub);
    }
}

LRESULT TMDIClient::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
    if (!hWndCtl) {
        if (DispatchCommand(id)) {
            return 0;
        }
        if (TApplication* app = GetApplication(); app && app->RouteCommand(id)) {
            return 0;
        }
    }
    return TWindow::EvCommand(id, hWndCtl, notifyCode);
}

LRESULT TMDIClient::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_MDIACTIVATE) {
        ActivateChild(dynamic_cast<TMDIChild*>(TWindow::FromHandle(reinterpret_cast<HWND>(wParam))));
        return 0;
    }
    return TWindow::WindowProc(msg, wParam, lParam);
}

namespace {

// The children that an arrangement moves: shown and not minimized.
QList<QMdiSubWindow*> ArrangedChildren(QMdiArea& area) {
    QList<QMdiSubWindow*> arranged;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized()) {
            arranged.append(sub);
        }
    }
    return arranged;
}

// The part of the client that arrangements fill: all of it but the row of
// minimized children's icons along the bottom.
QRect ArrangementRoom(QMdiArea& area) {
    const QRect room(QPoint(0, 0), area.viewport()->size());
    int bottom = room.bottom() + 1;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && sub->isMinimized()) {
            bottom = std::min(bottom, sub->geometry().top());
        }
    }
    // Icons moved high up by hand do not squeeze the others out of sight.
    bottom = std::max(bottom, room.height() / 2);
    return QRect(room.left(), room.top(), room.width(), bottom - room.top());
}

// What an arrangement places: the children it moves and the room they
// share. No children when the client has no area or nothing to arrange.
struct Arrangement {
    QMdiArea* area = nullptr;
    QList<QMdiSubWindow*> children;
    QRect room;
};

Arrangement ArrangementOf(QWidget* client) {
    Arrangement arrangement;
    arrangement.area = qobject_cast<QMdiArea*>(client);
    if (arrangement.area) {
        arrangement.children = ArrangedChildren(*arrangement.area);
        arrangement.room = ArrangementRoom(*arrangement.area);
    }
    return arrangement;
}

void PlaceNormal(QMdiSubWindow* sub, const QRect& geometry) {
    if (sub->isMaximized()) {
        sub->showNormal();
    }
    sub->setGeometry(geometry);
}

} // namespace

void TMDIClient::CascadeChildren() {
    const auto [area, children, room] = ArrangementOf(GetWidget());
    if (children.isEmpty()) {
        return;
    }
    const int step = std::max(8, area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, children.first()));
    const int count = static_cast<int>(children.size());
    const QSize size(std::max(room.width() / 2, room.width() - (count - 1) * step),
                     std::max(room.height() / 2, room.height() - (count - 1) * step));
    // A window that would end beyond the room starts a new cascade at the
    // top-left corner.
    int offset = 0;
    for (QMdiSubWindow* sub : children) {
        if (offset > 0 && (offset + size.width() > room.width() || offset + size.height() > room.height())) {
            offset = 0;
        }
        PlaceNormal(sub, QRect(QPoint(room.left() + offset, room.top() + offset), size));
        sub->raise();
        offset += step;
    }
}

void TMDIClient::TileChildren() {
    const auto [area, children, room] = ArrangementOf(GetWidget());
    if (children.isEmpty()) {
        return;
    }
    // Side by side in as many columns as a square grid of them needs; the
    // columns on the right take one child more when they do not divide.
    const int count = static_cast<int>(children.size());
    int columns = 1;
    while (columns * columns < count) {
        ++columns;
    }
    const int width = room.width() / columns;
    int next = 0;
    for (int column = 0; column < columns; ++column) {
        const int rows = count / columns + (column >= columns - count % columns ? 1 : 0);
        const int height = room.height() / std::max(1, rows);
        const int left = room.left() + column * width;
        const int right = column == columns - 1 ? room.right() + 1 : left + width;
        for (int row = 0; row < rows && next < count; ++row, ++next) {
            const int top = room.top() + row * height;
            const int bottom = row == rows - 1 ? room.bottom() + 1 : top + height;
            PlaceNormal(children[next], QRect(left, top, right - left, bottom - top));
        }
    }
}

void TMDIClient::RestoreAndActivate(TMDIChild* child) {
    auto* sub = child ? qobject_cast<QMdiSubWindow*>(child->GetWidget()) : nullptr;
    if (!sub) {
        return;
    }
    if (sub->isMinimized()) {
        child->ShowWindow(SW_RESTORE);
    }
    ActivateChild(child);
}

void TMDIClient::TileChildrenHorizontally() {
    // Minimized children keep their icons; the others share the height.
    const auto [area, strips, room] = ArrangementOf(GetWidget());
    if (strips.isEmpty()) {
        return;
    }
    const int height = std::max(1, room.height() / static_cast<int>(strips.size()));
    int top = room.top();
    for (QMdiSubWindow* sub : strips) {
        PlaceNormal(sub, QRect(room.left(), top, room.width(), height));
        top += height;
    }
}

bool TMDIClient::CloseChildren() { return CloseChildren(GetMDIChildren()); }

bool TMDIClient::CloseChildren(const std::vector<TMDIChild*>& children) {
    for (TMDIChild* child : children) {
        if (child->IsWindow() && !child->CanClose()) {
            return false;
        }
    }
    for (TMDIChild* child : children) {
        // Closing one child can take others with it (a document closing
        // with its last view): only a child still open is closed here.
        const std::vector<TMDIChild*> open = GetMDIChildren();
        if (std::find(open.begin(), open.end(), child) != open.end() && child->IsWindow()) {
            child->Destroy();
            detail::Condemn(child);
        }
    }
    return true;
}

void TMDIClient::CmChildActionEnable(TCommandEnabler& enabler) { enabler.Enable(!GetMDIChildren().empty()); }

// ---------------------------------------------------------------------------
// TMDIFrame

TMDIFrame::TMDIFrame(const char* title, TResId menuResId, TMDIClient* client, TModule* module)
    : TFrameWindow(nullptr, title, client ? client : new TMDIClient(module), false, module) {
    if (!menuResId.IsNull()) {
        AssignMenu(menuResId);
    }
}

TMDIClient* TMDIFrame::GetClientWindow() const { return dynamic_cast<TMDIClient*>(TFrameWindow::GetClientWindow()); }

TWindow* TMDIFrame::GetCommandTarget() {
    TMDIClient* client = GetClientWindow();
    if (TMDIChild* child = client ? client->GetActiveMDIChild() : nullptr) {
        return child->GetCommandTarget();
    }
    return TFrameWindow::GetCommandTarget();
}

// ---------------------------------------------------------------------------
// TMDIChild

const TResponseTable<TMDIChild> TMDIChild::ResponseTable{{&TFrameWindow::ResponseTable}, {}};

TMDIChild::TMDIChild(TMDIClient& parent, const char* title, TWindow* clientWnd, bool shrinkToClient,
                     TModule* module)
    : TFrameWindow(&parent, title, clientWnd, shrinkToClient, module) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW;
    Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
}

TMDIChild::~TMDIChild() { DestroyWidget(); }

QWidget* TMDIChild::CreateWidget(QWidget*) {
    auto* sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // The caption shows the buttons the window style asks for.
    Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (Attr.Style & WS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (Attr.Style & WS_MINIMIZEBOX) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (Attr.Style & WS_MAXIMIZEBOX) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    sub->setWindowFlags(flags);
    // The caption's icon opens the child's own system menu.
    sub->setSystemMenu(detail::MakeSystemQMenu(*this, sub));
    if (!GetClientWindow()) {
        sub->setWidget(new detail::BufferWidget(*this, sub));
    }
    if (Attr.W == CW_USEDEFAULT) {
        sub->resize(400, 300);
    }
    return sub;
}

bool TMDIChild::UsesBackBuffer() const { return GetClientWindow() == nullptr; }

QWidget* TMDIChild::GetClientAreaWidget() const {
    auto* sub = qobject_cast<QMdiSubWindow*>(GetWidget());
    return sub ? sub->widget() : nullptr;
}

QWidget* TMDIChild::GetChildParentWidget() const { return GetWidget(); }

void TMDIChild::ChildWidgetCreated(TWindow* child) {
    auto* sub = qobject_cast<QMdiSubWindow*>(GetWidget());
    if (sub && child == GetClientWindow() && child->GetWidget() && sub->widget() != child->GetWidget()) {
        sub->setWidget(child->GetWidget());
    }
}

void TMDIChild::ChildRemoved(TWindow* child) {
    const bool wasClient = child == GetClientWindow();
    TFrameWindow::ChildRemoved(child);
    if (wasClient && IsWindow()) {
        Destroy();
        detail::Condemn(this);
    }
}

void TMDIChild::Activate() {
    if (auto* client = dynamic_cast<TMDIClient*>(GetParentO())) {
        client->ActivateChild(this);
    }
}

void TMDIChild::EvClose() {
    if (CanClose()) {
        Destroy();
        // An MDI child is deleted once it is closed.
        detail::Condemn(this);
    }
}

} // namespace OWL
