/*
 * Moves a small frameless notice window through its states with one repeating timer, whose
 * interval is switched between the short tick and the long stay. The constructor builds the
 * widgets, places the window and enters the notice in a set of live ones; after Show, each timeout
 * lets Timer1Timer advance position, state or opacity. The last fade step and a click on the text
 * both end in FormClose, which leaves the delete to the event loop. FreeAll may delete the same
 * notice earlier, so membership in the set decides whether that later delete still happens. The
 * chime at the end is computed from sine waves.
 */
#include "app/shell/NotifyForm.h"

#include "platform/owl/Window.h"
#include "platform/win/Resources.h"
#include "platform/winmm/WaveBytes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

TNotifyForm* NotifyForm = nullptr;

namespace {

// Every notice made and not yet freed.
std::set<TNotifyForm*>& LiveNotices() {
    static std::set<TNotifyForm*> notices;
    return notices;
}

} // namespace

namespace {

QRect& TestWorkArea() {
    static QRect area;
    return area;
}

QRect WorkArea() {
    // Until SetWorkArea is given a non-empty rectangle the static one stays empty, so the screen
    // decides. FormCreate reads the result once, so a change affects only notices made later.
    if (!TestWorkArea().isEmpty()) {
        return TestWorkArea();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Runs the notice's click handlers for presses on its text.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, TNotifyForm& form) : QObject(parent), Form(form) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // A double click delivers its first release before the double-click event, so TextClick
        // has normally run already and its Closing check swallows the rest. The button is not
        // examined: a release of the right button counts too.
        if (event->type() == QEvent::MouseButtonRelease) {
            Form.TextClick();
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            Form.TextDblClick();
            return true;
        }
        return false;
    }

private:
    TNotifyForm& Form;
};

} // namespace

void TNotifyForm::SetWorkArea(const QRect& area) {
    TestWorkArea() = area;
}

TNotifyForm::TNotifyForm(HWND owner, const std::string& text, int command, HWND target)
    : TShellForm(owner, kWidth, kHeight, "Notification", false) {
    QDialog* dialog = GetDialog();
    dialog->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);

    Panel1 = new QFrame(dialog);
    Panel1->setGeometry(0, 0, kWidth, kHeight);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);

    Text = new QLabel(Panel1);
    Text->setGeometry(8, 8, 185, 65);
    Text->setWordWrap(true);
    Text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(13);
    Text->setFont(font);
    Text->setCursor(Qt::PointingHandCursor);
    Text->installEventFilter(new ClickFilter(Text, *this));

    Timer1 = new QTimer(dialog);
    Timer1->setInterval(kSlideMilliseconds);
    QObject::connect(Timer1, &QTimer::timeout, [this] { Timer1Timer(); });

    FormCreate();
    // A newer notice takes over the global pointer while older ones stay in the live set, which is
    // why the destructor and FormClose compare before clearing it.
    NotifyForm = this;
    Text->setText(ToQt(text));
    Command = command;
    Target = target;
    LiveNotices().insert(this);
}

TNotifyForm::~TNotifyForm() {
    LiveNotices().erase(this);
    if (NotifyForm == this) {
        NotifyForm = nullptr;
    }
}

void TNotifyForm::FreeAll() {
    // Iterates over a copy, because each delete erases its notice from the live set and would
    // invalidate an iterator into it.
    const std::set<TNotifyForm*> notices = LiveNotices();
    for (TNotifyForm* notice : notices) {
        delete notice;
    }
}

void TNotifyForm::FormCreate() {
    const QRect area = WorkArea();
    // The corner just outside the work area's bottom right.
    const QPoint corner(area.x() + area.width(), area.y() + area.height());
    // For a work area of 1024 by 768 at the origin, the window starts at (824, 768), just out of
    // sight, and TargetTop is 688.
    TargetTop = corner.y() - kHeight;
    NoticeState = SlidingIn;
    GetDialog()->move(corner.x() - kWidth, corner.y());
}

