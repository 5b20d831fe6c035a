#include "platform/owl/DecoratedFrame.h"

#include "platform/owl/Harbor.h"
#include "platform/owl/StatusBar.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

namespace OWL {

namespace {

Qt::ToolBarArea ToolBarArea(TAbsLocation location) {
    switch (location) {
    case alBottom: return Qt::BottomToolBarArea;
    case alLeft: return Qt::LeftToolBarArea;
    case alRight: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
    }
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
        toolBar->setFloatable(it->second.Movable);
        frame->addToolBar(ToolBarArea(it->second.Location), toolBar);
    }
}

void TDecoratedMDIFrame::ChildRemoved(TWindow* child) {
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
    if (!(flags & (MF_POPUP | MF_SEPARATOR))) {
        GetHintText(menuItemId, hint, sizeof hint, htStatus);
    }
    bar->SetHintText(hint);
}

// ---------------------------------------------------------------------------
// THarbor

THarbor::THarbor(TDecoratedMDIFrame& frame) : Frame(frame) {}

bool THarbor::Insert(TWindow& toolBar, TAbsLocation location) {
    if (toolBar.IsWindow() && !qobject_cast<QToolBar*>(toolBar.GetWidget())) {
        return false;
    }
    return Frame.Dock(toolBar, location, true);
}

} // namespace OWL
