/*
 * Turns user actions on a Qt scroll bar into scroll codes, moves the control's thumb by its own
 * magnitudes and then notifies the parent. The position kept here is the authority: Qt's proposed
 * slider position matters only for thumb codes and is overwritten afterwards. Range and position
 * may be set before the widget exists, since CreateWidget copies them into it.
 */
#include "platform/owl/ScrollBar.h"

#include <QAbstractSlider>
#include <QScrollBar>

#include <algorithm>

namespace OWL {

int ScrollCodeOfAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return -1;
    }
}

TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar,
                       TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
    Attr.Style &= ~WS_TABSTOP;
    // SBS_HORZ is 0, so a horizontal bar is simply one without SBS_VERT, which is what
    // IsHorizontal tests.
    Attr.Style |= isHScrollBar ? SBS_HORZ : SBS_VERT;
}

TScrollBar::TScrollBar(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {}

QWidget* TScrollBar::CreateWidget(QWidget* parentWidget) {
    auto* bar = new QScrollBar(IsHorizontal() ? Qt::Horizontal : Qt::Vertical, parentWidget);
    // The range goes first because Qt clamps a value to the current range, and a new bar's range
    // ends at 99.
    bar->setRange(Minimum, Maximum);
    bar->setValue(Position);
    bar->setSingleStep(std::max(1, LineMagnitude));
    bar->setPageStep(std::max(1, PageMagnitude));
    bar->setFocusPolicy((Attr.Style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
    // Qt has moved the slider's position by its own steps when it reports
    // the action; the control's own rule decides where the thumb goes.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, [this, bar](int action) {
        const int code = ScrollCodeOfAction(action);
        if (code < 0) {
            return;
        }
        Scroll(static_cast<UINT>(code), bar->sliderPosition());
        // Qt takes its slider position as the value once this handler returns, so Position must be
        // put back or Qt's own step would win.
        bar->setSliderPosition(Position);
        // A drag is still under way while tracking; its SB_ENDSCROLL comes from the release
        // handler below.
        if (code != static_cast<int>(SB_THUMBTRACK)) {
            NotifyParent(SB_ENDSCROLL);
        }
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, [this, bar] {
        Scroll(SB_THUMBPOSITION, bar->sliderPosition());
        NotifyParent(SB_ENDSCROLL);
    });
    return bar;
}

// The result may lie outside the range; SetPosition clamps it. With Position 95, a page of 10 and
// Maximum 100, SB_PAGEDOWN gives 105 and the thumb stops at 100.
int TScrollBar::PositionAfter(UINT code, int thumbPosition) const {
    switch (code) {
    case SB_LINEUP:
        return Position - LineMagnitude;
    case SB_LINEDOWN:
        return Position + LineMagnitude;
    case SB_PAGEUP:
        return Position - PageMagnitude;
    case SB_PAGEDOWN:
        return Position + PageMagnitude;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return thumbPosition;
    case SB_TOP:
        return Minimum;
    case SB_BOTTOM:
        return Maximum;
    default:
        return Position;
    }
}

void TScrollBar::Scroll(UINT code, int thumbPosition) {
    SetPosition(PositionAfter(code, thumbPosition));
    // Sent after the move, so a parent that calls GetPosition in its handler reads the new place.
    NotifyParent(code);
}

void TScrollBar::SetRange(int minimum, int maximum, bool) {
    Minimum = minimum;
    // Keeps Minimum <= Maximum, which std::clamp requires: SetRange(10, 5) gives the range 10 to
    // 10 and position 10.
    Maximum = std::max(minimum, maximum);
    Position = std::clamp(Position, Minimum, Maximum);
    if (auto* bar = qobject_cast<QScrollBar*>(GetWidget())) {
        const QSignalBlocker quiet(bar);
        bar->setRange(Minimum, Maximum);
        bar->setValue(Position);
    }
}

void TScrollBar::GetRange(int& minimum, int& maximum) const {
    minimum = Minimum;
    maximum = Maximum;
}

void TScrollBar::SetPosition(int position, bool) {
    Position = std::clamp(position, Minimum, Maximum);
    if (auto* bar = qobject_cast<QScrollBar*>(GetWidget())) {
        const QSignalBlocker quiet(bar);
        bar->setValue(Position);
    }
}

} // namespace OWL
