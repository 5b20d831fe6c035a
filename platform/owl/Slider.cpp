#include "platform/owl/Slider.h"

#include "platform/owl/WindowPrivate.h"

#include <QAbstractSlider>
#include <QSlider>

#include <algorithm>

namespace OWL {

namespace {

UINT ScrollCode(int action) {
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
    default:
        return SB_THUMBTRACK;
    }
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
    slider->setPageStep(std::max(1, (Maximum - Minimum) / 5));
    slider->setFocusPolicy(Qt::StrongFocus);
    ApplyRuler(*slider, TickGap);
    QObject::connect(slider, &QAbstractSlider::actionTriggered, [this](int action) {
        PendingCode = action == QAbstractSlider::SliderMove ? static_cast<int>(SB_THUMBTRACK)
                                                            : static_cast<int>(ScrollCode(action));
    });
    QObject::connect(slider, &QAbstractSlider::valueChanged, [this](int value) {
        Position = value;
        if (PendingCode >= 0) {
            const UINT code = static_cast<UINT>(PendingCode);
            PendingCode = -1;
            NotifyScroll(code, value);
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
        PendingCode = -1;
        slider->setValue(Position);
    }
}

int THSlider::GetPosition() const {
    return Position;
}

void THSlider::SetRuler(int tickGap) {
    TickGap = std::max(tickGap, 0);
    if (auto* slider = qobject_cast<QSlider*>(GetWidget())) {
        ApplyRuler(*slider, TickGap);
    }
}

} // namespace OWL
