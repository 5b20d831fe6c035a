#pragma once

// ShowWatcher: an event filter that calls `onShow` each time the watched
// form is shown. The program's Qt forms run their "on show" step with it.

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

class ShowWatcher : public QObject {
public:
    ShowWatcher(QObject* parent, std::function<void()> onShow) : QObject(parent), OnShow(std::move(onShow)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            OnShow();
        }
        return false;
    }

private:
    std::function<void()> OnShow;
};
