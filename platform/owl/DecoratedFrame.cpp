/*
 * Places child windows around an MDI frame's client by mapping them onto QMainWindow's status bar
 * and tool bar areas. Insert, Dock and the harbour share the frame's Decorations map, which holds
 * a side and a movable flag for each window. The entry is written before the widget need exist,
 * and ChildWidgetCreated reads it once there is one to place, so decorations can be added before
 * or after the frame is created. The harbour docks through the frame, then reorders the Qt bars by
 * pixel position.
 */
#include "platform/owl/DecoratedFrame.h"

#include "platform/owl/Harbor.h"
#include "platform/owl/StatusBar.h"

#include <QLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

namespace OWL {

namespace {

// alTop and alNone both fall to the default, so a tool bar inserted without a side lands at the
// top.
Qt::ToolBarArea ToolBarArea(TAbsLocation location) {
    switch (location) {
    case alBottom: return Qt::BottomToolBarArea;
    case alLeft: return Qt::LeftToolBarArea;
    case alRight: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
    }
}

// A fixed row along `area` of `frame` that holds `widget` alone, at the
// window's made height (or width, on the left and right).
void PlaceInRow(QMainWindow& frame, QWidget& widget, const TWindowAttr& attr,
                Qt::ToolBarArea area) {
    auto* row = new QToolBar(&frame);
    row->setMovable(false);
    row->setFloatable(false);
    row->setContextMenuPolicy(Qt::PreventContextMenu);
    row->layout()->setContentsMargins(0, 0, 0, 0);
    row->layout()->setSpacing(0);
    const bool across = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    if (across) {
        widget.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (attr.H > 0) {
            widget.setFixedHeight(attr.H);
        }
    } else {
        row->setOrientation(Qt::Vertical);
        widget.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        if (attr.W > 0) {
            widget.setFixedWidth(attr.W);
        }
    }
    row->addWidget(&widget);
    // The break starts a new line in the area, so the row does not share one with bars added
    // earlier.
    frame.addToolBarBreak(area);
    frame.addToolBar(area, row);
    row->show();
    // The window's creation goes on to size it as it was made; the row lays
    // it out again afterwards.
    QMetaObject::invokeMethod(
        row,
        [row] {
            row->layout()->invalidate();
            row->layout()->activate();
        },
        Qt::QueuedConnection);
    // The row is a separate object owned by the frame, so it would stay behind as an empty strip
    // when its widget dies.
    QObject::connect(&widget, &QObject::destroyed, row, &QObject::deleteLater);
}

} // namespace

TDecoratedMDIFrame::TDecoratedMDIFrame(const char* title, TResId menuResId, TMDIClient* client,
                                       bool trackMenuSelection, TModule* module)
    : TMDIFrame(title, menuResId, client, module), TrackMenuSelection(trackMenuSelection) {}

void TDecoratedMDIFrame::Insert(TWindow& decoration, TLocation location) {
    if (decoration.GetParentO() != this) {
        decoration.SetParent(this);
    }
    decoration.Attr.Style |= WS_CHILD;
    // Recorded before any creation, because ChildWidgetCreated ignores a window it cannot find in
    // the map. Inserting the same window again overwrites its entry.
    Decorations[&decoration] = Placement{static_cast<TAbsLocation>(location), false};
    if (!IsWindow()) {
        return; // placed when the frame's set-up creates it
    }
    if (!decoration.IsWindow()) {
        decoration.Create();
    } else {
        ChildWidgetCreated(&decoration);
    }
}

// While the frame has no window, true means only that the placement was recorded; the widget's
// type is checked only once the frame exists.
bool TDecoratedMDIFrame::Dock(TWindow& window, TAbsLocation location, bool movable) {
    if (location == alNone) {
        return false;
    }
    if (window.GetParentO() != this) {
        window.SetParent(this);
    }
    window.Attr.Style |= WS_CHILD;
    Decorations[&window] = Placement{location, movable};
    if (!IsWindow()) {
        return true;
    }
    if (!window.IsWindow() && !window.Create()) {
        return false;
    }
    if (!qobject_cast<QToolBar*>(window.GetWidget()) && !qobject_cast<QStatusBar*>(window.GetWidget())) {
        Decorations.erase(&window); // nothing a frame can dock
        return false;
    }
    ChildWidgetCreated(&window);
    return true;
}

// A status bar ignores the recorded side, a tool bar takes its side and movable flag, and other
// widgets get a row only when fixed and given a side.
void TDecoratedMDIFrame::ChildWidgetCreated(TWindow* child) {
    TMDIFrame::ChildWidgetCreated(child);
    auto it = Decorations.find(child);
    auto* frame = qobject_cast<QMainWindow*>(GetWidget());
    if (it == Decorations.end() || !frame || !child->GetWidget()) {
        return;
    }
    if (auto* statusBar = qobject_cast<QStatusBar*>(child->GetWidget())) {
        if (frame->statusBar() != statusBar) {
            frame->setStatusBar(statusBar);
        }
    } else if (auto* toolBar = qobject_cast<QToolBar*>(child->GetWidget())) {
        toolBar->setMovable(it->second.Movable);
        toolBar->setFloatable(false);
        frame->addToolBar(ToolBarArea(it->second.Location), toolBar);
        toolBar->show();
    } else if (!it->second.Movable && it->second.Location != alNone) {
        PlaceInRow(*frame, *child->GetWidget(), child->Attr, ToolBarArea(it->second.Location));
    }
}

void TDecoratedMDIFrame::ChildRemoved(TWindow* child) {
    // The keys are raw pointers that GetMessageBar casts and hands out, so a removed child must
    // leave the map.
    Decorations.erase(child);
    TMDIFrame::ChildRemoved(child);
}

TMessageBar* TDecoratedMDIFrame::GetMessageBar() const {
    for (const auto& [window, placement] : Decorations) {
        if (auto* bar = dynamic_cast<TMessageBar*>(window)) {
            return bar;
        }
    }
    return nullptr;
}

void TDecoratedMDIFrame::EvMenuSelect(UINT menuItemId, UINT flags, HMENU hMenu) {
    TMessageBar* bar = TrackMenuSelection ? GetMessageBar() : nullptr;
    if (!bar) {
        TMDIFrame::EvMenuSelect(menuItemId, flags, hMenu);
        return;
    }
    if (flags == 0xFFFF && !hMenu) {
        bar->SetHintText(nullptr); // the menu closed
        return;
    }
    char hint[256] = {};
    // For a popup the id is a position rather than a command, and a separator has none, so both
    // send an empty hint, distinct from the null sent on closing.
    if (!(flags & (MF_POPUP | MF_SEPARATOR))) {
        GetHintText(menuItemId, hint, sizeof hint, htStatus);
    }
    bar->SetHintText(hint);
}

// ---------------------------------------------------------------------------
// THarbor

THarbor::THarbor(TDecoratedMDIFrame& frame) : Frame(frame) {}

namespace {

bool IsHorizontalSide(Qt::ToolBarArea area) { return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea; }

// Inverse of ToolBarArea for the four sides, but an undocked bar gives alNone here, whereas alNone
// maps to the top there.
TAbsLocation LocationOfArea(Qt::ToolBarArea area) {
    switch (area) {
    case Qt::TopToolBarArea: return alTop;
    case Qt::BottomToolBarArea: return alBottom;
    case Qt::LeftToolBarArea: return alLeft;
    case Qt::RightToolBarArea: return alRight;
    default: return alNone;
    }
}

// The shown bar of `area` whose place along the side is the smallest one
// beyond `along`, if any.
QToolBar* FirstBarBeyond(QMainWindow& frame, Qt::ToolBarArea area, int along, const QToolBar* except) {
    QToolBar* first = nullptr;
    int best = 0;
    for (QToolBar* other : frame.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (other == except || other->isHidden() || frame.toolBarArea(other) != area) {
            continue;
        }
        const int place = IsHorizontalSide(area) ? other->x() : other->y();
        // Strictly greater, so a bar starting exactly at `along` is passed over. With bars at 0,
        // 120 and 300 and `along` 120, the one at 300 is returned.
        if (place > along && (!first || place < best)) {
            first = other;
            best = place;
        }
    }
    return first;
}

} // namespace

bool THarbor::Insert(TWindow& toolBar, TAbsLocation location, const TPoint&, TRelPosition relPos, TWindow* relTo) {
    if (toolBar.IsWindow() && !qobject_cast<QToolBar*>(toolBar.GetWidget())) {
        return false;
    }
    auto* relBar = relTo ? qobject_cast<QToolBar*>(relTo->GetWidget()) : nullptr;
    auto* frame = qobject_cast<QMainWindow*>(Frame.GetWidget());
    // The neighbour's side wins over the one asked for: alTop beside a bar docked on the left
    // becomes alLeft.
    if (relPos == rpRightOf && relBar && frame && frame->toolBarArea(relBar) != Qt::NoToolBarArea) {
        location = LocationOfArea(frame->toolBarArea(relBar));
    }
    if (!Frame.Dock(toolBar, location, true)) {
        return false;
    }
    auto* bar = qobject_cast<QToolBar*>(toolBar.GetWidget());
    if (relPos == rpRightOf && relBar && bar && frame) {
        // Docking has just changed the layout, so it is activated to bring positions up to date
        // before they are compared.
        frame->layout()->activate();
        const Qt::ToolBarArea area = frame->toolBarArea(relBar);
        const int along = IsHorizontalSide(area) ? relBar->x() : relBar->y();
        // Dock appended the bar, so it moves only if another follows the neighbour: with those at
        // 0 and 200, it goes before the latter.
        if (QToolBar* next = FirstBarBeyond(*frame, area, along, bar)) {
            frame->insertToolBar(next, bar);
        }
        bar->show();
    }
    return true;
}

// Only the coordinate along the side counts. At the top, with other bars at 0 and 300, an x of 150
// inserts before the second and 400 appends.
void THarbor::Move(TWindow& toolBar, TAbsLocation location, const TPoint& where) {
    auto* frame = qobject_cast<QMainWindow*>(Frame.GetWidget());
    auto* bar = qobject_cast<QToolBar*>(toolBar.GetWidget());
    if (!frame || !bar || location == alNone) {
        return;
    }
    const Qt::ToolBarArea area = ToolBarArea(location);
    frame->layout()->activate();
    const int along = IsHorizontalSide(area) ? where.x : where.y;
    if (QToolBar* next = FirstBarBeyond(*frame, area, along, bar)) {
        frame->insertToolBar(next, bar);
    } else {
        frame->addToolBar(area, bar);
    }
    bar->show();
    if (auto it = Frame.Decorations.find(&toolBar); it != Frame.Decorations.end()) {
        it->second.Location = location;
    }
}

void THarbor::Remove(TWindow& toolBar) {
    auto* frame = qobject_cast<QMainWindow*>(Frame.GetWidget());
    auto* bar = qobject_cast<QToolBar*>(toolBar.GetWidget());
    if (frame && bar) {
        // Hidden first, while the bar still knows where it sits.
        bar->hide();
        frame->removeToolBar(bar);
    }
    Frame.Decorations.erase(&toolBar);
}

TAbsLocation THarbor::GetLocation(const TWindow& toolBar) const {
    auto* frame = qobject_cast<QMainWindow*>(Frame.GetWidget());
    auto* bar = qobject_cast<QToolBar*>(toolBar.GetWidget());
    if (!frame || !bar || !Frame.Decorations.contains(const_cast<TWindow*>(&toolBar))) {
        return alNone;
    }
    // Asks Qt rather than the stored entry, since a drag by the user changes the area without
    // updating Decorations.
    return LocationOfArea(frame->toolBarArea(bar));
}

TRect THarbor::GetBarRect(const TWindow& toolBar) const {
    auto* bar = qobject_cast<QToolBar*>(toolBar.GetWidget());
    if (!bar) {
        return {};
    }
    const QRect r = bar->geometry();
    // Right and bottom are exclusive: left 10 and width 100 give 110, where QRect::right() would
    // give 109.
    return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

} // namespace OWL
