/*
 * Holds at most one waiting action; a view's paint or an explicit request takes it out and hands
 * it to a zero timer, so that it runs from the event loop.
 */
#include "platform/owl/ViewPaintNotice.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace OWL {

namespace {

struct Waiting {
    QPointer<QObject> context;
    std::function<void()> action;
    bool set = false;
};

// User-interface thread only.
Waiting& Pending() {
    static Waiting waiting;
    return waiting;
}

void Schedule() {
    Waiting& pending = Pending();
    if (!pending.set) {
        return;
    }
    Waiting taken = std::move(pending);
    // Moving leaves `set` true in the source, so the slot is reset explicitly; otherwise the next
    // paint would schedule again.
    pending = Waiting{};
    if (!taken.context) {
        return;
    }
    // Not inside the paint: from the event loop, once the paint has ended.
    QTimer::singleShot(0, taken.context.data(), std::move(taken.action));
}

} // namespace

void AfterNextViewPaint(QObject* context, std::function<void()> action) {
    Waiting& pending = Pending();
    pending.context = context;
    pending.action = std::move(action);
    pending.set = true;
}

bool ViewPaintAwaited() { return Pending().set; }

void RunViewPaintActionNow() { Schedule(); }

void ViewPainted() { Schedule(); }

} // namespace OWL
