#include "platform/owl/ControlBar.h"
#include "platform/owl/ViewPaintNotice.h"

#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/WindowPrivate.h"

#include <QEnterEvent>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

namespace OWL {

namespace {

// Tells a control gadget when the mouse enters or leaves its control.
class EnterWatcher : public QObject {
public:
    EnterWatcher(TControlGadget& gadget, QObject* parent) : QObject(parent), Gadget(gadget) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter) {
            auto* bar = dynamic_cast<TDockableControlBar*>(Gadget.GetGadgetWindow());
            if (bar && bar->GetHintMode() == TDockableControlBar::EnterHints) {
                const QPointF at = static_cast<QEnterEvent*>(event)->position();
                Gadget.MouseEnter(0, TPoint(static_cast<int>(at.x()), static_cast<int>(at.y())));
            }
        } else if (event->type() == QEvent::Leave) {
            Gadget.MouseLeave(0, TPoint(0, 0));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TControlGadget& Gadget;
};

// The tool bar's content: as high as the bar's tiled gadgets want; the
// gadgets are tiled again when its width changes. It asks for the width of
// all its gadgets but needs none of it: a frame narrower than its tool bars
// clips their last gadgets, as a Windows frame does, instead of growing
// (which would keep a maximised frame from fitting its screen).
class BarContent : public QWidget {
public:
    BarContent(TDockableControlBar& bar, QWidget* parent) : QWidget(parent), Bar(bar) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {DesiredWidth, minimumHeight()}; }
    QSize minimumSizeHint() const override { return {0, minimumHeight()}; }
    void SetDesiredWidth(int width) {
        if (width != DesiredWidth) {
            DesiredWidth = width;
            updateGeometry();
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (!Tiling) {
            Tiling = true;
            Bar.TileGadgets();
            Tiling = false;
        }
    }

private:
    TDockableControlBar& Bar;
    bool Tiling = false;
    int DesiredWidth = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// TControlGadget

TControlGadget::TControlGadget(TWindow& control, TBorderStyle borderStyle)
    : TGadget(control.GetId(), borderStyle), Control(control) {}

void TControlGadget::SetBounds(const TRect& bounds) {
    TGadget::SetBounds(bounds);
    if (Control.IsWindow()) {
        Control.MoveWindow(bounds.left, bounds.top, bounds.Width(), bounds.Height(), false);
    }
}

void TControlGadget::GetDesiredSize(TSize& size) const {
    size = TSize(Control.Attr.W, Control.Attr.H);
}

void TControlGadget::MouseEnter(UINT, const TPoint&) {}
void TControlGadget::MouseLeave(UINT, const TPoint&) {}

QWidget* TControlGadget::CreateWidget(QWidget*) {
    auto* bar = GetGadgetWindow();
    if (bar && Control.GetParentO() != bar) {
        Control.SetParent(bar);
    }
    if (!Control.IsWindow()) {
        Control.Create();
    }
    QWidget* widget = Control.GetWidget();
    if (widget) {
        // The watcher goes with the control's widget.
        widget->installEventFilter(new EnterWatcher(*this, widget));
    }
    return widget;
}

// ---------------------------------------------------------------------------
// TDockableControlBar

TDockableControlBar::TDockableControlBar(TWindow* parent, TFont* font, TModule* module)
    : TGadgetWindow(parent, font, module) {}

std::vector<TControlGadget*> TDockableControlBar::GetControlGadgets() const {
    std::vector<TControlGadget*> gadgets;
    for (TGadget* gadget : GetGadgets()) {
        if (auto* control = dynamic_cast<TControlGadget*>(gadget)) {
            gadgets.push_back(control);
        }
    }
    return gadgets;
}

QWidget* TDockableControlBar::CreateWidget(QWidget* parentWidget) {
    auto* bar = new QToolBar(parentWidget);
    bar->setContentsMargins(0, 0, 0, 0);
    if (QLayout* layout = bar->layout()) {
        layout->setContentsMargins(0, 0, 0, 0);
    }
    Content = new BarContent(*this, bar);
    bar->addWidget(Content);
    // OWL asks the enablers when the program is idle; four times a second
    // keeps the buttons as current as a person can see. A program waiting
    // for a view's first paint is not idle: an enabler may ask something
    // slow (the printing system for its default printer), and the view is
    // drawn first, as idle work came after painting there.
    auto* enabling = new QTimer(bar);
    enabling->setInterval(250);
    QObject::connect(enabling, &QTimer::timeout, bar, [this] {
        if (!ViewPaintAwaited()) {
            CommandEnable();
        }
    });
    enabling->start();
    return bar;
}

QWidget* TDockableControlBar::GetClientAreaWidget() const {
    return Content ? Content : TGadgetWindow::GetClientAreaWidget();
}

void TDockableControlBar::SetupWindow() {
    TGadgetWindow::SetupWindow();
    TileGadgets();
    CommandEnable();
}

void TDockableControlBar::PlaceGadgetWidget(TGadget& gadget, int) {
    // The gadgets are placed by TileGadgets, in the bar's client area.
    QWidget* widget = gadget.GetWidget();
    if (widget && Content && widget->parentWidget() != Content) {
        widget->setParent(Content);
    }
    if (IsWindow()) {
        TileGadgets();
    }
}

void TDockableControlBar::SetHintCommand(int id) {
    auto* frame = dynamic_cast<TDecoratedMDIFrame*>(GetParentO());
    TMessageBar* messageBar = frame ? frame->GetMessageBar() : nullptr;
    if (!messageBar) {
        return;
    }
    if (id < 0) {
        messageBar->SetHintText(nullptr);
        return;
    }
    char hint[256] = {};
    frame->GetHintText(static_cast<UINT>(id), hint, sizeof hint, htStatus);
    messageBar->SetHintText(hint);
}

TRect TDockableControlBar::GetInnerRect() const {
    const TRect client = GetClientRect();
    return TRect(client.left + LeftMargin, client.top + TopMargin, client.right - RightMargin,
                 client.bottom - BottomMargin);
}

void TDockableControlBar::LayoutGadgets(TSize& desiredSize) {
    int x = LeftMargin;
    int height = 0;
    for (TGadget* gadget : GetGadgets()) {
        TSize size;
        gadget->GetDesiredSize(size);
        x += size.cx + Spacing;
        height = std::max<int>(height, size.cy);
    }
    desiredSize = TSize(x - Spacing + RightMargin, TopMargin + height + BottomMargin);
}

TRect TDockableControlBar::TileGadgets() {
    TSize desired;
    LayoutGadgets(desired);
    const int rowHeight = desired.cy - TopMargin - BottomMargin;
    TRect invalid;
    int x = LeftMargin;
    for (TGadget* gadget : GetGadgets()) {
        TSize size;
        gadget->GetDesiredSize(size);
        // A gadget without a height of its own (a separator) spans the row.
        const int height = size.cy > 0 ? size.cy : rowHeight;
        const TRect bounds(x, TopMargin, x + size.cx, TopMargin + height);
        if (bounds != gadget->GetBounds()) {
            invalid |= bounds;
        }
        // Set again every time: a gadget placed before its widget existed
        // puts the widget there now.
        gadget->SetBounds(bounds);
        x += size.cx + Spacing;
    }
    SetBarHeight(desired.cy);
    if (auto* content = static_cast<BarContent*>(Content)) {
        content->SetDesiredWidth(desired.cx);
    }
    return invalid;
}

void TDockableControlBar::CommandEnable() {
    for (TGadget* gadget : GetGadgets()) {
        gadget->CommandEnable();
    }
}

LRESULT TDockableControlBar::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
    if (hWndCtl) {
        return TGadgetWindow::EvCommand(id, hWndCtl, notifyCode);
    }
    if (DispatchCommand(id)) {
        return 0;
    }
    if (TWindow* parent = GetParentO()) {
        return parent->EvCommand(id, hWndCtl, notifyCode);
    }
    return DefaultProcessing();
}

void TDockableControlBar::SetBarHeight(int height) {
    if (Content) {
        Content->setMinimumHeight(height);
        Content->setMaximumHeight(height);
        Content->updateGeometry();
    }
}

} // namespace OWL
