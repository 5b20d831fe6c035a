/*
 * Runs a tab control on top of a QTabBar, which holds all the tab state: texts, item values,
 * tooltips and the selection. Each call fetches the bar anew and returns a neutral result when
 * there is none. Inserting, deleting and selecting from code block the bar's signals, so these
 * calls do not reach EvSelChange, while a change made by the user does and goes on to the parent.
 * Texts are converted between code page 1252 and Qt strings on the way in and out.
 */
#include "platform/owl/TabControl.h"

#include "platform/owl/QtText.h"
#include "platform/owl/WindowPrivate.h"

#include <QTabBar>

namespace OWL {

namespace {

// Room a tab leaves above and below its own height in the control: the
// selected tab's raised edge and the frame line.
constexpr int kTabFrame = 4;

QTabBar* Bar(const TTabControl& control) {
    // The cast gives null both for a missing widget and for one of another type, so callers need a
    // single test.
    return qobject_cast<QTabBar*>(control.GetWidget());
}

} // namespace

TTabControl::TTabControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {}

QWidget* TTabControl::CreateWidget(QWidget* parentWidget) {
    auto* bar = new QTabBar(parentWidget);
    bar->setUsesScrollButtons(true);
    bar->setExpanding(false);
    bar->setDrawBase(false);
    bar->setElideMode(Qt::ElideNone);
    // A control 24 high gets tabs of 20 pixels. At 4 or less nothing would remain for the tab, so
    // the style's own height stays.
    if (Attr.H > kTabFrame) {
        // The tabs fit the height the control is made with, text and all, as
        // a Windows tab control draws them, rather than the style's own
        // taller tabs cut off at the control's bottom edge.
        bar->setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; padding: 0px 8px; }").arg(Attr.H - kTabFrame));
    }
    // The lambda holds a bare `this` and the connection lasts as long as the bar, so the control
    // must outlive the bar.
    QObject::connect(bar, &QTabBar::currentChanged, [this](int) {
        detail::DispatchGuard guard;
        EvSelChange();
    });
    return bar;
}

void TTabControl::EvSelChange() {
    // Without a parent window there is nobody to tell, and the change is dropped.
    TWindow* parent = GetParentO();
    if (!parent || !parent->IsWindow()) {
        return;
    }
    detail::DispatchGuard guard;
    // The id goes in the low word and the notification code in the high word: control 5 sends
    // wParam 0xFDD90005, with the control's handle in lParam.
    parent->HandleMessage(WM_COMMAND,
                          MAKEWPARAM(static_cast<WORD>(GetId()), static_cast<WORD>(TCN_SELCHANGE)),
                          reinterpret_cast<LPARAM>(GetHandle()));
}

int TTabControl::GetCount() const {
    QTabBar* bar = Bar(*this);
    return bar ? bar->count() : 0;
}

int TTabControl::Insert(const char* text, LPARAM data, int index) {
    QTabBar* bar = Bar(*this);
    if (!bar) {
        return -1;
    }
    // The first tab put into an empty bar becomes the current one, which would otherwise be
    // signalled as a selection change.
    const QSignalBlocker block(bar);
    const int at =
        bar->insertTab(index < 0 ? bar->count() : index, detail::FromCp1252(text ? text : ""));
    // Uses the index the bar returned, since QTabBar appends the tab when the requested index is
    // out of range. The value is stored as a 64-bit integer, wide enough for a pointer, and
    // GetData reads it back the same way.
    bar->setTabData(at, QVariant::fromValue(static_cast<qlonglong>(data)));
    return at;
}

bool TTabControl::Delete(int index) {
    QTabBar* bar = Bar(*this);
    if (!bar || index < 0 || index >= bar->count()) {
        return false;
    }
    // Removing the selected tab makes the bar select another; that change is not notified either.
    const QSignalBlocker block(bar);
    bar->removeTab(index);
    return true;
}

void TTabControl::DeleteAll() {
    // Tab 0 is removed until none is left. Without a bar the count is 0 and the loop does not
    // start.
    while (GetCount() > 0) {
        Delete(0);
    }
}

std::string TTabControl::GetText(int index) const {
    QTabBar* bar = Bar(*this);
    return bar && index >= 0 && index < bar->count() ? detail::ToCp1252(bar->tabText(index))
                                                     : std::string();
}

bool TTabControl::SetText(int index, const char* text) {
    QTabBar* bar = Bar(*this);
    if (!bar || index < 0 || index >= bar->count()) {
        return false;
    }
    bar->setTabText(index, detail::FromCp1252(text ? text : ""));
    return true;
}

LPARAM TTabControl::GetData(int index) const {
    QTabBar* bar = Bar(*this);
    return bar && index >= 0 && index < bar->count()
               ? static_cast<LPARAM>(bar->tabData(index).toLongLong())
               : 0;
}

int TTabControl::GetSel() const {
    QTabBar* bar = Bar(*this);
    return bar ? bar->currentIndex() : -1;
}

int TTabControl::SetSel(int index) {
    QTabBar* bar = Bar(*this);
    if (!bar || index < 0 || index >= bar->count()) {
        return -1;
    }
    // Read before the change. A result of -1 can mean a refused index or that no tab was selected
    // before.
    const int previous = bar->currentIndex();
    const QSignalBlocker block(bar);
    bar->setCurrentIndex(index);
    return previous;
}

TRect TTabControl::GetItemRect(int index) const {
    QTabBar* bar = Bar(*this);
    if (!bar || index < 0 || index >= bar->count()) {
        return {};
    }
    const QRect r = bar->tabRect(index);
    // QRect's right and bottom lie inside the rectangle, TRect's just past it: a tab at left 0 and
    // 50 wide has right() 49 and becomes 0 to 50.
    return TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void TTabControl::SetTip(int index, const char* text) {
    if (QTabBar* bar = Bar(*this); bar && index >= 0 && index < bar->count()) {
        bar->setTabToolTip(index, detail::FromCp1252(text ? text : ""));
    }
}

std::string TTabControl::GetTip(int index) const {
    QTabBar* bar = Bar(*this);
    return bar && index >= 0 && index < bar->count() ? detail::ToCp1252(bar->tabToolTip(index))
                                                     : std::string();
}

} // namespace OWL

namespace OWL {

int TTabControl::TabFromPoint(const TPoint& point) const {
    // The first tab that contains the point wins; with no bar the count is 0 and the result is -1.
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemRect(i).Contains(point)) {
            return i;
        }
    }
    return -1;
}

} // namespace OWL
