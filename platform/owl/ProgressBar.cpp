/*
 * Keeps the range, step and position in its own fields and copies them to the Qt bar, so they can
 * be set before the widget exists.
 */
#include "platform/owl/ProgressBar.h"

#include <QProgressBar>

#include <algorithm>

namespace OWL {

TProgressBar::TProgressBar(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {}

QWidget* TProgressBar::CreateWidget(QWidget* parentWidget) {
    auto* bar = new QProgressBar(parentWidget);
    bar->setTextVisible(false);
    bar->setRange(Minimum, Maximum);
    bar->setValue(Position);
    return bar;
}

void TProgressBar::ShowProgress() {
    if (auto* bar = qobject_cast<QProgressBar*>(GetWidget())) {
        bar->setRange(Minimum, Maximum);
        bar->setValue(Position);
    }
}

void TProgressBar::SetRange(int minimum, int maximum) {
    Minimum = minimum;
    // A maximum below the minimum is raised to it, since std::clamp needs ordered bounds.
    Maximum = std::max(minimum, maximum);
    Position = std::clamp(Position, Minimum, Maximum);
    ShowProgress();
}

void TProgressBar::GetRange(int& minimum, int& maximum) const {
    minimum = Minimum;
    maximum = Maximum;
}

void TProgressBar::SetStep(int step) {
    Step = step;
}

void TProgressBar::StepIt() {
    // The sum is made in 64 bits so that it cannot overflow. In a range of 0 to 100 with step 30,
    // position 90 gives 120 and wraps to 0, while 70 gives 100 and stays.
    const long long next = static_cast<long long>(Position) + Step;
    Position = next > Maximum ? Minimum : static_cast<int>(std::max<long long>(next, Minimum));
    ShowProgress();
}

void TProgressBar::SetPosition(int position) {
    Position = std::clamp(position, Minimum, Maximum);
    ShowProgress();
}

} // namespace OWL