void TNotifyForm::Show() {
    GetDialog()->setWindowModality(Qt::NonModal);
    GetDialog()->show();
    Timer1->start();
}

int TNotifyForm::GetTop() const {
    return GetDialog()->y();
}
int TNotifyForm::GetLeft() const {
    return GetDialog()->x();
}
int TNotifyForm::TimerInterval() const {
    return Timer1->interval();
}
bool TNotifyForm::TimerActive() const {
    return Timer1->isActive();
}

void TNotifyForm::Timer1Timer() {
    switch (NoticeState) {
    case SlidingIn: {
        int top = GetTop();
        if (top > TargetTop) {
            // The start is 80 above TargetTop in value: 21 ticks of 2 bring the distance to 38,
            // then 38 ticks of 1 reach the target, 59 ticks or about 0.6 seconds in all.
            top -= top >= TargetTop + kHeight / 2 ? 2 : 1;
            GetDialog()->move(GetLeft(), top);
        }
        // Tested after the move, so the tick that arrives also begins the stay.
        if (top <= TargetTop) {
            Timer1->stop();
            NoticeState = Showing;
            Timer1->setInterval(kShowMilliseconds);
            Timer1->start();
        }
        break;
    }
    case Showing:
        Timer1->stop();
        Timer1->setInterval(kSlideMilliseconds);
        NoticeState = Fading;
        Timer1->start();
        break;
    case Fading:
        // Alpha falls from 255 to 3 in 63 ticks; the 64th would give -1, so it closes instead.
        if (Alpha - kAlphaStep > 0) {
            Alpha -= kAlphaStep;
            GetDialog()->setWindowOpacity(Alpha / 255.0);
        } else {
            FormClose();
        }
        break;
    default:
        break;
    }
}

void TNotifyForm::TextClick() {
    if (Closing) {
        return;
    }
    if (Target && Command) {
        ::PostMessage(Target, WM_COMMAND, static_cast<WPARAM>(Command), 0);
    }
    FormClose();
}

void TNotifyForm::TextDblClick() {
    TextClick();
}

void TNotifyForm::FormClose() {
    if (Closing) {
        return;
    }
    // Set before anything else, so that further clicks neither post the command again nor schedule
    // a second delete.
    Closing = true;
    Timer1->stop();
    Hide();
    if (NotifyForm == this) {
        NotifyForm = nullptr;
    }
    // Freed from the event loop: this may run inside the notice's own
    // event handlers. The program's end may have freed it first.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        if (LiveNotices().count(this) != 0) {
            delete this;
        }
    });
}

// ---- the notice's sound -----------------------------------------------------

namespace {

// Two soft tones, 880 Hz then 1320 Hz, 90 ms each, faded in and out.
std::vector<BYTE> NoticeChime() {
    constexpr DWORD kRate = 22050;
    constexpr double kPi = 3.14159265358979323846;
    // 22050 * 0.09 is 1984.5, cut to 1984 samples for each tone.
    constexpr int kToneSamples = static_cast<int>(kRate * 0.09);
    std::vector<std::int16_t> samples;
    samples.reserve(2 * kToneSamples);
    for (const double frequency : {880.0, 1320.0}) {
        for (int i = 0; i < kToneSamples; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Half a sine period: 0 at the first sample, 1 at sample 992 and almost 0 at the last,
            // so neither tone starts or stops with a click. The peak of 9000 stays well inside 16
            // bits.
            const double envelope = std::sin(kPi * i / kToneSamples);
            samples.push_back(
                static_cast<std::int16_t>(9000.0 * envelope * std::sin(2.0 * kPi * frequency * t)));
        }
    }
    return winmm::MakePcmWave(samples, kRate, 1);
}

} // namespace

void AddNoticeSoundResource(win::ResourceModule& resources) {
    // Passes the function itself, not its result, so registering computes no samples.
    resources.AddLazyData("WAVE", kNoticeSoundId, NoticeChime);
}

