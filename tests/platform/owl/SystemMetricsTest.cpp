// The system metrics: the frame's are measured on an MDI window made for
// the purpose, and only they are; the screen's and the scroll bars' ask
// for no window (a start that reads its saved window rectangle made one).

#include "platform/owl/Window.h"

#include <QApplication>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Notes whether any MDI window got an event while it lives.
class MdiWindowWatch : public QObject {
public:
    MdiWindowWatch() { qApp->installEventFilter(this); }
    ~MdiWindowWatch() override { qApp->removeEventFilter(this); }
    bool Seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent*) override {
        Seen = Seen || qobject_cast<QMdiSubWindow*>(watched) != nullptr;
        return false;
    }
};

// 0 when the screen's metrics made no window and the frame's were measured
// on one; else which check failed.
int MetricsInAFreshProcess() {
    MdiWindowWatch watch;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int scrollBar = GetSystemMetrics(SM_CXVSCROLL);
    if (screenWidth <= 0 || screenHeight <= 0 || scrollBar <= 0) {
        return 1;
    }
    if (watch.Seen) {
        return 2;
    }
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int frame = GetSystemMetrics(SM_CXFRAME);
    if (!watch.Seen) {
        return 3;
    }
    return caption > 0 && frame >= 0 ? 0 : 4;
}

} // namespace

// In a process of its own (re-run from the start): the frame's margins are
// measured once per process.
TEST(SystemMetricsDeathTest, OnlyTheFramesMetricsMeasureAnMdiWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(MetricsInAFreshProcess()), testing::ExitedWithCode(0), "");
}
