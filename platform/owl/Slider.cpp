/*
 * Reports a Qt slider's user actions to the parent window as WM_HSCROLL messages. Qt announces an
 * action before it changes the value, so the action's code waits in PendingCode until valueChanged
 * sends it with the new position. A value change with no code pending only updates Position.
 */
#include "platform/owl/Slider.h"

#include "platform/owl/ScrollBar.h"
#include "platform/owl/WindowPrivate.h"

#include <QAbstractSlider>
#include <QSlider>

#include <algorithm>

namespace OWL {

namespace {

// A slider reports any action without a scroll code of its own (a drag) as
// thumb tracking.
UINT ScrollCode(int action) {
    const int code = ScrollCodeOfAction(action);
    return code < 0 ? static_cast<UINT>(SB_THUMBTRACK) : static_cast<UINT>(code);
}

void ApplyRuler(QSlider& slider, int tickGap) {
    slider.setTickPosition(tickGap > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
    slider.setTickInterval(std::max(tickGap, 0));
}

} // namespace

THSlider::THSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
    Attr.Style |= WS_TABSTOP;
}

QWidget* THSlider::CreateWidget(QWidget* parentWidget) {
    auto* slider = new QSlider(Qt::Horizontal, parentWidget);
    slider->setRange(Minimum, Maximum);
    slider->setValue(Position);
    // A page is a fifth of the range: 20 for 0 to 100, and at least 1 for a range such as 0 to 3,
    // where the division gives 0. SetRange repeats this sum.
    slider->setPageStep(std::max(1, (Maximum - Minimum) / 5));
    slider->setFocusPolicy(Qt::StrongFocus);
    ApplyRuler(*slider, TickGap);
    QObject::connect(slider, &QAbstractSlider::actionTriggered, [this](int action) {
        PendingCode = action == QAbstractSlider::SliderMove ? static_cast<int>(SB_THUMBTRACK)
                                                            : static_cast<int>(ScrollCode(action));
    });
    QObject::connect(slider, &QAbstractSlider::valueChanged, [this](int value) {
        Position = value;
        // Right arrow at 10 stores SB_LINEDOWN, then the change to 11 sends SB_LINEDOWN and
        // SB_ENDSCROLL, both with 11. The code is cleared before sending, so a position set by the
        // parent's handler is not reported as the user's.
        if (PendingCode >= 0) {
            const UINT code = static_cast<UINT>(PendingCode);
            PendingCode = -1;
            NotifyScroll(code, value);
            // While dragging, the end is left to the sliderReleased handler.
            if (code != SB_THUMBTRACK) {
                NotifyScroll(SB_ENDSCROLL, value);
            }
        }
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, [this, slider] {
        NotifyScroll(SB_THUMBPOSITION, slider->value());
        NotifyScroll(SB_ENDSCROLL, slider->value());
    });
    return slider;
}

void THSlider::NotifyScroll(UINT code, int position) {
    TWindow* parent = GetParentO();
    if (!parent || !parent->IsWindow()) {
        return;
    }
    detail::DispatchGuard guard;
    parent->HandleMessage(WM_HSCROLL,
                          MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)),
                          reinterpret_cast<LPARAM>(GetHandle()));
}

void THSlider::SetRange(int minimum, int maximum, bool) {
    Minimum = minimum;
    Maximum = std::max(minimum, maximum);
    Position = std::clamp(Position, Minimum, Maximum);
    if (auto* slider = qobject_cast<QSlider*>(GetWidget())) {
        slider->setRange(Minimum, Maximum);
        slider->setPageStep(std::max(1, (Maximum - Minimum) / 5));
    }
}

void THSlider::GetRange(int& minimum, int& maximum) const {
    minimum = Minimum;
    maximum = Maximum;
}

void THSlider::SetPosition(int position, bool) {
    Position = std::clamp(position, Minimum, Maximum);
    if (auto* slider = qobject_cast<QSlider*>(GetWidget())) {
        // An action that left the value unchanged, such as a step at the end of the range, leaves
        // its code pending. Dropping it before setValue keeps this change from being sent to the
        // parent.
        PendingCode = -1;
        slider->setValue(Position);
    }
}

int THSlider::GetPosition() const {
    return Position;
}

void THSlider::SetRuler(int tickGap) {
    // A gap of 0 or less is stored as 0, which removes the ruler. Before the widget exists the
    // value just waits for CreateWidget.
    TickGap = std::max(tickGap, 0);
    if (auto* slider = qobject_cast<QSlider*>(GetWidget())) {
        ApplyRuler(*slider, TickGap);
    }
}

} // namespace OWL
